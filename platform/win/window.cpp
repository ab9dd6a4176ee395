// Window records: creation and destruction with their messages, visibility,
// minimising, activation, styles, texts and the display's mirror of each window.
#include <algorithm>
#include <cstring>

#include "platform/win/user_state.h"

namespace platform::win {

// Takes a snapshot for the display, with both rectangles in screen coordinates. The minimised flag
// is merged back into the style here because Window::style does not hold WS_MINIMIZE.
display::WindowState MirrorState(const Window& w) {
    display::WindowState st;
    st.title = w.title;
    st.style = w.style | (w.minimised ? WS_MINIMIZE : 0);
    st.menu = w.menu;
    st.windowRect = WindowRectOnScreen(w);
    st.clientRect = ClientRectOnScreen(w);
    st.visible = (w.style & WS_VISIBLE) != 0;
    st.minimised = w.minimised;
    st.fullscreen = w.fullscreen;
    st.isDialog = w.isDialog;
    st.owner = w.owner;
    st.minTrackSize = w.minTrackSize;
    return st;
}

void Mirror(HWND window) {
    Window* w = FindWindow(window);
    // Children are not announced to the display, and neither is a top-level window until its
    // WM_CREATE has succeeded, so changes before that are not reported.
    if (!w || !w->announced) return;
    CurrentDisplay().WindowChanged(window, MirrorState(*w));
}

void Activate(HWND window) {
    UserState& s = State();
    if (s.foreground == window || !FindWindow(window)) return;
    HWND old = s.foreground;
    // Set before either message goes out, so handlers that ask for the foreground window see the
    // new one, and a nested Activate of the same window returns at once.
    s.foreground = window;
    if (Window* o = FindWindow(old))
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimised ? 1 : 0), reinterpret_cast<LPARAM>(window));
    // Looked up again because the old window's handler may have destroyed the new one.
    if (Window* w = FindWindow(window))
        SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimised ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

void Deactivate(HWND window) {
    UserState& s = State();
    if (s.foreground != window) return;
    s.foreground = nullptr;
    if (Window* w = FindWindow(window))
        SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w->minimised ? 1 : 0), 0);
}

// Built-in controls are drawn by the display and never receive WM_PAINT.
static bool Paints(const Window& w) { return w.control == ControlType::None; }

// Does nothing when the visibility already matches. Each message sent here may destroy the window,
// so the record is looked up again after messages before it is used.
void ShowInternal(HWND window, bool show) {
    Window* w = FindWindow(window);
    if (!w || ((w->style & WS_VISIBLE) != 0) == show) return;
    if (!show) {
        w->style &= ~WS_VISIBLE;
        SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
        Mirror(window);
        if (State().foreground == window) Deactivate(window);
        return;
    }
    w->style |= WS_VISIBLE;
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    Mirror(window);
    w = FindWindow(window);
    if (!w) return;
    // A minimised window is shown without being activated; MinimiseInternal activates it when it
    // is restored.
    if (IsTopLevel(*w) && !w->minimised) Activate(window);
    w = FindWindow(window);
    if (w && !w->sizeSent) {
        // Marked before sending, so a handler that hides and shows the window again does not cause
        // a second first WM_SIZE.
        w->sizeSent = true;
        // All values are copied out before the first message, since w may point to a freed record
        // afterwards.
        RECT client = ClientRectOnScreen(*w);
        RECT outer = w->rect;
        bool minimised = w->minimised;
        bool top = IsTopLevel(*w);
        LPARAM size = minimised ? 0
                                : MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                             static_cast<WORD>(client.bottom - client.top));
        SendMessageA(window, WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED, size);
        // A top-level window reports the screen position of its client area, a child its position
        // inside the parent's client area.
        POINT origin = top ? POINT{client.left, client.top} : POINT{outer.left, outer.top};
        if (FindWindow(window))
            SendMessageA(window, WM_MOVE, 0,
                         MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    w = FindWindow(window);
    if (w && Paints(*w)) w->needsPaint = true;
}

// Applies to top-level windows. Minimising sends WM_SIZE and then gives up the foreground;
// restoring sends the real client size, asks for a repaint and activates the window.
void MinimiseInternal(HWND window, bool minimise) {
    Window* w = FindWindow(window);
    if (!w || !IsTopLevel(*w) || w->minimised == minimise) return;
    w->minimised = minimise;
    Mirror(window);
    if (minimise) {
        SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        Deactivate(window);
        return;
    }
    RECT client = ClientRectOnScreen(*w);
    w->needsPaint = true;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(client.right - client.left),
                            static_cast<WORD>(client.bottom - client.top)));
    Activate(window);
}

}  // namespace platform::win

using namespace platform::win;

