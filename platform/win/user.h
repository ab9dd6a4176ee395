// The user-interface subset of the Windows-like layer: window classes and windows,
// the thread's message queue, menus, accelerators, dialogs with their controls,
// message boxes and the cursor. Windows live in a table of the platform layer and
// are mirrored by the current Display (platform/display), which supplies native
// windows, input and modal user interface.
//
// Bad calls (null or destroyed handles, unknown ids, indices out of range) fail the
// way the calls report failure (0, FALSE, CB_ERR) and never touch memory they
// do not own.
#pragma once

#include "platform/win/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- window messages -------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
// CreateWindowExA sends this after WM_NCCREATE. A result of -1 makes creation fail through
// DestroyWindow, so the window procedure still gets WM_DESTROY and WM_NCDESTROY.
constexpr UINT WM_CREATE = 0x0001;
// Sent while the child windows still exist; WM_NCDESTROY follows once they are gone, which makes
// that the place to release what the children use.
constexpr UINT WM_DESTROY = 0x0002;
// LPARAM packs x in the low word and y in the high word. Coordinates left of or above the origin
// are negative, so read each word back as signed 16 bits: -32 travels as 0xFFE0.
constexpr UINT WM_MOVE = 0x0003;
// LPARAM packs the client width in the low word and the height in the high word: 640 by 480 is
// 0x01E00280. A minimised window reports 0.
constexpr UINT WM_SIZE = 0x0005;
// WPARAM holds a WA_ state in its low word and a non-zero high word for a minimised window, so
// compare LOWORD(wParam), not the whole value. LPARAM is the other window involved, or null.
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
// A new top-level window gets this before WM_NCCREATE, so a procedure must cope with it before it
// has seen its CREATESTRUCTA.
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
// Returning 0 refuses the window: CreateWindowExA drops the record and returns null, without
// WM_DESTROY or WM_NCDESTROY.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
// Message numbers from here up to 0x7FFF are free for a window class's own use.
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SYSCOMMAND values
constexpr WPARAM SC_SIZE = 0xF000;
// In WM_SYSCOMMAND the low four bits of WPARAM are reserved for the system, so mask with 0xFFF0
// before comparing with these values.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

constexpr LRESULT HTCLIENT = 1;

constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;

