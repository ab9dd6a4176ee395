// The thread's message queue: sent messages run at once, posted ones in order; then
// the quit message; then WM_PAINT for windows whose client area needs painting.
// Peek and Get collect native input from the display first.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

// Messages posted from threads other than the window layer's. Only this is shared
// between threads; everything else of the layer belongs to its one thread.
struct Inbox {
    std::mutex mutex;
    std::deque<MSG> messages;
    std::atomic<std::thread::id> layerThread{std::this_thread::get_id()};
};

Inbox& SharedInbox() {
    static Inbox inbox;
    return inbox;
}

bool OnLayerThread() { return SharedInbox().layerThread.load() == std::this_thread::get_id(); }

bool InboxEmpty() {
    Inbox& inbox = SharedInbox();
    std::lock_guard<std::mutex> lock(inbox.mutex);
    return inbox.messages.empty();
}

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

// Moves what other threads posted into the queue, in the order they posted it; a
// message for a window that has gone since is dropped, as a post to it would fail.
void TakeInbox() {
    std::deque<MSG> arrived;
    {
        Inbox& inbox = SharedInbox();
        std::lock_guard<std::mutex> lock(inbox.mutex);
        arrived.swap(inbox.messages);
    }
    for (MSG& m : arrived) {
        if (m.hwnd && !FindWindow(m.hwnd)) continue;
        m.time = timeGetTime();
        m.pt = CurrentDisplay().CursorPos();
        State().queue.push_back({m, false, 0});
    }
}

// Blocks until the display delivered something; when nothing can ever come, closes
// every top-level window once (so a run without a desktop ends as a user would end
// it) and reports false the next time.
bool WaitForInput() {
    UserState& s = State();
    if (CurrentDisplay().PumpEvents(true)) {
        s.closeSentOnExhaustion = false;
        return true;
    }
    if (s.closeSentOnExhaustion) return false;
    s.closeSentOnExhaustion = true;
    std::vector<HWND> tops;
    for (const auto& [key, w] : s.windows)
        if (IsTopLevel(*w) && !w->destroying) tops.push_back(w->handle);
    for (HWND h : tops)
        if (FindWindow(h)) SendMessageA(h, WM_CLOSE, 0, 0);
    return true;
}

}  // namespace

void AdoptCallingThread() {
    Inbox& inbox = SharedInbox();
    inbox.layerThread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(inbox.mutex);
    inbox.messages.clear();
}

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t modifiers) {
    State().queue.push_back({Stamp(window, message, wParam, lParam), true, modifiers});
}

bool PaintPending() {
    for (const auto& [key, w] : State().windows)
        if (CanPaint(*w)) return true;
    return false;
}

bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    TakeInbox();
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
    return s.queue.empty() && !s.quitPosted && !PaintPending() && InboxEmpty();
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
    if (!OnLayerThread()) {
        // Another thread: the window is looked up when the message is taken.
        Inbox& inbox = SharedInbox();
        {
            std::lock_guard<std::mutex> lock(inbox.mutex);
            inbox.messages.push_back(MSG{window, message, wParam, lParam, 0, POINT{}});
        }
        platform::display::WakeCurrent();
        return TRUE;
    }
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
        CurrentDisplay().PumpEvents(false);
        if (TakeMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        ++s.idleTurns;
        if (WaitForInput()) continue;
        *msg = MSG{nullptr, WM_QUIT, 0, 0, timeGetTime(), CurrentDisplay().CursorPos()};
        return 0;
    }
}

BOOL WaitMessage() {
    UserState& s = State();
    // The display is pumped only by the wait itself: input that it delivers may be
    // handled at once (a move ends with WM_EXITSIZEMOVE sent, not posted), so the
    // caller must look again after every delivery, not wait on.
    TakeInbox();
    if (!s.translator.QueueEmpty()) return TRUE;
    ++s.idleTurns;
    return WaitForInput() ? TRUE : FALSE;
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
