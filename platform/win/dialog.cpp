// Modal dialogs built from the resource script's templates: the dialog window and its
// controls, the default dialog procedure, the modal loop and the control lookups.
#include <algorithm>

#include "platform/resources.h"
#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

bool OurInstance(HINSTANCE instance) { return !instance || instance == GetModuleHandleA(nullptr); }

// Auto and plain variants share one kind here; the difference in how they react to a click lies in
// UserButtonClick. Push button types without a case of their own become Other.
ControlKind KindOf(const Window& c) {
    switch (c.control) {
    case ControlType::Static: return ControlKind::Static;
    case ControlType::ComboBox: return ControlKind::ComboBox;
    case ControlType::Button:
        switch (c.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON: return ControlKind::PushButton;
        case BS_DEFPUSHBUTTON: return ControlKind::DefPushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
        case BS_GROUPBOX: return ControlKind::GroupBox;
        default: return ControlKind::Other;
        }
    default: return ControlKind::Other;
    }
}

// Where a dialog goes: centred on its owner's monitor with DS_CENTER, else at the
// template position from the owner's client area (or the monitor's corner).
POINT DialogPosition(const resources::DialogTemplate& t, HWND owner, SIZE outer) {
    display::Display& d = CurrentDisplay();
    // Monitor 0 serves when there is no owner or when the owner's centre lies on no monitor.
    uint32_t monitorIndex = 0;
    Window* o = FindWindow(owner);
    if (o) {
        RECT r = WindowRectOnScreen(*o);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        for (uint32_t i = 0; i < d.MonitorCount(); ++i) {
            RECT b = d.GetMonitor(i).bounds;
            // The right and bottom edges are exclusive, so neighbouring monitors never both claim
            // a point: with the first spanning 0 to 1920, x = 1920 belongs to the second.
            if (centre.x >= b.left && centre.x < b.right && centre.y >= b.top && centre.y < b.bottom) monitorIndex = i;
        }
    }
    RECT b = d.GetMonitor(monitorIndex).bounds;
    // The outer size is used, frame included: a dialog 400 wide on a monitor from 0 to 1920 starts
    // at 760.
    if (t.style & DS_CENTER)
        return {b.left + (b.right - b.left - outer.cx) / 2, b.top + (b.bottom - b.top - outer.cy) / 2};
    POINT base{b.left, b.top};
    if (o) {
        RECT c = ClientRectOnScreen(*o);
        base = {c.left, c.top};
    }
    return {base.x + DialogUnitsToPixelsX(t.x), base.y + DialogUnitsToPixelsY(t.y)};
}

// Builds the dialog window and its controls; null when a part cannot be made.
HWND BuildDialog(const resources::DialogTemplate& t, HWND owner, HINSTANCE instance) {
    // The template gives the client size. AdjustWindowRect widens the rectangle outwards on all
    // sides, which is why the outer size is taken from differences and not from right and bottom.
    RECT r{0, 0, DialogUnitsToPixelsX(t.cx), DialogUnitsToPixelsY(t.cy)};
    AdjustWindowRect(&r, t.style, FALSE);
    SIZE outer{r.right - r.left, r.bottom - r.top};
    POINT at = DialogPosition(t, owner, outer);
    // WS_VISIBLE is held back so that the dialog stays hidden until DialogBoxParamA shows it,
    // after WM_INITDIALOG has filled its controls.
    HWND dialog = CreateWindowExA(0, kDialogClass, t.caption.c_str(), t.style & ~WS_VISIBLE, at.x, at.y, outer.cx,
                                  outer.cy, owner, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    if (Window* w = FindWindow(dialog)) w->isDialog = true;
    for (const resources::DialogControl& c : t.controls) {
        // For a child window the menu argument carries the control id. It is cut to 16 bits, so -1
        // becomes 65535; GetDlgItem compares ids at the same width.
        HMENU id = reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<uint16_t>(c.id)));
        HWND control = CreateWindowExA(0, c.className.c_str(), c.text.c_str(), c.style, DialogUnitsToPixelsX(c.x),
                                       DialogUnitsToPixelsY(c.y), DialogUnitsToPixelsX(c.cx),
                                       DialogUnitsToPixelsY(c.cy), dialog, id, instance, nullptr);
        if (!control) {
            DestroyWindow(dialog);
            return nullptr;
        }
    }
    Mirror(dialog);
    return dialog;
}

// Takes the first enabled WS_TABSTOP child in creation order. The result goes to the dialog
// procedure as the WPARAM of WM_INITDIALOG, null when no control qualifies.
HWND FirstTabStop(HWND dialog) {
    Window* w = FindWindow(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_TABSTOP) && !(cw->style & WS_DISABLED)) return c;
    }
    return nullptr;
}

}  // namespace

