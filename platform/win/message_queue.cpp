// The thread's message queue: sent messages run at once, posted ones in order; then
// the quit message; then WM_PAINT for windows whose client area needs painting.
// Peek and Get collect native input from the display first.
#include <algorithm>

#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

// True when `window` passes the filter: no filter, the window itself or one of its children.
bool ForWindow(HWND window, HWND filter) {
    if (!filter) return true;
    for (int depth = 0; window && depth < 64; ++depth) {
        if (window == filter) return true;
        Window* w = FindWindow(window);
        if (!w || IsTopLevel(*w)) return false;
        window = w->parent;
    }
    return false;
}

bool CanPaint(const Window& w) {
    if (!w.needsPaint || w.destroying || !IsWindowVisible(w.handle)) return false;
    Window* top = FindWindow(TopLevelOf(w.handle));
    return top && !top->minimised;
}

MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{window, message, wParam, lParam, timeGetTime(), CurrentDisplay().CursorPos()};
    return m;
}

// The key state that a retrieved input message carries.
void TakeInputState(const QueuedMessage& q) {
    UserState& s = State();
    s.modifiers = q.modifiers;
    UINT m = q.msg.message;
    size_t key = q.msg.wParam & 0xFF;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) s.keysDown.set(key);
    if (m == WM_KEYUP || m == WM_SYSKEYUP) s.keysDown.reset(key);
}

char CharacterOf(WPARAM virtualKey, uint32_t modifiers) {
    bool shift = modifiers & display::ModShift, control = modifiers & display::ModControl;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) return static_cast<char>(virtualKey - 'A' + 1);
        return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (virtualKey >= '0' && virtualKey <= '9') return static_cast<char>(virtualKey);
    switch (virtualKey) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    default: return 0;
    }
}

}  // namespace

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t modifiers) {
    State().queue.push_back({Stamp(window, message, wParam, lParam), true, modifiers});
}

bool PaintPending() {
    for (const auto& [key, w] : State().windows)
        if (CanPaint(*w)) return true;
    return false;
}

bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    UserState& s = State();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!ForWindow(it->msg.hwnd, window) || !InRange(it->msg.message, filterMin, filterMax)) continue;
        *msg = it->msg;
        if (remove) {
            QueuedMessage q = *it;
            s.queue.erase(it);
            if (q.input) TakeInputState(q);
        }
        return true;
    }
    if (s.quitPosted) {
        *msg = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) s.quitPosted = false;
        return true;
    }
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        for (const auto& [key, w] : s.windows) {
            if (!CanPaint(*w) || !ForWindow(w->handle, window)) continue;
            *msg = Stamp(w->handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

bool InputTranslator::QueueEmpty() const {
    const UserState& s = State();
    return s.queue.empty() && !s.quitPosted && !PaintPending();
}

uint64_t InputTranslator::IdleTurns() const { return State().idleTurns; }

}  // namespace platform::win

using namespace platform::win;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    WNDPROC proc = w->proc ? w->proc : DefWindowProcA;
    return proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !FindWindow(window)) return FALSE;
    MSG m{window, message, wParam, lParam, timeGetTime(), CurrentDisplay().CursorPos()};
    State().queue.push_back({m, false, 0});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    UserState& s = State();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    CurrentDisplay().PumpEvents(false);
    if (TakeMessage(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return TRUE;
    ++State().idleTurns;
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg || (window && !FindWindow(window))) return -1;
    UserState& s = State();
    for (;;) {
        platform::display::Display& d = CurrentDisplay();
        d.PumpEvents(false);
        if (TakeMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        ++s.idleTurns;
        if (CurrentDisplay().PumpEvents(true)) {
            s.closeSentOnExhaustion = false;
            continue;
        }
        // Nothing can ever come: close every top-level window once, so that a run
        // without a desktop ends the way a user would end it.
        if (!s.closeSentOnExhaustion) {
            s.closeSentOnExhaustion = true;
            std::vector<HWND> tops;
            for (const auto& [key, w] : s.windows)
                if (IsTopLevel(*w) && !w->destroying) tops.push_back(w->handle);
            for (HWND h : tops)
                if (FindWindow(h)) SendMessageA(h, WM_CLOSE, 0, 0);
            continue;
        }
        *msg = MSG{nullptr, WM_QUIT, 0, 0, timeGetTime(), CurrentDisplay().CursorPos()};
        return 0;
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        UserState& s = State();
        char c = CharacterOf(msg->wParam, s.modifiers);
        if (c != 0) {
            MSG ch = *msg;
            ch.message = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            ch.wParam = static_cast<unsigned char>(c);
            s.queue.push_front({ch, true, s.modifiers});
        }
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    UserState& s = State();
    if (!window) {
        for (auto& [key, w] : s.windows)
            if (w->control == ControlType::None) w->needsPaint = true;
        return TRUE;
    }
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    if (w->control == ControlType::None) w->needsPaint = true;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    w->needsPaint = false;
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    Window* w = FindWindow(window);
    if (!w) return FALSE;
    if (w->needsPaint && IsWindowVisible(window) && !IsIconic(TopLevelOf(window))) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    const UserState& s = State();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT: down = s.modifiers & platform::display::ModShift; break;
    case VK_CONTROL: down = s.modifiers & platform::display::ModControl; break;
    case VK_MENU: down = s.modifiers & platform::display::ModAlt; break;
    default: down = virtualKey >= 0 && virtualKey < 256 && s.keysDown.test(static_cast<size_t>(virtualKey)); break;
    }
    return down ? static_cast<SHORT>(-32768) : 0;
}
