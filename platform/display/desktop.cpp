// Whether the environment names a desktop. Opening it is the desktop display's
// part (platform/display/gtk), which only the program links.
#include "platform/display/desktop.h"

#include <cstdlib>

namespace platform::display {

bool DesktopReachable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

}  // namespace platform::display
