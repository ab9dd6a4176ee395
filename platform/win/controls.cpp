// Dialog controls: buttons (push, check, radio, group box), statics and combo boxes,
// their messages, and what a user's click or pick does to them.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/user_state.h"

namespace platform::win {
namespace {

// Positions travel in WPARAM; -1 arrives sign-extended or as 0xFFFFFFFF.
int IndexParam(WPARAM wParam) { return static_cast<int>(static_cast<intptr_t>(wParam)); }

// The index is signed, so the -1 that IndexParam can yield fails here instead of wrapping to a
// huge position. An empty list rejects every index.
bool InRange(const Window& w, int index) { return index >= 0 && index < static_cast<int>(w.items.size()); }

// The type is a number held in the low style bits, not a set of flags, so it has to be masked out
// and compared whole.
DWORD ButtonType(const Window& w) { return w.style & BS_TYPEMASK; }

// The control type is tested first because UncheckGroup walks mixed siblings, and the same low
// style bits mean other things on statics and combo boxes.
bool IsRadio(const Window& w) {
    return w.control == ControlType::Button &&
           (ButtonType(w) == BS_RADIOBUTTON || ButtonType(w) == BS_AUTORADIOBUTTON);
}

bool Checkable(const Window& w) {
    DWORD t = ButtonType(w);
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The parent handles the message before this returns and may destroy the control, so callers must
// not use an earlier Window pointer afterwards. The id shares WPARAM with the code and is cut to
// 16 bits: -1 arrives as 65535.
void Notify(HWND control, WORD code) {
    Window* w = FindWindow(control);
    if (!w || !w->parent) return;
    HWND parent = w->parent;
    WORD id = static_cast<WORD>(w->id);
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Unchecks the other radio buttons of the control's group: the siblings from the
// nearest one with WS_GROUP at or before it up to the next one with WS_GROUP.
void UncheckGroup(HWND control) {
    Window* w = FindWindow(control);
    Window* parent = w ? FindWindow(w->parent) : nullptr;
    if (!parent) return;
    const std::vector<HWND>& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end()) return;
    size_t pos = static_cast<size_t>(at - siblings.begin());
    size_t start = pos;
    // With WS_GROUP on siblings 2 and 5 and the control at 4, start moves 4, 3, 2 and stops.
    // Without any WS_GROUP before the control, the group begins at the first child.
    while (start > 0) {
        Window* s = FindWindow(siblings[start]);
        if (s && (s->style & WS_GROUP)) break;
        --start;
    }
    for (size_t i = start; i < siblings.size(); ++i) {
        Window* s = FindWindow(siblings[i]);
        if (!s) continue;
        // The sibling at start may carry WS_GROUP itself as the group's opener, so only a later
        // one ends the group.
        if (i > start && (s->style & WS_GROUP)) break;
        if (i != pos && IsRadio(*s)) s->checked = false;
    }
}

}  // namespace

// DialogBoxParamA sets dialogOpen only after WM_INITDIALOG, so a dialog procedure can fill its
// lists there without a display update for each item.
void ControlChanged(HWND control) {
    Window* w = FindWindow(control);
    Window* dialog = w ? FindWindow(w->parent) : nullptr;
    if (dialog && dialog->isDialog && dialog->dialogOpen) CurrentDisplay().DialogChanged(dialog->handle);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    switch (message) {
    case BM_GETCHECK:
        return w->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (Checkable(*w)) {
            // Only this button changes: the rest of a radio group is cleared by UserButtonClick,
            // not here. A value other than BST_CHECKED unchecks.
            w->checked = wParam == BST_CHECKED;
            ControlChanged(window);
        }
        return 0;
    case BM_CLICK:
        UserButtonClick(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(window);
    if (!w) return 0;
    const char* text = reinterpret_cast<const char*>(lParam);
    int index = IndexParam(wParam);
    switch (message) {
    case CB_ADDSTRING: {
        if (!text) return CB_ERR;
        size_t at = w->items.size();
        if (w->style & CBS_SORT) {
            // The scan passes entries that compare equal, so duplicates keep their order of
            // arrival. Adding "B" to "a", "C" compares without case and lands at 1.
            at = 0;
            while (at < w->items.size() && strcasecmp(w->items[at].text.c_str(), text) <= 0) ++at;
            // An insertion at or before the selected item moves it down by one, so the selection
            // follows the item. The signed cast keeps -1, no selection, from counting as a large
            // position.
            if (w->selection >= static_cast<int>(at)) ++w->selection;
        }
        w->items.insert(w->items.begin() + static_cast<std::ptrdiff_t>(at), ComboItem{text, 0});
        ControlChanged(window);
        return static_cast<LRESULT>(at);
    }
    case CB_INSERTSTRING: {
        if (!text) return CB_ERR;
        // Position -1 appends. CBS_SORT is not consulted for this message, so the caller's
        // position stands even in a sorted list.
        if (index == -1) index = static_cast<int>(w->items.size());
        if (index < 0 || index > static_cast<int>(w->items.size())) return CB_ERR;
        w->items.insert(w->items.begin() + index, ComboItem{text, 0});
        if (w->selection >= index) ++w->selection;
        ControlChanged(window);
        return index;
    }
    case CB_DELETESTRING:
        if (!InRange(*w, index)) return CB_ERR;
        w->items.erase(w->items.begin() + index);
        // Removing the selected item leaves no selection. Removing an earlier one shifts it: with
        // 3 selected, deleting 1 gives 2.
        if (w->selection == index) w->selection = -1;
        else if (w->selection > index) --w->selection;
        ControlChanged(window);
        return static_cast<LRESULT>(w->items.size());
    case CB_GETCOUNT:
        return static_cast<LRESULT>(w->items.size());
    case CB_GETCURSEL:
        return w->selection >= 0 ? w->selection : CB_ERR;
    case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and returns CB_ERR. The parent
        // gets no notification; only UserComboPick sends those.
        w->selection = InRange(*w, index) ? index : -1;
        ControlChanged(window);
        return w->selection >= 0 ? w->selection : CB_ERR;
    case CB_GETLBTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!InRange(*w, index) || !buffer) return CB_ERR;
        const std::string& s = w->items[static_cast<size_t>(index)].text;
        // The terminator is copied too, so the caller's buffer must hold the CB_GETLBTEXTLEN
        // result plus one byte.
        std::memcpy(buffer, s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
    }
    case CB_GETLBTEXTLEN:
        return InRange(*w, index) ? static_cast<LRESULT>(w->items[static_cast<size_t>(index)].text.size()) : CB_ERR;
    case CB_RESETCONTENT:
        w->items.clear();
        w->selection = -1;
        ControlChanged(window);
        return CB_OKAY;
    case CB_GETITEMDATA:
        return InRange(*w, index) ? w->items[static_cast<size_t>(index)].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!InRange(*w, index)) return CB_ERR;
        w->items[static_cast<size_t>(index)].data = lParam;
        return CB_OKAY;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A user's pick: the new selection, then CBN_SELENDOK and CBN_SELCHANGE. The
// confirmation comes first so that a dialog procedure that rebuilds its lists on
// every notification reads the picked item before any rebuild.
void UserComboPick(HWND control, int index) {
    Window* w = FindWindow(control);
    if (!w || w->control != ControlType::ComboBox || !EnabledForInput(control) || !InRange(*w, index)) return;
    w->selection = index;
    ControlChanged(control);
    Notify(control, CBN_SELENDOK);
    // Notify looks the control up again, so nothing is sent if the first notification destroyed
    // it.
    Notify(control, CBN_SELCHANGE);
}

// Auto buttons change state before BN_CLICKED goes out, so the handler already reads the new
// value. Plain check boxes and radio buttons only notify, which leaves setting the mark to the
// dialog procedure. Group boxes do neither.
void UserButtonClick(HWND control) {
    Window* w = FindWindow(control);
    if (!w || w->control != ControlType::Button || !EnabledForInput(control)) return;
    switch (ButtonType(*w)) {
    case BS_GROUPBOX:
        return;
    case BS_AUTOCHECKBOX:
        w->checked = !w->checked;
        ControlChanged(control);
        break;
    case BS_AUTORADIOBUTTON:
        w->checked = true;
        UncheckGroup(control);
        ControlChanged(control);
        break;
    default:
        break;
    }
    Notify(control, BN_CLICKED);
}

}  // namespace platform::win
