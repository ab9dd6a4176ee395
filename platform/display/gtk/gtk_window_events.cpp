// What happens to a native window, turned into InputSink calls: keys, drawing and
// exposure, the right click, pointer motion, the close box, focus, minimise and
// restore, moves, and the menu bar's loop.
//
// Every sink call may end in the window's destruction (a failure report closes the
// program's window), so a handler touches its window record only before the call
// or after finding the record again by its handle.
#include "platform/display/gtk/gtk_display.h"
#include "platform/display/gtk/gtk_keys.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

// After the last configure event of a move, this long without another ends the move.
constexpr guint kMoveEndMs = 250;

POINT ToScreen(const NativeWindow* w, double x, double y) {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    if (w->state.fullscreen && w->hasImage && w->area) {
        FullscreenFit fit = FitImage(gtk_widget_get_allocated_width(w->area), gtk_widget_get_allocated_height(w->area),
                                     static_cast<int>(w->lastImage.width), static_cast<int>(w->lastImage.height));
        p = {(p.x - fit.x) / fit.scale, (p.y - fit.y) / fit.scale};
    }
    return {w->state.clientRect.left + p.x, w->state.clientRect.top + p.y};
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    GtkDisplay* d = w->display;
    HWND handle = w->handle;
    d->RememberInput(reinterpret_cast<GdkEvent*>(event));
    uint32_t vk = VirtualKeyOf(event);
    bool down = event->type == GDK_KEY_PRESS;
    uint32_t modifiers = ModifiersOf(event, vk);
    // Alt with a menu's mnemonic opens that menu, as it does on the desktop the
    // program came from; every other key belongs to the window layer alone (no F10
    // menu activation, no mnemonics without an open menu, no focus keys).
    bool opensMenu = down && modifiers == ModAlt && w->menuBar && gtk_widget_get_visible(w->menuBar) &&
                     IsMenuBarMnemonic(w->shownMenu, vk);
    if (vk != 0 && d->Sink()) d->Sink()->Key(handle, vk, down, modifiers);
    return opensMenu ? FALSE : TRUE;
}

gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    int aw = gtk_widget_get_allocated_width(area), ah = gtk_widget_get_allocated_height(area);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (w->image) {
        int iw = cairo_image_surface_get_width(w->image), ih = cairo_image_surface_get_height(w->image);
        if (w->state.fullscreen) {
            // The mode-sized image, scaled by a whole factor with sharp pixels.
            FullscreenFit fit = FitImage(aw, ah, iw, ih);
            cairo_translate(cr, fit.x, fit.y);
            cairo_scale(cr, fit.scale, fit.scale);
        }
        cairo_set_source_surface(cr, w->image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, iw, ih);
        cairo_fill(cr);
    }
    if (w->presentDrawPending) {
        w->presentDrawPending = false;
    } else if (w->display->Sink()) {
        w->display->Sink()->Expose(w->handle);
    }
    return TRUE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    w->display->RememberInput(reinterpret_cast<GdkEvent*>(event));
    // The context menu comes with the release of the right button.
    if (event->type == GDK_BUTTON_RELEASE && event->button == GDK_BUTTON_SECONDARY && w->display->Sink())
        w->display->Sink()->ContextClick(w->handle, ToScreen(w, event->x, event->y));
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->display->Sink()) w->display->Sink()->PointerMove(w->handle, ToScreen(w, event->x, event->y));
    return TRUE;
}

void OnAreaRealized(GtkWidget* area, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->cursorHidden) w->display->SetCursorVisible(w->handle, false);
    (void)area;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->display->Sink()) w->display->Sink()->CloseBox(w->handle);
    return TRUE;  // the window layer destroys the window if it wants to
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->display->Sink()) w->display->Sink()->Focus(w->handle, event->in != 0);
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (iconified == w->iconified) return FALSE;
    w->iconified = iconified;
    if (w->display->Sink()) w->display->Sink()->Minimised(w->handle, iconified);
    return FALSE;
}

gboolean OnMoveEnd(gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    w->moveEndTimer = 0;
    w->userMoving = false;
    if (w->display->Sink()) w->display->Sink()->MoveSize(w->handle, false);
    return G_SOURCE_REMOVE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    CheckPlacement(static_cast<NativeWindow*>(data));
    return FALSE;
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    w->mapped = true;
    CheckPlacement(w);
    return FALSE;
}

// The menu bar's loop: it begins when one of its menus is selected while none was,
// and ends when the bar lets go (an item chosen, Esc, a click elsewhere).
void OnMenuBarSelect(GtkMenuItem*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->menuLoop) return;
    w->menuLoop = true;
    if (w->display->Sink()) w->display->Sink()->MenuLoop(w->handle, true);
}

void OnMenuBarDeactivate(GtkMenuShell*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (!w->menuLoop) return;
    w->menuLoop = false;
    if (w->display->Sink()) w->display->Sink()->MenuLoop(w->handle, false);
}

}  // namespace

void CheckPlacement(NativeWindow* w) {
    if (!w->window || !w->mapped || w->state.fullscreen || w->fullscreenShown || w->iconified) return;
    POINT real{};
    if (!RealClientOrigin(w, &real)) return;
    if (w->placing) {
        if (real.x == w->placeTarget.x && real.y == w->placeTarget.y) {
            w->placing = false;
            if (w->placeTimer) g_source_remove(w->placeTimer);
            w->placeTimer = 0;
        }
        return;
    }
    LONG dx = real.x - w->state.clientRect.left, dy = real.y - w->state.clientRect.top;
    if (dx == 0 && dy == 0) return;
    InputSink* sink = w->display->Sink();
    if (!sink) return;
    GtkDisplay* d = w->display;
    HWND handle = w->handle;
    RECT moved = w->state.windowRect;
    moved.left += dx;
    moved.right += dx;
    moved.top += dy;
    moved.bottom += dy;
    if (!w->userMoving) {
        w->userMoving = true;
        sink->MoveSize(handle, true);
        if (!(w = d->Find(handle))) return;
    }
    if (w->moveEndTimer) g_source_remove(w->moveEndTimer);
    w->moveEndTimer = g_timeout_add(kMoveEndMs, OnMoveEnd, w);
    sink->Moved(handle, moved);
}

void ConnectWindowSignals(NativeWindow* w) {
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(OnDelete), w);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->window, "window-state-event", G_CALLBACK(OnWindowState), w);
    g_signal_connect(w->window, "configure-event", G_CALLBACK(OnConfigure), w);
    g_signal_connect(w->window, "map-event", G_CALLBACK(OnMap), w);
    g_signal_connect(w->area, "draw", G_CALLBACK(OnDraw), w);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(OnMotion), w);
    g_signal_connect(w->area, "realize", G_CALLBACK(OnAreaRealized), w);
}

void ConnectMenuBarSignals(NativeWindow* w) {
    g_signal_connect(w->menuBar, "deactivate", G_CALLBACK(OnMenuBarDeactivate), w);
    GList* items = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
    for (GList* i = items; i; i = i->next) g_signal_connect(i->data, "select", G_CALLBACK(OnMenuBarSelect), w);
    g_list_free(items);
}

}  // namespace platform::display::gtk
