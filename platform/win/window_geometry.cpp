// Window geometry: the fixed frame metrics, window and client rectangles, moving and
// sizing, coordinate conversion, the fullscreen state and dialog units.
#include <algorithm>

#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {

// Derives screen and client rectangles from each window's stored rectangle, style and fullscreen
// flag, and reports changes to the window. A top-level window's stored rectangle is in screen
// coordinates, a child's is relative to its parent's client area. The client area is not stored
// but recomputed by taking the frame insets off. Code that changes the geometry therefore takes
// the old client rectangle first, alters the window, then calls Reframe, which compares the two
// and sends the messages.
RECT FrameInsets(DWORD style, bool hasMenu) {
    LONG edge = 0;
    // The widest style wins. WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so a captioned
    // window without WS_THICKFRAME gets the dialog edge.
    if (style & WS_THICKFRAME) edge = kSizingFrameWidth;
    else if (style & WS_DLGFRAME) edge = kDialogFrameWidth;
    else if (style & WS_BORDER) edge = kBorderWidth;
    // Both bits must be set; a plain non-zero test would give a caption to a window with only a
    // border.
    LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    LONG menu = hasMenu && !(style & WS_CHILD) ? kMenuBarHeight : 0;
    return {edge, edge + caption + menu, edge, edge};
}

// Recurses with ClientRectOnScreen up the parent chain until a top-level window. With the parent's
// client area at (104, 130), a child at (10, 20) lands at (114, 150).
RECT WindowRectOnScreen(const Window& w) {
    if (IsTopLevel(w)) return w.rect;
    const Window* parent = FindWindow(w.parent);
    if (!parent) return w.rect;
    RECT pc = ClientRectOnScreen(*parent);
    return {pc.left + w.rect.left, pc.top + w.rect.top, pc.left + w.rect.right, pc.top + w.rect.bottom};
}

RECT ClientRectOnScreen(const Window& w) {
    RECT outer = WindowRectOnScreen(w);
    if (w.fullscreen) return outer;
    RECT in = FrameInsets(w.style, IsTopLevel(w) && FindMenu(w.menu) != nullptr);
    RECT c{outer.left + in.left, outer.top + in.top, outer.right - in.right, outer.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area instead of a negative size.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

static LPARAM SizeParam(const RECT& r) {
    return MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top));
}

