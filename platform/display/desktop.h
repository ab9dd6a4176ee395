// Opening a display on the user's desktop for the interactive program.
#pragma once

#include <string>

namespace platform::display {

// True when the environment names a desktop: DISPLAY or WAYLAND_DISPLAY
// is set and not empty.
bool DesktopReachable();

// Makes the desktop display (GTK 3) current when a desktop is reachable and GTK can
// open it. Returns false with the reason in `why` otherwise; the current display is
// then left as it is. Defined by the desktop display's library (tessary_gtk), which
// only the program and the desktop tests' programs link.
bool OpenDesktopDisplay(std::string* why);

}  // namespace platform::display
