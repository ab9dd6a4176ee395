// The desktop display of this build: none yet, so the interactive program can only
// explain that it needs one.
#include "platform/display/desktop.h"

#include <cstdlib>

namespace platform::display {

bool DesktopSessionReachable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

bool OpenDesktopDisplay(std::string* why) {
    if (!DesktopSessionReachable()) {
        *why = "no graphical display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    } else {
        *why = "this build cannot show windows on the desktop yet";
    }
    return false;
}

}  // namespace platform::display
