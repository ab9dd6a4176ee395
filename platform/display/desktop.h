// Opening a display on the user's desktop for the interactive program.
#pragma once

#include <string>

namespace platform::display {

// True when the environment names a desktop session: DISPLAY or WAYLAND_DISPLAY
// is set and not empty.
bool DesktopSessionReachable();

// Makes a desktop display current when a desktop session is reachable and this
// build can show windows on it. Returns false with the reason in `why` otherwise;
// the current display is then left as it is. This build has no desktop display
// yet, so it always says why it cannot open one.
bool OpenDesktopDisplay(std::string* why);

}  // namespace platform::display
