// Accelerator tables: loaded from the resource script, and the translation of key
// messages into the commands the table binds to them.
#include <algorithm>

#include "platform/resources.h"
#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

std::vector<ACCEL>* FindTable(HACCEL table) {
    if (!table) return nullptr;
    UserState& s = State();
    auto it = s.accelerators.find(HandleKey(table));
    return it == s.accelerators.end() ? nullptr : &it->second;
}

bool BelongsTo(HWND window, HWND top) {
    for (int depth = 0; window && depth < 64; ++depth) {
        if (window == top) return true;
        Window* w = FindWindow(window);
        if (!w || IsTopLevel(*w)) return false;
        window = w->parent;
    }
    return false;
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    if (instance && instance != GetModuleHandleA(nullptr)) return nullptr;
    const platform::resources::AcceleratorTable* t =
        platform::resources::FindAccelerators(platform::resources::ResourceId(name));
    if (!t) return nullptr;
    HACCEL table = NewHandle<HACCEL>();
    State().accelerators[HandleKey(table)] = t->entries;
    return table;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
    std::vector<ACCEL>* t = FindTable(table);
    if (!t) return 0;
    if (!entries) return static_cast<int>(t->size());
    int n = std::min(count, static_cast<int>(t->size()));
    for (int i = 0; i < n; ++i) entries[i] = (*t)[static_cast<size_t>(i)];
    return std::max(n, 0);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!FindTable(table)) return FALSE;
    State().accelerators.erase(HandleKey(table));
    return TRUE;
}

// A key-down message of the window (or one of its children) whose virtual key and
// exact Shift/Ctrl/Alt state match an entry becomes WM_COMMAND with the entry's id and
// 1 in the high word. Alt entries answer only system keys (WM_SYSKEYDOWN).
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg) {
    std::vector<ACCEL>* t = FindTable(table);
    if (!t || !msg || !FindWindow(window) || !BelongsTo(msg->hwnd, window)) return 0;
    bool system = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !character) return 0;
    BYTE state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) state |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0) state |= FALT;
    for (const ACCEL& entry : *t) {
        bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        if (virtualKey != key || entry.key != msg->wParam) continue;
        if (virtualKey && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) != state) continue;
        if ((entry.fVirt & FALT) && !system) continue;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
