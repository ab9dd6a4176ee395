// Native windows: a GtkWindow per top-level window record, kept in step with the
// record (title, style, menu bar, place, client size, visibility, minimised,
// fullscreen), and the images presented into its client area.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <utility>

#include "platform/display/gtk/gtk_display.h"
#include "platform/resources.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

// How long a placement this display asked for may take before the window's real
// place counts as the window manager's choice.
constexpr guint kPlaceSettleMs = 500;

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

void SetIcon(GtkWindow* window) {
    const resources::IconImage* icon = resources::FindIcon(resources::kApplicationIcon);
    // An icon without area is skipped, since a pixbuf needs a positive width and height.
    if (!icon || icon->width == 0 || icon->height == 0) return;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                       static_cast<int>(icon->height));
    if (!pixbuf) return;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (uint32_t y = 0; y < icon->height; ++y) {
        for (uint32_t x = 0; x < icon->width; ++x) {
            uint32_t argb = icon->pixels[y * icon->width + x];
            // Rows are addressed by the pixbuf's stride, which may be longer than width * 4. The
            // packed value is taken apart by shifts into R, G, B, A byte order: 0x80FF4020 is
            // stored as FF 40 20 80.
            guchar* p = pixels + y * static_cast<uint32_t>(stride) + x * 4;
            p[0] = static_cast<guchar>(argb >> 16);
            p[1] = static_cast<guchar>(argb >> 8);
            p[2] = static_cast<guchar>(argb);
            p[3] = static_cast<guchar>(argb >> 24);
        }
    }
    gtk_window_set_icon(window, pixbuf);
    // The window holds its own reference to the icon, so the one from gdk_pixbuf_new is given up
    // here.
    g_object_unref(pixbuf);
}

// The client area's offset inside the GtkWindow: below the menu bar when one shows.
// Taken from the bar's natural height, which is also its height in a window that
// is not resizable, so that it holds at once when the bar has just come back.
POINT AreaOffset(const NativeWindow* w) {
    if (!w->menuBar || !gtk_widget_get_visible(w->menuBar)) return {0, 0};
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(w->menuBar, &minimum, &natural);
    return {0, natural};
}

gboolean OnPlaceSettled(gpointer data);

// Puts the GtkWindow where its client area lands on `origin`. The window's gravity
// is static, so the position is that of the window itself, whatever frame the
// window manager adds.
void PlaceAt(NativeWindow* w, POINT origin) {
    // With a menu bar 25 pixels high, an origin of (100, 150) moves the window to (100, 125).
    POINT offset = AreaOffset(w);
    gtk_window_move(GTK_WINDOW(w->window), origin.x - offset.x, origin.y - offset.y);
    // While placing is set, CheckPlacement only waits for placeTarget to be reached, so positions
    // passed on the way are not reported to the sink as moves.
    w->placing = true;
    w->placeTarget = origin;
    // A newer request replaces the running timer, which leaves at most one per window and gives
    // the new target the full settling time.
    if (w->placeTimer) g_source_remove(w->placeTimer);
    w->placeTimer = g_timeout_add(kPlaceSettleMs, OnPlaceSettled, w);
}

void EnterFullscreen(NativeWindow* w) {
    // The monitor is chosen by the window's recorded top-left corner.
    GdkRectangle g = w->display->MonitorAt({w->state.windowRect.left, w->state.windowRect.top});
    if (w->menuBar) gtk_widget_hide(w->menuBar);
    // The fixed client size would otherwise stay a minimum for the area, and a window that is not
    // resizable could not grow to the monitor's size.
    gtk_widget_set_size_request(w->area, -1, -1);
    gtk_window_set_resizable(GTK_WINDOW(w->window), TRUE);
    // A window manager makes the window fullscreen; without one the window is
    // simply made to cover the monitor.
    gtk_window_fullscreen(GTK_WINDOW(w->window));
    gtk_window_move(GTK_WINDOW(w->window), g.x, g.y);
    gtk_window_resize(GTK_WINDOW(w->window), g.width, g.height);
    // An earlier placement no longer matters. Its timer may still fire, but CheckPlacement returns
    // early while fullscreenShown is set.
    w->placing = false;
    w->fullscreenShown = true;
}

// Brings back only the window state and the menu bar. Apply restores size and place afterwards,
// when the visible bar counts in AreaOffset again.
void LeaveFullscreen(NativeWindow* w) {
    gtk_window_unfullscreen(GTK_WINDOW(w->window));
    if (w->menuBar) gtk_widget_show_all(w->menuBar);
    w->fullscreenShown = false;
}

void ApplyStyle(NativeWindow* w) {
    DWORD style = w->state.style;
    GtkWindow* window = GTK_WINDOW(w->window);
    // In fullscreen the window must stay resizable, so these two settings wait. Apply calls this
    // on every change, so they take effect once the record is no longer fullscreen.
    if (!w->state.fullscreen) {
        gtk_window_set_resizable(window, (style & WS_THICKFRAME) != 0);
        // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared: a
        // border alone gives no title bar.
        gtk_window_set_decorated(window, (style & WS_CAPTION) == WS_CAPTION);
    }
    gtk_window_set_deletable(window, (style & WS_SYSMENU) != 0);
}

