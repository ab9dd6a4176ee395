// Opening the desktop for the interactive program: the GTK display becomes current
// whenever GTK can open the display the environment names.
#include <cstdlib>

#include "platform/display/desktop.h"
#include "platform/display/gtk/gtk_display.h"

namespace platform::display {

bool OpenDesktopDisplay(std::string* why) {
    if (!DesktopReachable()) {
        *why = "no graphical display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    GdkDisplay* display = gtk_init_check(nullptr, nullptr) ? gdk_display_get_default() : nullptr;
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        *why = std::string("GTK cannot open the display") + (name && *name ? std::string(" ") + name : "");
        return false;
    }
    SetCurrent(std::make_unique<gtk::GtkDisplay>(display));
    return true;
}

}  // namespace platform::display