// Expects the window to be changed already and oldClient to hold the client rectangle from before.
// WM_MOVE goes out ahead of WM_SIZE, each only if its part changed.
void Reframe(HWND window, const RECT& oldClient) {
    Window* w = FindWindow(window);
    if (!w) return;
    RECT now = ClientRectOnScreen(*w);
    bool top = IsTopLevel(*w);
    // Read before any message goes out, because a handler may destroy the window and w must not be
    // used after that.
    bool minimised = w->minimised;
    if (top) Mirror(window);
    else ControlChanged(window);
    if (now.left != oldClient.left || now.top != oldClient.top) {
        POINT origin{now.left, now.top};
        // A child's origin is reported relative to its parent's client area: 114 on screen with
        // the parent at 104 gives 10.
        if (!top) {
            if (const Window* p = FindWindow(w->parent)) {
                RECT pc = ClientRectOnScreen(*p);
                origin = {now.left - pc.left, now.top - pc.top};
            }
        }
        SendMessageA(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    bool resized = now.right - now.left != oldClient.right - oldClient.left ||
                   now.bottom - now.top != oldClient.bottom - oldClient.top;
    // The window is looked up again since the WM_MOVE handler may have destroyed it.
    if (resized && !minimised && FindWindow(window)) SendMessageA(window, WM_SIZE, SIZE_RESTORED, SizeParam(now));
}

void PlaceWindow(HWND window, const RECT& rect) {
    Window* w = FindWindow(window);
    if (!w) return;
    RECT oldClient = ClientRectOnScreen(*w);
    w->rect = rect;
    Reframe(window, oldClient);
}

MINMAXINFO DefaultMinMaxInfo(const Window& w) {
    display::Monitor m = CurrentDisplay().GetMonitor(0);
    LONG mw = m.bounds.right - m.bounds.left, mh = m.bounds.bottom - m.bounds.top;
    RECT in = FrameInsets(w.style, FindMenu(w.menu) != nullptr);
    MINMAXINFO info{};
    info.ptMaxSize = {mw, mh};
    info.ptMaxPosition = {0, 0};
    info.ptMinTrackSize = {136, 39};
    // Allows a window whose client area just covers monitor 0, with the frame lying outside it.
    info.ptMaxTrackSize = {mw + in.left + in.right, mh + in.top + in.bottom};
    return info;
}

// MulDiv rounds to the nearest integer: 7 units give 42 / 4 = 10.5, so 11 pixels.
int DialogUnitsToPixelsX(int units) { return MulDiv(units, 6, 4); }
int DialogUnitsToPixelsY(int units) { return MulDiv(units, 13, 8); }

bool SetWindowFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height, uint32_t monitor) {
    Window* w = FindWindow(window);
    if (!w || !IsTopLevel(*w)) return false;
    display::Display& d = CurrentDisplay();
    if (!fullscreen) {
        if (!w->fullscreen) return true;
        RECT oldClient = ClientRectOnScreen(*w);
        // Only the flag changes; w->rect keeps its fullscreen size, so the client area shrinks by
        // the frame inside it.
        w->fullscreen = false;
        Reframe(window, oldClient);
        return true;
    }
    // Checked before anything changes. The upper limit keeps each size positive in the signed
    // 16-bit halves of WM_SIZE's parameter.
    if (monitor >= d.MonitorCount() || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) return false;
    RECT bounds = d.GetMonitor(monitor).bounds;
    RECT oldClient = ClientRectOnScreen(*w);
    w->fullscreen = true;
    w->rect = {bounds.left, bounds.top, bounds.left + static_cast<LONG>(width), bounds.top + static_cast<LONG>(height)};
    Reframe(window, oldClient);
    return true;
}

bool IsWindowFullscreen(HWND window) {
    Window* w = FindWindow(window);
    return w && w->fullscreen;
}

}  // namespace platform::win

using namespace platform::win;

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu) {
    if (!rect) return FALSE;
    // Adds the insets that ClientRectOnScreen removes, so a client rectangle starting at (0, 0)
    // usually comes back with a negative left and top.
    RECT in = FrameInsets(style, hasMenu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Window* w = FindWindow(window);
    if (!w || !rect) return FALSE;
    *rect = WindowRectOnScreen(*w);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = FindWindow(window);
    if (!w || !rect) return FALSE;
    // ClientRectOnScreen does not look at the minimised flag, so the empty result is made here.
    if (w->minimised) {
        *rect = {0, 0, 0, 0};
        return TRUE;
    }
    RECT c = ClientRectOnScreen(*w);
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    RECT r = w->rect;
    // The move comes first and keeps the size; the new size is then measured from the moved
    // corner. From (10, 10, 110, 60), x = 30, y = 40, cx = 200, cy = -5 gives (30, 40, 130, 90),
    // then (30, 40, 230, 40).
    if (!(flags & SWP_NOMOVE)) r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    // An unchanged rectangle skips PlaceWindow, and with it the mirroring and messages.
    if (r.left != w->rect.left || r.top != w->rect.top || r.right != w->rect.right || r.bottom != w->rect.bottom)
        PlaceWindow(window, r);
    if (flags & SWP_SHOWWINDOW) ShowInternal(window, true);
    if (flags & SWP_HIDEWINDOW) ShowInternal(window, false);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    if (!SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return FALSE;
    if (repaint) InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    Window* w = FindWindow(window);
    if (!w || !point) return FALSE;
    RECT c = ClientRectOnScreen(*w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Window* w = FindWindow(window);
    if (!w || !point) return FALSE;
    RECT c = ClientRectOnScreen(*w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}
