// The GTK 3 display: opening the desktop, its monitors, the event pump and the cursor.
#include "platform/display/gtk/gtk_display.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "platform/display/fullscreen_view.h"
#include "platform/display/headless_display.h"

namespace platform::display::gtk {
namespace {

constexpr int32_t kFormatX8R8G8B8 = 22;
constexpr uint32_t kDefaultRefresh = 60;

// Dialog widgets are laid out in the template's pixels, which are those of an 8-point
// dialog font: the dialog takes that font and compact controls so that each fits
// the rectangle the template gives it.
constexpr const char* kDialogStyle = R"css(
.tessary-dialog { font-size: 8pt; }
.tessary-dialog button, .tessary-dialog combobox button {
  min-height: 0; padding-top: 1px; padding-bottom: 1px; }
.tessary-dialog radiobutton { min-height: 0; padding-top: 0; padding-bottom: 0; }
.tessary-dialog frame > border { border-radius: 0; }
)css";

}  // namespace

GtkDisplay::GtkDisplay(GdkDisplay* display) : display_(display) {
    UseDevicePixels(display_);
    blankCursor_ = gdk_cursor_new_for_display(display_, GDK_BLANK_CURSOR);
    css_ = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css_, kDialogStyle, -1, nullptr);
    if (GdkScreen* screen = gdk_display_get_default_screen(display_))
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkDisplay::~GtkDisplay() {
    for (auto& p : popups_) {
        while (g_idle_remove_by_data(p.get())) {
        }
        if (p->menu) gtk_widget_destroy(p->menu);
    }
    for (auto& b : boxes_)
        if (b->dialog) gtk_widget_destroy(b->dialog);
    std::vector<HWND> dialogs;
    for (auto& [h, d] : dialogs_) dialogs.push_back(h);
    for (HWND h : dialogs) CloseDialog(h);
    std::vector<HWND> windows;
    for (auto& [h, w] : windows_) windows.push_back(h);
    for (HWND h : windows) WindowDestroyed(h);
    if (lastInput_) gdk_event_free(lastInput_);
    if (blankCursor_) g_object_unref(blankCursor_);
    if (css_) {
        if (GdkScreen* screen = gdk_display_get_default_screen(display_))
            gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(css_));
        g_object_unref(css_);
    }
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

NativeWindow* GtkDisplay::Find(HWND window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

// ---- monitors ---------------------------------------------------------------------

// Index 0 is the primary monitor; the rest follow in GDK's order.
GdkMonitor* GtkDisplay::MonitorByIndex(uint32_t index) const {
    int count = gdk_display_get_n_monitors(display_);
    GdkMonitor* primary = gdk_display_get_primary_monitor(display_);
    if (!primary && count > 0) primary = gdk_display_get_monitor(display_, 0);
    if (index == 0) return primary;
    uint32_t seen = 0;
    for (int i = 0; i < count; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display_, i);
        if (m == primary) continue;
        if (++seen == index) return m;
    }
    return nullptr;
}

uint32_t GtkDisplay::MonitorCount() const {
    int count = gdk_display_get_n_monitors(display_);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

// The desktop mode is the monitor's geometry in X8R8G8B8 at its refresh rate; a
// device may use the monitor's own resolution and each standard one that fits, in
// X8R8G8B8 and R5G6B5, all at that rate (fullscreen never changes the real mode).
Monitor GtkDisplay::GetMonitor(uint32_t index) const {
    Monitor m;
    if (index >= MonitorCount()) return m;
    GdkMonitor* monitor = MonitorByIndex(index);
    GdkRectangle g{0, 0, 0, 0};
    uint32_t refresh = kDefaultRefresh;
    m.name = "Monitor " + std::to_string(index);
    if (monitor) {
        gdk_monitor_get_geometry(monitor, &g);
        int milliHertz = gdk_monitor_get_refresh_rate(monitor);
        if (milliHertz > 0) refresh = static_cast<uint32_t>(std::lround(milliHertz / 1000.0));
        const char* model = gdk_monitor_get_model(monitor);
        if (model && *model) m.name = model;
    }
    uint32_t width = static_cast<uint32_t>(std::max(g.width, 0));
    uint32_t height = static_cast<uint32_t>(std::max(g.height, 0));
    m.bounds = {g.x, g.y, g.x + g.width, g.y + g.height};
    m.desktop = {width, height, refresh, kFormatX8R8G8B8};
    std::set<std::tuple<uint32_t, uint32_t, int32_t>> seen;
    for (const DisplayMode& mode : HeadlessDisplay::StandardModes(width, height)) {
        if (!seen.insert({mode.width, mode.height, mode.format}).second) continue;
        m.modes.push_back({mode.width, mode.height, refresh, mode.format});
    }
    return m;
}

GdkRectangle GtkDisplay::MonitorAt(POINT point) const {
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display_, point.x, point.y);
    if (!monitor) monitor = MonitorByIndex(0);
    GdkRectangle g{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &g);
    return g;
}

