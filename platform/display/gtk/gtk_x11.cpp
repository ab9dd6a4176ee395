// What the X11 backend offers beyond GTK's common surface. Kept apart: the X11
// headers define macros that clash with ordinary names.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform::display::gtk {

void UseDevicePixels(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_window_scale(display, 1);
#else
    (void)display;
#endif
}

}  // namespace platform::display::gtk
