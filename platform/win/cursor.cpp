// Icons, cursors and the pointer: the arrow cursor, icon 101, the cursor shown over
// the window under the pointer, and pointer positions.
#include "platform/resources.h"
#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {

void UpdateCursorVisibility() {
    UserState& s = State();
    HWND over = FindWindow(s.pointerWindow) ? s.pointerWindow : GetForegroundWindow();
    CurrentDisplay().SetCursorVisible(over, s.cursor != nullptr && s.cursorShowCount >= 0);
}

}  // namespace platform::win

using namespace platform::win;

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    UserState& s = State();
    int id = platform::resources::ResourceId(name);
    if (!instance) return id == 32512 ? s.systemIcon : nullptr;
    if (instance != GetModuleHandleA(nullptr)) return nullptr;
    return platform::resources::FindIcon(id) ? s.applicationIcon : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;  // the program has no cursor resources
    return platform::resources::ResourceId(name) == 32512 ? State().arrowCursor : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    UserState& s = State();
    if (cursor && cursor != s.arrowCursor) return nullptr;
    HCURSOR previous = s.cursor;
    s.cursor = cursor;
    UpdateCursorVisibility();
    return previous;
}

HCURSOR GetCursor() { return State().cursor; }

int ShowCursor(BOOL show) {
    UserState& s = State();
    s.cursorShowCount += show ? 1 : -1;
    UpdateCursorVisibility();
    return s.cursorShowCount;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = CurrentDisplay().CursorPos();
    return TRUE;
}

// The pointer belongs to the user: the layer does not move it.
BOOL SetCursorPos(int, int) { return FALSE; }