// ---- events -------------------------------------------------------------------------

// Dispatches what GLib has ready; with `wait`, first blocks until something is.
// A desktop can always deliver more, so this never reports the end.
bool GtkDisplay::PumpEvents(bool wait) {
    if (wait) g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    return true;
}

// GLib's own wake-up: thread-safe, it ends the blocking iteration of PumpEvents.
void GtkDisplay::Wake() { g_main_context_wakeup(nullptr); }

void GtkDisplay::RememberInput(const GdkEvent* event) {
    if (!event) return;
    if (lastInput_) gdk_event_free(lastInput_);
    lastInput_ = gdk_event_copy(event);
}

// ---- cursor -------------------------------------------------------------------------

void GtkDisplay::SetCursorVisible(HWND window, bool visible) {
    for (auto& [h, w] : windows_) {
        if (window && h != window) continue;
        w->cursorHidden = !visible;
        GdkWindow* gw = w->area ? gtk_widget_get_window(w->area) : nullptr;
        if (gw) gdk_window_set_cursor(gw, visible ? nullptr : blankCursor_);
    }
}

// The pointer in screen coordinates as the window layer knows them: over a
// fullscreen window, the position in its image (which is shown scaled).
POINT GtkDisplay::CursorPos() const {
    GdkSeat* seat = gdk_display_get_default_seat(display_);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    gint x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    for (const auto& [h, w] : windows_) {
        if (!w->state.fullscreen || !w->fullscreenShown || !w->area) continue;
        POINT origin{};
        if (!RealClientOrigin(w.get(), &origin)) continue;
        int aw = gtk_widget_get_allocated_width(w->area), ah = gtk_widget_get_allocated_height(w->area);
        if (x < origin.x || y < origin.y || x >= origin.x + aw || y >= origin.y + ah) continue;
        int iw = static_cast<int>(w->lastImage.width), ih = static_cast<int>(w->lastImage.height);
        if (!w->hasImage || iw <= 0 || ih <= 0) continue;
        FullscreenFit fit = FitImage(aw, ah, iw, ih);
        int px = std::clamp((x - origin.x - fit.x) / fit.scale, 0, iw - 1);
        int py = std::clamp((y - origin.y - fit.y) / fit.scale, 0, ih - 1);
        return {w->state.clientRect.left + px, w->state.clientRect.top + py};
    }
    return {x, y};
}

FullscreenFit FitImage(int areaWidth, int areaHeight, int imageWidth, int imageHeight) {
    Placement p = FitWholeScale(static_cast<uint32_t>(std::max(imageWidth, 0)), static_cast<uint32_t>(std::max(imageHeight, 0)),
                                static_cast<uint32_t>(std::max(areaWidth, 0)), static_cast<uint32_t>(std::max(areaHeight, 0)));
    // An image larger than the area shows unscaled from its top-left corner.
    if (p.scale == 0) return {1, 0, 0};
    return {static_cast<int>(p.scale), p.x, p.y};
}

}  // namespace platform::display::gtk