// ---- window classes and styles -----------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
// This bit alone decides whether a window is a child. It changes the meaning of other creation
// arguments: the position is in the parent's client coordinates and the menu argument is the
// control id.
constexpr DWORD WS_CHILD = 0x40000000;
// Stored apart from the other style bits: creation and SetWindowLongA drop it, and GetWindowLongA
// adds it back from the window's minimised flag.
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME, so a non-zero (style & WS_CAPTION) does not prove a caption;
// compare the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Which meaning applies
// depends on whether the style belongs to a framed window or to a control.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The smallest int, so it cannot be mistaken for a real coordinate. Given as x it makes y default
// too, and given as width it makes height default too; children do not support it.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
// SetWindowLongA and GetWindowLongA handle just this index and GWL_EXSTYLE; they return 0 for
// other indices.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// The SWP_NO... flags switch parts of the call off: with this one cx and cy are ignored, with
// SWP_NOMOVE x and y are.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Markers for SetWindowPos's insertAfter, not windows. They are inline const rather than constexpr
// because a reinterpret_cast is not allowed in a constant expression.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
// Unlike SW_SHOWMINIMIZED, this leaves a hidden window hidden and just sets its minimised state.
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// What WM_NCCREATE and WM_CREATE carry in their LPARAM.
struct CREATESTRUCTA {
    // The last argument of CreateWindowExA, passed through untouched; the usual way to hand a
    // window procedure its object.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Size and position are the caller's raw arguments, so they can still be CW_USEDEFAULT; ask
    // GetWindowRect for the real ones. CreateWindowExA fills this struct by position, so the field
    // order must not change.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// WM_ACTIVATE states (low word of WPARAM).
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// Mouse button flags of the mouse messages' WPARAM.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    // The one field CreateWindowExA reads back after WM_GETMINMAXINFO; it becomes the window's
    // minTrackSize, which the display is told about.
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Windows copy the name, procedure and cursor of their class when they are created, so existing
// ones keep those values.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// Returns the previous value. A 0 is ambiguous: it can be a previous value of 0, an unknown window
// or an unsupported index.
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongA(HWND window, int index);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// Turns a wanted client rectangle into the outer rectangle that CreateWindowExA and MoveWindow
// take, by adding the frame, caption and menu bar.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int maxCount);
// For a top-level window this is its owner, which may be null; for a child it is the parent.
HWND GetParent(HWND window);
HWND GetForegroundWindow();
HWND GetActiveWindow();
HWND GetFocus();

// ---- messages ------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Runs the window procedure before it returns, and that procedure may destroy the window; look the
// window up again before using it afterwards.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Returns FALSE on WM_QUIT, which is what ends the usual loop of GetMessageA, TranslateMessage and
// DispatchMessageA.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Returns once a message is waiting, or after the display delivered input (which may
// have been handled at once, without a message); blocks until then. FALSE when
// nothing can ever come again. PostMessageA may be called from another thread: the
// message joins the queue and wakes a waiting thread.
BOOL WaitMessage();
// Adds character messages to the queue for key presses and leaves msg as it is, so the key message
// must still be dispatched.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// ---- virtual keys ------------------------------------------------------------------
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F10 = 0x79;

// Key state of the current input: the state that the message being processed saw.
SHORT GetKeyState(int virtualKey);

// ---- menus -------------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0000;
// Zero, like MF_STRING and MF_BYCOMMAND, so it cannot be tested with &; an item is enabled when
// neither MF_GRAYED nor MF_DISABLED is set.
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_VERTICAL = 0x0040;
// Makes TrackPopupMenuEx return the chosen command id, or 0 when nothing was chosen, in place of a
// success flag.
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
// A menu that is a window's menu bar goes with DestroyWindow; one not attached to a window must be
// destroyed by its user.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for popups and bad positions
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF when the item does not exist
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // previous state, or -1 (as UINT) if absent
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);

// ---- accelerators ------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    // A virtual key when fVirt has FVIRTKEY, otherwise a character code. Ctrl+F4 is fVirt 0x09
    // (FVIRTKEY | FCONTROL) with key 0x73.
    WORD key;
    WORD cmd;
};

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Call it before TranslateMessage and DispatchMessageA; a non-zero result means the message was
// handled and must not be dispatched as well.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg);

// ---- dialogs and controls ----------------------------------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
// Button types are numbers, not flags: BS_AUTORADIOBUTTON (9) contains the bit of BS_DEFPUSHBUTTON
// (1). Mask with this and compare for equality.
constexpr DWORD BS_TYPEMASK = 0x000F;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTERIMAGE = 0x0200;

constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
// WM_COMMAND carries this in the high word of WPARAM. A menu command has 0 there as well; a
// control is told apart by its handle in LPARAM.
constexpr WORD BN_CLICKED = 0;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr LRESULT CB_OKAY = 0;
// Negative because 0 is a valid item index; test results against CB_ERR, not against zero.
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam);
// Records the result and ends the modal loop; DialogBoxParamA then returns that result. Code after
// this call in the dialog procedure still runs.
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Returns whether the window was disabled before the call, so a caller can restore the earlier
// state.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// ---- message boxes -----------------------------------------------------------------
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
// The icon kinds are values within this nibble, not flags: MB_ICONWARNING (0x30) has the bits of
// both MB_ICONERROR and MB_ICONQUESTION. Mask first, then compare.
constexpr UINT MB_ICONMASK = 0x000000F0;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- icons, cursors and the pointer --------------------------------------------------
inline LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
// The same number as IDC_ARROW; whether it names an icon or a cursor follows from the function it
// is passed to.
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);

HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adjusts a counter rather than a switch, so each hide needs a matching show. Returns the new
// count.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
