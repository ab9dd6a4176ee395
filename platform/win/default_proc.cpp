// The default window procedure: what a window does with a message its own
// procedure passes on.
#include "platform/win/user_state.h"

using namespace platform::win;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;  // no system menu, move or size loop of our own
        }
        return 0;
    case WM_SETCURSOR:
        SetCursor(w->cursor);
        return TRUE;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->title = text ? text : "";
        if (IsTopLevel(*w)) Mirror(window);
        else ControlChanged(window);
        return TRUE;
    }
    case WM_GETTEXT:
        return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_RBUTTONUP: {
        // A right click asks for the context menu, at the pointer's screen position.
        POINT p{static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)))};
        ClientToScreen(window, &p);
        SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        // A child passes the request on to its parent.
        if (!IsTopLevel(*w)) return SendMessageA(w->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_GETMINMAXINFO:
    default:
        return 0;
    }
}