void ApplyMenu(NativeWindow* w, GtkWidget* box) {
    // The bar is rebuilt only when the record names another menu than the one shown; a null menu
    // just removes it.
    if (w->state.menu == w->shownMenu) return;
    if (w->menuBar) {
        gtk_widget_destroy(w->menuBar);
        w->menuBar = nullptr;
    }
    w->shownMenu = w->state.menu;
    // The new bar starts outside a menu loop, so the first selection in it reports the start of
    // one.
    w->menuLoop = false;
    if (!w->shownMenu) return;
    w->menuBar = gtk_menu_bar_new();
    FillMenuShell(w->display, w->handle, w->menuBar, w->shownMenu);
    gtk_box_pack_start(GTK_BOX(box), w->menuBar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box), w->menuBar, 0);
    // The select handlers are attached to the items present now, so this has to follow
    // FillMenuShell.
    ConnectMenuBarSignals(w);
    // A bar built during fullscreen stays hidden until LeaveFullscreen shows it.
    if (!w->state.fullscreen) gtk_widget_show_all(w->menuBar);
}

gboolean OnPlaceSettled(gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    // The id is cleared before CheckPlacement, whose sink calls may place the window again and
    // store a new timer, or destroy the record. With placing off, any remaining difference from
    // the recorded client origin is reported as a move.
    w->placeTimer = 0;
    w->placing = false;
    CheckPlacement(w);
    return G_SOURCE_REMOVE;
}

}  // namespace

bool RealClientOrigin(const NativeWindow* w, POINT* origin) {
    GdkWindow* gw = w->area ? gtk_widget_get_window(w->area) : nullptr;
    // Before the area is mapped it has no meaningful place on screen, so the caller gets false and
    // origin stays untouched.
    if (!gw || !gtk_widget_get_mapped(w->area)) return false;
    gint x = 0, y = 0;
    gdk_window_get_origin(gw, &x, &y);
    *origin = {x, y};
    return true;
}

GtkWindow* GtkDisplay::ParentFor(HWND owner) const {
    // The owner's own window comes first. Without one, as for a null owner or a dialog not yet
    // open, the first visible non-dialog window in map order serves, and null means no parent.
    if (NativeWindow* o = Find(owner); o && o->window) return GTK_WINDOW(o->window);
    for (const auto& [h, w] : windows_)
        if (w->window && !w->state.isDialog && gtk_widget_get_visible(w->window)) return GTK_WINDOW(w->window);
    return nullptr;
}

void GtkDisplay::WindowCreated(HWND window, const WindowState& state) {
    // A second creation for the same handle is ignored and the first record stays.
    if (windows_.count(window)) return;
    auto record = std::make_unique<NativeWindow>();
    NativeWindow* w = record.get();
    w->display = this;
    w->handle = window;
    w->state = state;
    // The map owns the record through a pointer, so its address holds while other windows come and
    // go. Signal handlers and timers rely on that, as they keep the raw pointer.
    windows_[window] = std::move(record);
    // A dialog's native window is made when it opens (OpenDialog).
    if (state.isDialog) return;

    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_gravity(GTK_WINDOW(w->window), GDK_GRAVITY_STATIC);
    gtk_window_set_title(GTK_WINDOW(w->window), state.title.c_str());
    SetIcon(GTK_WINDOW(w->window));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(w->window), box);
    w->area = gtk_drawing_area_new();
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_box_pack_end(GTK_BOX(box), w->area, TRUE, TRUE, 0);
    // Only the contents are shown here; the window itself stays hidden until Apply finds the
    // record visible.
    gtk_widget_show_all(box);
    ConnectWindowSignals(w);
    // The created flag forces the title and the first placement, whatever the empty previous state
    // would compare to.
    Apply(w, WindowState{}, true);
}

void GtkDisplay::WindowChanged(HWND window, const WindowState& state) {
    NativeWindow* w = Find(window);
    if (!w) return;
    // The old state is copied before it is overwritten, because Apply needs it to detect a changed
    // title. A dialog without a native window just stores the new state.
    WindowState previous = w->state;
    w->state = state;
    if (w->window) Apply(w, previous, false);
}

