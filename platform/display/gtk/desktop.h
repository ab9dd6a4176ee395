// The desktop display: GTK 3 on whatever display the environment names (X11 or
// Wayland). This header is all the program sees of it; GTK stays inside.
#pragma once

#include <memory>

#include "platform/display/display.h"

namespace platform::display {

// Opens the desktop; null when no graphical display can be reached. At most one
// desktop display exists at a time.
std::unique_ptr<Display> OpenDesktopDisplay();

}  // namespace platform::display
