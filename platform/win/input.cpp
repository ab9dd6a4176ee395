// Native input from the display turned into window messages, as the desktop would
// deliver them: key messages with their key data, menu loops and commands, paint
// requests, the close box, minimise and restore, moves, focus, the right click and
// pointer motion; and a user's actions on dialog controls.
#include <algorithm>
#include <cstring>

#include "platform/win/user_state.h"

namespace platform::win {
namespace {

// Keyboard scan codes (set 1) of the keys the program uses; 0x100 marks an extended key.
unsigned ScanCode(uint32_t vk) {
    static const char kRowQ[] = "QWERTYUIOP", kRowA[] = "ASDFGHJKL", kRowZ[] = "ZXCVBNM";
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    if (const char* p = std::strchr(kRowQ, static_cast<int>(vk)); p && vk) return 0x10 + static_cast<unsigned>(p - kRowQ);
    if (const char* p = std::strchr(kRowA, static_cast<int>(vk)); p && vk) return 0x1E + static_cast<unsigned>(p - kRowA);
    if (const char* p = std::strchr(kRowZ, static_cast<int>(vk)); p && vk) return 0x2C + static_cast<unsigned>(p - kRowZ);
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_HOME: return 0x147;
    case VK_UP: return 0x148;
    case VK_PRIOR: return 0x149;
    case VK_LEFT: return 0x14B;
    case VK_RIGHT: return 0x14D;
    case VK_END: return 0x14F;
    case VK_DOWN: return 0x150;
    case VK_NEXT: return 0x151;
    default: return 0;
    }
}

// Input goes to enabled windows only: a window under an open dialog takes none.
bool Accepts(HWND window) { return FindWindow(window) && EnabledForInput(window); }

LPARAM ClientPoint(HWND window, POINT screen) {
    POINT p = screen;
    ScreenToClient(window, &p);
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

}  // namespace

// Repeat count 1, the scan code in bits 16-23, bit 24 for extended keys, bit 29
// while Alt is held, bit 30 when the key was already down, bit 31 on release.
void InputTranslator::Key(HWND window, uint32_t virtualKey, bool down, uint32_t modifiers) {
    if (virtualKey > 0xFF) return;
    bool wasDown = nativeKeysDown.test(virtualKey);
    if (down) nativeKeysDown.set(virtualKey);
    else nativeKeysDown.reset(virtualKey);
    if (!Accepts(window)) return;
    bool alt = (modifiers & display::ModAlt) != 0;
    bool system = alt || virtualKey == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    unsigned scan = ScanCode(virtualKey);
    uint32_t data = 1u | ((scan & 0xFFu) << 16);
    if (scan & 0x100) data |= 1u << 24;
    if (alt) data |= 1u << 29;
    if (!down || wasDown) data |= 1u << 30;
    if (!down) data |= 1u << 31;
    PostInput(window, message, virtualKey, static_cast<LPARAM>(static_cast<int32_t>(data)), modifiers);
}

// Menu loops come in pairs: an exit without an entry is dropped, and an entry that
// was delivered always gets its exit, even if the window was disabled meanwhile.
void InputTranslator::MenuLoop(HWND window, bool entered) {
    Window* w = FindWindow(window);
    if (!w || w->inMenuLoop == entered) return;
    if (entered && !EnabledForInput(window)) return;
    w->inMenuLoop = entered;
    SendMessageA(window, entered ? WM_ENTERMENULOOP : WM_EXITMENULOOP, FALSE, 0);
}

// A chosen item posts WM_COMMAND with 0 in the high word; items that are greyed,
// disabled or not in the window's menus are ignored.
void InputTranslator::MenuCommand(HWND window, uint16_t id) {
    UserState& s = State();
    if (!FindWindow(window)) return;
    if (s.tracking.active && s.tracking.owner == window) {
        if (MenuCommandEnabled(s.tracking.menu, id)) s.tracking.chosen = id;
        return;
    }
    if (!EnabledForInput(window) || !MenuCommandEnabled(GetMenu(window), id)) return;
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void InputTranslator::Expose(HWND window) {
    if (FindWindow(window)) InvalidateRect(window, nullptr, FALSE);
}

void InputTranslator::CloseBox(HWND window) {
    if (!Accepts(window)) return;
    POINT p = CurrentDisplay().CursorPos();
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

void InputTranslator::Minimised(HWND window, bool minimised) { MinimiseInternal(window, minimised); }

void InputTranslator::MoveSize(HWND window, bool begin) {
    Window* w = FindWindow(window);
    if (!w || w->inSizeMove == begin) return;
    if (begin && !EnabledForInput(window)) return;
    w->inSizeMove = begin;
    SendMessageA(window, begin ? WM_ENTERSIZEMOVE : WM_EXITSIZEMOVE, 0, 0);
}

// A user's move or resize; the size is kept at least the window's smallest tracking size.
void InputTranslator::Moved(HWND window, const RECT& windowRect) {
    Window* w = FindWindow(window);
    if (!w || !IsTopLevel(*w) || w->fullscreen || w->minimised) return;
    RECT r = windowRect;
    r.right = std::max(r.right, r.left + w->minTrackSize.cx);
    r.bottom = std::max(r.bottom, r.top + w->minTrackSize.cy);
    PlaceWindow(window, r);
}

void InputTranslator::Focus(HWND window, bool focused) {
    if (!FindWindow(window)) return;
    if (focused) Activate(window);
    else Deactivate(window);
}

// A right click: the button messages at the client position; the default window
// procedure turns the release into WM_CONTEXTMENU with the screen position.
void InputTranslator::ContextClick(HWND window, POINT screen) {
    if (!Accepts(window)) return;
    LPARAM at = ClientPoint(window, screen);
    PostInput(window, WM_RBUTTONDOWN, MK_RBUTTON, at, State().modifiers);
    PostInput(window, WM_RBUTTONUP, 0, at, State().modifiers);
}

void InputTranslator::PointerMove(HWND window, POINT screen) {
    if (!Accepts(window)) return;
    State().pointerWindow = window;
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (FindWindow(window)) PostInput(window, WM_MOUSEMOVE, 0, ClientPoint(window, screen), State().modifiers);
}

void InputTranslator::ComboPick(HWND control, int index) { UserComboPick(control, index); }

void InputTranslator::ButtonClick(HWND control) { UserButtonClick(control); }

}  // namespace platform::win