// Stores the record first, then sends WM_GETMINMAXINFO (top-level windows), WM_NCCREATE and
// WM_CREATE, tells the display and shows the window last. Returns null if the class or parent is
// unknown, if a handler refuses, or if the window is destroyed during its creation messages.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    Window* parentRecord = FindWindow(parent);
    if (child && !parentRecord) return nullptr;
    if (parent && !parentRecord) return nullptr;
    // For a child this argument is a control id, so it is checked as a menu handle just for
    // top-level windows.
    if (!child && menu && !FindMenu(menu)) return nullptr;

    UserState& s = State();
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.handle = NewHandle<HWND>();
    w.className = cls->name;
    w.proc = cls->proc;
    w.cursor = cls->cursor;
    w.title = windowName ? windowName : "";
    // WS_VISIBLE is held back until the end, where ShowInternal sets it; if it were set here,
    // ShowInternal would see no change and skip its messages.
    w.style = style & ~(WS_VISIBLE | WS_MINIMIZE);
    w.exStyle = exStyle;
    std::string lower = LowerCase(cls->name.c_str());
    if (cls->builtIn) {
        if (lower == "button") w.control = ControlType::Button;
        if (lower == "static") w.control = ControlType::Static;
        if (lower == "combobox") w.control = ControlType::ComboBox;
    }
    if (child) {
        w.parent = parent;
        // The id is the low 16 bits read as signed, so 0xFFFF becomes -1.
        w.id = static_cast<int>(static_cast<int16_t>(reinterpret_cast<uintptr_t>(menu) & 0xFFFF));
        w.rect = {x, y, x + width, y + height};
    } else {
        // The owner is lifted to a top-level window, so a dialog created with a control as its
        // parent belongs to the window around that control.
        w.owner = parent ? TopLevelOf(parent) : nullptr;
        w.menu = menu;
        platform::display::Monitor monitor = CurrentDisplay().GetMonitor(0);
        LONG left = x == CW_USEDEFAULT ? monitor.bounds.left + kDefaultOffset : x;
        // A default x overrides y as well. With monitor 0 at (0, 0), x = CW_USEDEFAULT and y = 200
        // put the window at (32, 32), not (32, 200).
        LONG top = x == CW_USEDEFAULT || y == CW_USEDEFAULT ? monitor.bounds.top + kDefaultOffset : y;
        LONG cx = width == CW_USEDEFAULT ? kDefaultWidth : width;
        LONG cy = width == CW_USEDEFAULT || height == CW_USEDEFAULT ? kDefaultHeight : height;
        // Negative sizes become 0, so right and bottom do not fall below left and top.
        w.rect = {left, top, left + std::max<LONG>(cx, 0), top + std::max<LONG>(cy, 0)};
    }
    HWND handle = w.handle;
    // Must happen before the first message, because SendMessageA and the handlers find the window
    // through this table. The record itself stays at the same address when its owner moves.
    s.windows[HandleKey(handle)] = std::move(record);
    if (parentRecord) FindWindow(parent)->children.push_back(handle);

    // The smallest tracking size, asked first as a window learns its limits.
    if (!child) {
        Window* rec = FindWindow(handle);
        MINMAXINFO info = DefaultMinMaxInfo(*rec);
        SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if ((rec = FindWindow(handle))) rec->minTrackSize = {info.ptMinTrackSize.x, info.ptMinTrackSize.y};
    }

    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // Undoes the insertion for a refused WM_NCCREATE. The display needs no notice, as it has not
    // been told of the window yet.
    auto discard = [&] {
        UserState& st = State();
        if (Window* p = FindWindow(parent)) {
            auto& list = p->children;
            list.erase(std::remove(list.begin(), list.end(), handle), list.end());
        }
        st.windows.erase(HandleKey(handle));
    };
    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        discard();
        return nullptr;
    }
    if (!FindWindow(handle)) return nullptr;
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    Window* created = FindWindow(handle);
    if (!created) return nullptr;
    if (IsTopLevel(*created)) {
        created->announced = true;
        CurrentDisplay().WindowCreated(handle, MirrorState(*created));
    }
    // Tests the caller's style, since the stored one had WS_VISIBLE removed.
    if (style & WS_VISIBLE) ShowInternal(handle, true);
    return handle;
}

