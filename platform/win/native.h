// What the other platform layers need of the window layer beyond the Windows-like
// calls: the fullscreen state of a window (set by a device that goes fullscreen),
// whether a window has the input focus (a fullscreen device is lost without it),
// the controls of a dialog as a display shows them, and a reset for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

// Makes the window cover the top-left corner of monitor `monitor` with a client area
// of width x height (the device's mode), shown by the display scaled and centred on
// black; or, with fullscreen false, ends that state (the window keeps its rectangle
// until it is moved). The style stays as the caller set it. Returns false for a bad
// window or monitor.
bool SetWindowFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height, uint32_t monitor = 0);
bool IsWindowFullscreen(HWND window);

// True while the window (or a window it owns, such as its open dialog) has the focus.
bool HasFocus(HWND window);

// A dialog control as a display shows it.
enum class ControlKind { PushButton, DefPushButton, CheckBox, RadioButton, GroupBox, Static, ComboBox, Other };

struct ControlView {
    HWND handle = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::Other;
    std::string text;                // button, group box or static text, with its & mnemonic
    DWORD style = 0;
    RECT rect{};                     // pixels, relative to the dialog's client area
    bool enabled = true;
    bool checked = false;            // buttons
    std::vector<std::string> items;  // combo boxes, in list order
    int selection = -1;              // combo boxes: selected index, -1 for none
};

// The controls of a dialog in template order; empty for a window that is not a dialog.
std::vector<ControlView> DialogControls(HWND dialog);

// Dialog units to pixels, by the base unit of the dialog font ("MS Shell Dlg" 8 pt
// at 96 dpi): 6 pixels per 4 horizontal units, 13 pixels per 8 vertical units,
// rounded to the nearest pixel. Positions and sizes convert alike.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// Forgets every window, class, menu, accelerator table, queued message and input
// state without sending messages, so that each test starts from a fresh layer.
void ResetWindowLayer();

}  // namespace platform::win
