// The "Select Device" dialog: adapter, device type, windowed or fullscreen mode and
// multisample type, edited in a working copy and committed on OK when changed.
#include "catalogue/device_dialog.h"

#include <cstdio>

#include "app/graphics_app.h"

// Dialog state, valid while the dialog is open (one dialog at a time).
GraphicsApp* dialogApp = nullptr;
// initialChoice stays as it was when the dialog opened, so OK can tell whether anything changed;
// edits go to workingChoice only.
DeviceChoice initialChoice{};
DeviceChoice workingChoice{};

namespace {

struct DialogControls {
    HWND adapterList;
    HWND deviceList;
    HWND modeList;
    HWND windowedRadio;
    HWND fullscreenRadio;
    HWND multiSampleList;
};

DialogControls FindControls(HWND dialog) {
    return DialogControls{GetDlgItem(dialog, IdcAdapterList),   GetDlgItem(dialog, IdcDeviceList),
                          GetDlgItem(dialog, IdcFullscreenModeList), GetDlgItem(dialog, IdcWindowedRadio),
                          GetDlgItem(dialog, IdcFullscreenRadio), GetDlgItem(dialog, IdcMultiSampleList)};
}

// Compares every field of DeviceChoice; a field added there has to be added here, or OK would
// treat a change to it as none.
bool SameChoice(const DeviceChoice& a, const DeviceChoice& b) {
    return a.adapter == b.adapter && a.device == b.device && a.mode == b.mode && a.windowed == b.windowed &&
           a.multiSampleType == b.multiSampleType;
}

// Adds an entry with its item data and selects it when asked to.
void AddItem(HWND list, const char* text, LPARAM data, bool select) {
    // The message returns the position the entry received, or a negative value on failure, in
    // which case there is no entry to attach data to.
    const LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index < 0) return;
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    if (select) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The list's current selection, or -1 when nothing is selected.
LRESULT Selection(HWND list) { return SendMessageA(list, CB_GETCURSEL, 0, 0); }

// Used for the label only: the three listed formats show as 32 and everything else as 16.
int ModeDepth(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

// Rebuilds all lists and the state of the controls from workingChoice, whose indices must be valid
// in the catalogue. It can also change workingChoice, because the multisample type is read back
// from what the list ends up offering.
void Refill(const DialogControls& controls) {
    SendMessageA(controls.adapterList, CB_RESETCONTENT, 0, 0);
    SendMessageA(controls.deviceList, CB_RESETCONTENT, 0, 0);
    SendMessageA(controls.modeList, CB_RESETCONTENT, 0, 0);
    SendMessageA(controls.multiSampleList, CB_RESETCONTENT, 0, 0);

    for (UINT i = 0; i < dialogApp->adapterCount; ++i)
        AddItem(controls.adapterList, dialogApp->adapters[i].identifier.Description, static_cast<LPARAM>(i),
                i == workingChoice.adapter);

    const AdapterRecord& adapter = dialogApp->adapters[workingChoice.adapter];
    for (UINT i = 0; i < adapter.deviceCount; ++i)
        AddItem(controls.deviceList, adapter.devices[i].typeName, static_cast<LPARAM>(i), i == workingChoice.device);

    const DeviceRecord& record = adapter.devices[workingChoice.device];
    for (UINT i = 0; i < record.modeCount; ++i) {
        const ModeRecord& mode = record.modes[i];
        char text[64];
        // A 640 x 480 mode in R5G6B5 reads "640 x 480 x 16".
        std::snprintf(text, sizeof text, "%ld x %ld x %ld", static_cast<long>(mode.width),
                      static_cast<long>(mode.height), static_cast<long>(ModeDepth(mode.format)));
        AddItem(controls.modeList, text, static_cast<LPARAM>(i), i == workingChoice.mode);
    }

    // Multisample support depends on the back-buffer format, which is the desktop's in a window
    // and the chosen mode's in fullscreen.
    const D3DFORMAT format =
        workingChoice.windowed ? adapter.desktopMode.Format : record.modes[workingChoice.mode].format;
    bool selected = false;
    for (int t = 0; t <= 16; ++t) {
        if (t == 1) continue;  // one sample is no multisampling
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(t);
        if (FAILED(dialogApp->direct3d->CheckDeviceMultiSampleType(adapter.ordinal, record.deviceType, format,
                                                                    workingChoice.windowed, type)))
            continue;
        char text[32];
        if (t == 0)
            std::snprintf(text, sizeof text, "none");
        else
            std::snprintf(text, sizeof text, "%d samples", t);
        // "none" is selected provisionally and a later match takes the selection over. With
        // working type 4 and types 0, 2 and 4 supported, the selection goes from "none" to "4
        // samples"; if 4 is unsupported, "none" stays selected.
        const bool select = t == 0 || type == workingChoice.multiSampleType;
        AddItem(controls.multiSampleList, text, static_cast<LPARAM>(t), select);
        selected = selected || select;
    }
    const LRESULT entries = SendMessageA(controls.multiSampleList, CB_GETCOUNT, 0, 0);
    if (entries <= 0) {
        // Not even "none" was confirmed; it stays the only (and disabled) choice.
        AddItem(controls.multiSampleList, "none", 0, true);
    } else if (!selected) {
        // Without "none" in the list and the working type unsupported, the first offered type stands.
        SendMessageA(controls.multiSampleList, CB_SETCURSEL, 0, 0);
    }
    // Reading the type back from the list replaces a working type that the new device, mode or
    // window setting does not support.
    const LRESULT chosen = Selection(controls.multiSampleList);
    workingChoice.multiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(
        SendMessageA(controls.multiSampleList, CB_GETITEMDATA, static_cast<WPARAM>(chosen < 0 ? 0 : chosen), 0));

    // With a single entry there is nothing to choose, so the list is disabled.
    EnableWindow(controls.multiSampleList, SendMessageA(controls.multiSampleList, CB_GETCOUNT, 0, 0) > 1);
    EnableWindow(controls.windowedRadio, record.canDoWindowed);
    if (workingChoice.windowed) {
        SendMessageA(controls.windowedRadio, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(controls.fullscreenRadio, BM_SETCHECK, BST_UNCHECKED, 0);
        // A windowed device uses the desktop format, so the fullscreen modes are shown but cannot
        // be picked.
        EnableWindow(controls.modeList, FALSE);
    } else {
        SendMessageA(controls.windowedRadio, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(controls.fullscreenRadio, BM_SETCHECK, BST_CHECKED, 0);
        EnableWindow(controls.modeList, TRUE);
    }
}

// Writes only the chosen adapter and device, so the remembered settings of other devices survive.
// It changes catalogue records and does not touch the running device.
void Commit() {
    dialogApp->currentAdapter = workingChoice.adapter;
    AdapterRecord& adapter = dialogApp->adapters[workingChoice.adapter];
    adapter.currentDevice = workingChoice.device;
    DeviceRecord& record = adapter.devices[workingChoice.device];
    record.currentMode = workingChoice.mode;
    record.windowed = workingChoice.windowed;
    record.multiSampleType = workingChoice.multiSampleType;
}

// A selection change in one of the lists; a selection outside the catalogue
// (nothing selected) changes nothing.
void ApplySelection(int controlId, const DialogControls& controls) {
    switch (controlId) {
    // Moving to another adapter brings up the device, mode and window setting remembered for it.
    // The multisample type is carried over, and the Refill that follows checks it against the new
    // device.
    case IdcAdapterList: {
        const LRESULT index = Selection(controls.adapterList);
        if (index < 0 || static_cast<UINT>(index) >= dialogApp->adapterCount) return;
        workingChoice.adapter = static_cast<UINT>(index);
        const AdapterRecord& adapter = dialogApp->adapters[workingChoice.adapter];
        workingChoice.device = adapter.currentDevice;
        workingChoice.mode = adapter.devices[adapter.currentDevice].currentMode;
        workingChoice.windowed = adapter.devices[adapter.currentDevice].windowed;
        break;
    }
    case IdcDeviceList: {
        const AdapterRecord& adapter = dialogApp->adapters[workingChoice.adapter];
        // The position in the list serves as the catalogue index, which holds as long as the list
        // keeps the order in which Refill adds entries.
        const LRESULT index = Selection(controls.deviceList);
        if (index < 0 || static_cast<UINT>(index) >= adapter.deviceCount) return;
        workingChoice.device = static_cast<UINT>(index);
        workingChoice.mode = adapter.devices[workingChoice.device].currentMode;
        workingChoice.windowed = adapter.devices[workingChoice.device].windowed;
        break;
    }
    case IdcFullscreenModeList: {
        const DeviceRecord& record = dialogApp->adapters[workingChoice.adapter].devices[workingChoice.device];
        const LRESULT index = Selection(controls.modeList);
        if (index < 0 || static_cast<UINT>(index) >= record.modeCount) return;
        workingChoice.mode = static_cast<UINT>(index);
        break;
    }
    case IdcMultiSampleList: {
        const LRESULT index = Selection(controls.multiSampleList);
        if (index < 0) return;
        // The type comes from the item data because positions do not match types: with "none", 2
        // and 4 samples listed, position 2 stands for type 4.
        workingChoice.multiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(
            SendMessageA(controls.multiSampleList, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
        break;
    }
    default:
        break;
    }
}

}  // namespace

// WM_INITDIALOG loads the current choice from the catalogue. After that each command updates
// workingChoice and then either ends the dialog or redraws everything through Refill.
INT_PTR DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const DialogControls controls = FindControls(dialog);
    if (message == WM_INITDIALOG) {
        dialogApp = reinterpret_cast<GraphicsApp*>(lParam);
        if (dialogApp == nullptr) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        const AdapterRecord& adapter = dialogApp->adapters[dialogApp->currentAdapter];
        const DeviceRecord& record = adapter.devices[adapter.currentDevice];
        // Both copies start equal, and Refill then works on workingChoice alone. If it has to
        // replace an unsupported multisample type, OK counts that as a change.
        initialChoice = DeviceChoice{dialogApp->currentAdapter, adapter.currentDevice, record.currentMode,
                                     record.windowed, record.multiSampleType};
        workingChoice = initialChoice;
        Refill(controls);
        return TRUE;
    }
    if (message != WM_COMMAND || dialogApp == nullptr) return FALSE;

    // The radio button is read before the command is handled, so OK sees its latest state.
    // ApplySelection must come later, because choosing an adapter or device replaces this flag
    // with the remembered one.
    workingChoice.windowed = SendMessageA(controls.windowedRadio, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        // Reporting an unchanged choice as IDCANCEL tells the caller that there is nothing to
        // apply.
        if (SameChoice(workingChoice, initialChoice)) {
            EndDialog(dialog, IDCANCEL);
        } else {
            Commit();
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    // Only a confirmed list selection is applied. Refill runs for other commands too, which is how
    // a click on a radio button enables or disables the mode list and renews the multisample
    // types.
    if (HIWORD(wParam) == CBN_SELENDOK) ApplySelection(id, controls);
    Refill(controls);
    return TRUE;
}