void GtkDisplay::Apply(NativeWindow* w, const WindowState& previous, bool created) {
    const WindowState& s = w->state;
    GtkWindow* window = GTK_WINDOW(w->window);
    if (created || s.title != previous.title) gtk_window_set_title(window, s.title.c_str());
    ApplyStyle(w);
    // The child is the vertical box from WindowCreated. The menu is settled before any placement
    // below, because the bar's height is part of the client offset.
    ApplyMenu(w, gtk_bin_get_child(GTK_BIN(w->window)));

    // fullscreenShown records what the native window does, s.fullscreen what is wanted; only a
    // difference between them causes a switch.
    if (s.fullscreen && !w->fullscreenShown) EnterFullscreen(w);
    bool leftFullscreen = false;
    if (!s.fullscreen && w->fullscreenShown) {
        LeaveFullscreen(w);
        leftFullscreen = true;
    }
    if (!s.fullscreen) {
        int cw = static_cast<int>(Width(s.clientRect)), ch = static_cast<int>(Height(s.clientRect));
        int rw = 0, rh = 0;
        gtk_widget_get_size_request(w->area, &rw, &rh);
        // The comparison is with the size last requested for the area, not its allocated size, so
        // repeated calls with an unchanged client size cause no resize.
        if (rw != cw || rh != ch || leftFullscreen) {
            gtk_widget_set_size_request(w->area, cw, ch);
            // A window that is not resizable takes its natural size again.
            gtk_window_resize(window, 1, 1);
        }
        POINT wanted{s.clientRect.left, s.clientRect.top};
        POINT real{};
        bool known = RealClientOrigin(w, &real);
        // While a placement is pending its target stands for the position, so repeating the same
        // wish does not move again or restart the timer. Otherwise the real origin counts: once
        // the record has taken over a place the user dragged the window to, both agree and no move
        // is issued.
        bool there = w->placing ? SamePoint(w->placeTarget, wanted) : known && SamePoint(real, wanted);
        if (created || leftFullscreen || !there) PlaceAt(w, wanted);
    }

    // Showing comes after sizing and placing, so that the window is first mapped with both already
    // requested.
    if (s.visible && !gtk_widget_get_visible(w->window)) gtk_widget_show(w->window);
    if (!s.visible && gtk_widget_get_visible(w->window)) gtk_widget_hide(w->window);
    if (s.minimised && !w->iconified) {
        // Set before the GTK call, so that OnWindowState sees no change when the event arrives and
        // does not report the program's own request to the sink as a user action.
        w->iconified = true;
        gtk_window_iconify(window);
    } else if (!s.minimised && w->iconified) {
        w->iconified = false;
        gtk_window_deiconify(window);
    }
}

void GtkDisplay::WindowDestroyed(HWND window) {
    if (dialogs_.count(window)) CloseDialog(window);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // The record leaves the map first, so lookups by handle during the teardown find nothing, yet
    // it lives until this function returns, because handlers run by gtk_widget_destroy may still
    // use the raw pointer.
    std::unique_ptr<NativeWindow> w = std::move(it->second);
    windows_.erase(it);
    for (auto& p : popups_)
        if (p->owner == window) p->owner = nullptr;
    // Both timers carry the raw record pointer and would fire on freed memory if they outlived it.
    if (w->placeTimer) g_source_remove(w->placeTimer);
    if (w->moveEndTimer) g_source_remove(w->moveEndTimer);
    if (w->window) gtk_widget_destroy(w->window);
    if (w->image) cairo_surface_destroy(w->image);
}

// ---- pictures -------------------------------------------------------------------------

void GtkDisplay::Present(HWND window, const Image& image) {
    NativeWindow* w = Find(window);
    if (!w || !w->area) return;
    // ShowLastImage copies full rows, so an image with fewer pixels than its size claims is
    // dropped and the previous picture stays. The cast makes the product size_t wide.
    if (image.pixels.size() < static_cast<size_t>(image.width) * image.height) return;
    w->lastImage = image;
    ShowLastImage(w);
}

void GtkDisplay::PresentTaking(HWND window, Image* taken) {
    NativeWindow* w = Find(window);
    if (!w || !w->area) return;
    if (taken->pixels.size() < static_cast<size_t>(taken->width) * taken->height) return;
    // Swapping avoids copying the pixels and hands the previous image back to the caller in
    // *taken. When the call returns early, *taken is unchanged.
    std::swap(w->lastImage, *taken);
    ShowLastImage(w);
}

void GtkDisplay::ShowLastImage(NativeWindow* w) {
    const Image& image = w->lastImage;
    w->hasImage = true;
    int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    // The surface is reused as long as the size stays the same, which spares an allocation for
    // each presented image.
    if (w->image && (cairo_image_surface_get_width(w->image) != width ||
                     cairo_image_surface_get_height(w->image) != height)) {
        cairo_surface_destroy(w->image);
        w->image = nullptr;
    }
    if (width == 0 || height == 0) return;
    if (!w->image) w->image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards, or
    // it may draw from stale contents.
    cairo_surface_flush(w->image);
    unsigned char* data = cairo_image_surface_get_data(w->image);
    int stride = cairo_image_surface_get_stride(w->image);
    // Cairo returns null here when the surface could not be created.
    if (!data) return;
    // Rows are copied one by one because the surface's stride may include padding, while the
    // image's rows follow each other directly. RGB24 still takes four bytes a pixel: a width of
    // 320 copies 1280 bytes per row.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, image.pixels.data() + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(w->image);
    // Tells OnDraw that the next draw stems from this image; without it, that draw would be passed
    // to the sink as an exposure.
    w->presentDrawPending = true;
    gtk_widget_queue_draw(w->area);
}

bool GtkDisplay::LastPresented(HWND window, Image* image) const {
    NativeWindow* w = Find(window);
    if (!w || !w->hasImage) return false;
    // A null image only asks whether anything was presented. The copy comes from lastImage, so it
    // does not depend on the cairo surface.
    if (image) *image = w->lastImage;
    return true;
}

}  // namespace platform::display::gtk
