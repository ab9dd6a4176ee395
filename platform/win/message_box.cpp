// Message boxes: shown by the display, answered by its user, with the queue kept
// running meanwhile.
#include <cstdio>

#include "platform/win/user_state.h"

using namespace platform::win;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !FindWindow(owner)) owner = nullptr;
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    bool ownerDisabled = false;
    if (ownerTop && IsWindowEnabled(ownerTop)) {
        EnableWindow(ownerTop, FALSE);
        ownerDisabled = true;
    }
    platform::display::Display& d = CurrentDisplay();
    int box = d.OpenMessageBox(ownerTop, text ? text : "", caption ? caption : "Error", type);
    ModalEnd end = RunModalLoop([&d, box] { return d.MessageBoxResult(box) != 0; }, nullptr);
    int result = CurrentDisplay().MessageBoxResult(box);
    if (result == 0) {
        // Nothing can answer the box any more: it counts as closed, which is OK for a
        // box with only that button and Cancel otherwise.
        result = (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
        if (end == ModalEnd::Exhausted)
            std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    }
    if (ownerDisabled && FindWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    return result;
}