// The dialog procedure sees each message first, and a nonzero answer is returned as the result;
// zero asks for the default handling. The procedure may destroy the window, so w is not used after
// the call. While BuildDialog runs, dialogProc is still unset and the defaults apply.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(window);
    DLGPROC proc = w ? w->dialogProc : nullptr;
    if (proc) {
        INT_PTR handled = proc(window, message, wParam, lParam);
        if (handled) return handled;
    }
    switch (message) {
    case WM_CLOSE: {
        // Closing a dialog is pressing its Cancel button, unless that is disabled.
        HWND cancel = GetDlgItem(window, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        // The command is sent even when there is no Cancel button, with a null control handle. The
        // window is not destroyed here: the dialog procedure has to call EndDialog.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_INITDIALOG:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Returns copies in child order, so a view does not follow later changes to its control. A handle
// that is not a dialog gives an empty list.
std::vector<ControlView> DialogControls(HWND dialog) {
    std::vector<ControlView> views;
    Window* w = FindWindow(dialog);
    if (!w || !w->isDialog) return views;
    for (HWND c : w->children) {
        Window* cw = FindWindow(c);
        if (!cw) continue;
        ControlView v;
        v.handle = c;
        v.id = cw->id;
        v.kind = KindOf(*cw);
        v.text = cw->title;
        v.style = cw->style;
        v.rect = cw->rect;
        v.enabled = !(cw->style & WS_DISABLED);
        v.checked = cw->checked;
        for (const ComboItem& item : cw->items) v.items.push_back(item.text);
        v.selection = cw->selection;
        views.push_back(std::move(v));
    }
    return views;
}

}  // namespace platform::win

using namespace platform::win;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    const platform::resources::DialogTemplate* t =
        platform::resources::FindDialog(platform::resources::ResourceId(templateName));
    if (!t || !dialogProc || !OurInstance(instance) || (owner && !FindWindow(owner))) return -1;
    // The owner may be given as a child control, but it is the top-level window around it that
    // gets disabled.
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    HWND dialog = BuildDialog(*t, ownerTop, instance);
    if (!dialog) return -1;
    FindWindow(dialog)->dialogProc = dialogProc;

    // The owner takes no input while its dialog is open.
    bool ownerDisabled = false;
    // An owner that was already disabled is left alone and not recorded, so closing this dialog
    // does not enable a window someone else had disabled.
    if (ownerTop && IsWindowEnabled(ownerTop)) {
        EnableWindow(ownerTop, FALSE);
        ownerDisabled = true;
    }
    SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), initParam);
    // The window is looked up again after each call that can run the dialog procedure, since that
    // may destroy it. If WM_INITDIALOG already called EndDialog, the dialog is never shown.
    Window* w = FindWindow(dialog);
    if (w && !w->dialogEnded) {
        ShowInternal(dialog, true);
        if ((w = FindWindow(dialog)) && !w->dialogEnded) {
            w->dialogOpen = true;
            CurrentDisplay().OpenDialog(dialog);
        }
    }
    RunModalLoop(
        [dialog] {
            // The handle is captured rather than a Window pointer, because the window can
            // disappear while the loop runs.
            Window* d = FindWindow(dialog);
            return !d || d->dialogEnded;
        },
        dialog);

    // A dialog that went away without EndDialog (its owner was destroyed, the program
    // quit, or nothing could ever answer it) counts as cancelled.
    INT_PTR result = IDCANCEL;
    w = FindWindow(dialog);
    if (w && w->dialogEnded) result = w->dialogResult;
    // The owner is enabled before the dialog is destroyed, so that it can take activation back
    // when the dialog goes.
    if (ownerDisabled && FindWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (w) DestroyWindow(dialog);
    return result;
}

// Only records the result; DialogBoxParamA destroys the window once its loop has ended. The first
// call wins: ending with 1 and then with 2 returns 1.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = FindWindow(dialog);
    if (!w || !w->isDialog) return FALSE;
    if (!w->dialogEnded) {
        w->dialogEnded = true;
        w->dialogResult = result;
    }
    return TRUE;
}

// Among children with the same id the first created is found, so controls sharing -1 cannot be
// told apart this way.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindow(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && static_cast<uint16_t>(cw->id) == static_cast<uint16_t>(id)) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    Window* w = FindWindow(control);
    return w && !IsTopLevel(*w) ? w->id : 0;
}

// A missing control gives 0, which can also be a genuine answer, for example from CB_GETCOUNT on
// an empty list.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

// TRUE means only that the control exists: a push button ignores BM_SETCHECK. Checking a radio
// button this way leaves the others in its group as they were.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}
