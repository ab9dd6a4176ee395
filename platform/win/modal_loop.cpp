// The loop that dialogs, message boxes and popup menus run while they are open:
// every queued message keeps being dispatched to its window (so other windows keep
// painting), and the display is pumped for the input that ends the modal state.
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

bool InDialog(HWND window, HWND dialog) {
    for (int depth = 0; window && depth < 64; ++depth) {
        if (window == dialog) return true;
        Window* w = FindWindow(window);
        if (!w || IsTopLevel(*w)) return false;
        window = w->parent;
    }
    return false;
}

HWND DefaultButton(HWND dialog) {
    Window* d = FindWindow(dialog);
    if (!d) return nullptr;
    for (HWND c : d->children) {
        Window* w = FindWindow(c);
        if (w && w->control == ControlType::Button && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c;
    }
    return GetDlgItem(dialog, IDOK);
}

// Esc presses Cancel and Enter the default button, as in every dialog.
bool DialogKey(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !InDialog(msg.hwnd, dialog) || !EnabledForInput(dialog)) return false;
    HWND button = nullptr;
    WORD id = 0;
    if (msg.wParam == VK_ESCAPE) {
        button = GetDlgItem(dialog, IDCANCEL);
        id = IDCANCEL;
    } else if (msg.wParam == VK_RETURN) {
        button = DefaultButton(dialog);
        id = button ? static_cast<WORD>(GetDlgCtrlID(button)) : static_cast<WORD>(IDOK);
    } else {
        return false;
    }
    if (button && !IsWindowEnabled(button)) return true;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

}  // namespace

ModalEnd RunModalLoop(const std::function<bool()>& done, HWND dialog) {
    while (!done()) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit belongs to the main loop: leave it queued for that loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return ModalEnd::Quit;
            }
            if (dialog && DialogKey(dialog, msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (done()) break;
        if (!CurrentDisplay().PumpEvents(true)) return ModalEnd::Exhausted;
    }
    return ModalEnd::Done;
}

}  // namespace platform::win