// Tears down in a fixed order: owned windows, WM_DESTROY, children, WM_NCDESTROY, then the menu
// bar, the display's copy, queued messages and the record. The handle stays valid for the handlers
// until the record is erased.
BOOL DestroyWindow(HWND window) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    // Guards against re-entry: a handler that calls DestroyWindow on the same window during
    // teardown gets TRUE and nothing runs twice.
    w->destroying = true;
    UserState& s = State();

    // Owned windows (dialogs, popups) go first, then the window and its children.
    std::vector<HWND> owned;
    // Handles are collected first because each nested DestroyWindow erases from s.windows, which
    // would break this iteration.
    for (const auto& [key, other] : s.windows)
        if (other->owner == window && !other->destroying) owned.push_back(other->handle);
    for (HWND o : owned) DestroyWindow(o);

    bool wasForeground = s.foreground == window;
    // Cleared directly, not through Deactivate, so the dying window gets no WM_ACTIVATE from here.
    if (wasForeground) s.foreground = nullptr;
    SendMessageA(window, WM_DESTROY, 0, 0);
    w = FindWindow(window);
    // A copy, because each child removes itself from the parent's list while it is destroyed.
    std::vector<HWND> children = w ? w->children : std::vector<HWND>{};
    for (HWND c : children) DestroyWindow(c);
    SendMessageA(window, WM_NCDESTROY, 0, 0);

    w = FindWindow(window);
    if (!w) return TRUE;
    HWND owner = w->owner;
    if (IsTopLevel(*w) && w->menu && FindMenu(w->menu)) DestroyMenuTree(w->menu);
    if (w->dialogOpen) {
        w->dialogOpen = false;
        CurrentDisplay().CloseDialog(window);
    }
    if (w->announced) CurrentDisplay().WindowDestroyed(window);
    if (Window* p = FindWindow(w->parent)) {
        auto& list = p->children;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
    }
    // Drops messages still waiting for this window, so the queue does not deliver to a handle that
    // no longer exists.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [&](const QueuedMessage& q) { return q.msg.hwnd == window; }),
                  s.queue.end());
    if (s.pointerWindow == window) s.pointerWindow = nullptr;
    if (s.foreground == window) s.foreground = nullptr;
    s.windows.erase(HandleKey(window));
    // Runs after the record is gone, so the owner's activation handler no longer finds this
    // window. The foreground is normally empty by then, and the owner receives null as the
    // previous window.
    if (wasForeground && FindWindow(owner)) Activate(owner);
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindow(window) ? TRUE : FALSE; }

// A child counts as visible when it and each parent up to the top-level window have WS_VISIBLE.
// The minimised state and owners play no part.
BOOL IsWindowVisible(HWND window) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (IsTopLevel(*w)) return TRUE;
        w = FindWindow(w->parent);
    }
    return TRUE;
}

BOOL IsIconic(HWND window) {
    Window* w = FindWindow(window);
    return w && w->minimised ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        ShowInternal(window, false);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (command == SW_SHOWMINIMIZED) ShowInternal(window, true);
        MinimiseInternal(window, true);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        // Showing comes first: a window that is still minimised is not activated by it, and the
        // restore that follows does that once.
        ShowInternal(window, true);
        MinimiseInternal(window, false);
        break;
    default:
        ShowInternal(window, true);
        break;
    }
    return wasVisible;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    if (index == GWL_EXSTYLE) {
        LONG previous = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return previous;
    }
    if (index != GWL_STYLE) return 0;
    LONG previous = static_cast<LONG>(w->style | (w->minimised ? WS_MINIMIZE : 0));
    // Measured under the old style; Reframe compares it with the new client area to decide which
    // messages to send.
    RECT oldClient = ClientRectOnScreen(*w);
    w->style = static_cast<DWORD>(value) & ~WS_MINIMIZE;
    if (IsTopLevel(*w)) Reframe(window, oldClient);
    else ControlChanged(window);
    return previous;
}

LONG GetWindowLongA(HWND window, int index) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style | (w->minimised ? WS_MINIMIZE : 0));
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    return 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!FindWindow(window)) return FALSE;
    // The text goes through the window procedure, which may act on it or refuse it, and the result
    // is ignored. Null is sent as an empty string.
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int maxCount) {
    Window* w = FindWindow(window);
    if (!w || !buffer || maxCount <= 0) return 0;
    // One byte is kept for the terminator: a 7-character title with maxCount 5 gives 4 characters
    // and returns 4.
    size_t n = std::min(w->title.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, w->title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND GetParent(HWND window) {
    Window* w = FindWindow(window);
    if (!w) return nullptr;
    return IsTopLevel(*w) ? w->owner : w->parent;
}

HWND GetForegroundWindow() {
    HWND f = State().foreground;
    return FindWindow(f) ? f : nullptr;
}

// The layer keeps no separate active or focus window, so both queries answer with the foreground
// window, even while a control is in use.
HWND GetActiveWindow() { return GetForegroundWindow(); }
HWND GetFocus() { return GetForegroundWindow(); }

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Already in the requested state: no WM_ENABLE is sent. Disabling a disabled window returns
    // TRUE, enabling an enabled one FALSE.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    // Read before WM_ENABLE, whose handler may destroy the window and leave w dangling.
    bool top = IsTopLevel(*w);
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (top) Mirror(window);
    else ControlChanged(window);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own flag; a child of a disabled parent still reports TRUE here, whereas
// EnabledForInput says no.
BOOL IsWindowEnabled(HWND window) {
    Window* w = FindWindow(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

namespace platform::win {

// True for the foreground window and for the parents and owners above it, so a window keeps the
// focus in this sense while a dialog it owns is in front.
bool HasFocus(HWND window) {
    if (!FindWindow(window)) return false;
    HWND f = State().foreground;
    // The limit of 64 steps ends the walk even if the links formed a loop.
    for (int depth = 0; f && depth < 64; ++depth) {
        if (f == window) return true;
        Window* w = FindWindow(f);
        if (!w) return false;
        f = IsTopLevel(*w) ? w->owner : w->parent;
    }
    return false;
}

}  // namespace platform::win
