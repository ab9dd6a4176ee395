// The process-wide state of the window layer and the helpers its files share. Not
// part of the layer's interface: only platform/win includes this.
//
// Every handle the layer gives out (windows, menus, accelerator tables, cursors,
// icons) is a fresh value from one counter and a key into a table here; a handle is
// never reused, so a destroyed one is simply not found and the call fails.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/win/native.h"
#include "platform/win/user.h"

namespace platform::win {

// Frame metrics, fixed: what AdjustWindowRect adds and GetClientRect leaves out.
constexpr LONG kBorderWidth = 1;       // WS_BORDER alone
constexpr LONG kDialogFrameWidth = 3;  // WS_DLGFRAME (and so WS_CAPTION) without a sizing frame
constexpr LONG kSizingFrameWidth = 4;  // WS_THICKFRAME
constexpr LONG kCaptionHeight = 20;    // WS_CAPTION
constexpr LONG kMenuBarHeight = 20;    // a top-level window with a menu
// Where CW_USEDEFAULT puts a window: this far from monitor 0's top-left corner.
constexpr LONG kDefaultOffset = 32;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool builtIn = false;
};

enum class ControlType { None, Button, Static, ComboBox };

struct ComboItem {
    std::string text;
    LPARAM data = 0;
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    std::string title;
    DWORD style = 0;  // WS_MINIMIZE is kept in `minimised` instead
    DWORD exStyle = 0;
    RECT rect{};      // outer rectangle: screen coordinates, or the parent's client coordinates for a child
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows created with a parent
    std::vector<HWND> children;  // in creation order
    HMENU menu = nullptr;   // top-level windows: the menu bar
    int id = 0;             // child windows: the control id
    bool minimised = false;
    bool fullscreen = false;
    bool needsPaint = false;
    bool destroying = false;
    bool announced = false;  // the display knows the window
    bool sizeSent = false;   // the first WM_SIZE was sent
    bool inMenuLoop = false;
    bool inSizeMove = false;
    SIZE minTrackSize{};

    // Dialogs.
    bool isDialog = false;
    DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    bool dialogOpen = false;  // shown through the display
    INT_PTR dialogResult = 0;

    // Controls.
    ControlType control = ControlType::None;
    std::vector<ComboItem> items;
    int selection = -1;
    bool checked = false;
};

struct MenuItemRecord {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct MenuRecord {
    std::vector<MenuItemRecord> items;
};

struct QueuedMessage {
    MSG msg{};
    bool input = false;      // from native input: retrieving it sets the key state
    uint32_t modifiers = 0;  // display::Modifier mask at the time of the input
};

// Native input turned into messages; registered with every current display.
class InputTranslator final : public display::InputSink {
public:
    void Key(HWND window, uint32_t virtualKey, bool down, uint32_t modifiers) override;
    void MenuLoop(HWND window, bool entered) override;
    void MenuCommand(HWND window, uint16_t id) override;
    void Expose(HWND window) override;
    void CloseBox(HWND window) override;
    void Minimised(HWND window, bool minimised) override;
    void MoveSize(HWND window, bool begin) override;
    void Moved(HWND window, const RECT& windowRect) override;
    void Focus(HWND window, bool focused) override;
    void ContextClick(HWND window, POINT screen) override;
    void PointerMove(HWND window, POINT screen) override;
    void ComboPick(HWND control, int index) override;
    void ButtonClick(HWND control) override;
    bool QueueEmpty() const override;
    uint64_t IdleTurns() const override;

    std::bitset<256> nativeKeysDown;  // for the repeat bit of key messages
};

// The popup menu that TrackPopupMenuEx is showing.
struct PopupTracking {
    bool active = false;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    UINT chosen = 0;
};

struct UserState {
    UserState();

    std::map<std::string, WindowClass> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // ordered by handle: creation order
    std::map<uintptr_t, MenuRecord> menus;
    std::map<uintptr_t, std::vector<ACCEL>> accelerators;
    uintptr_t nextHandle = 0x10000;

    std::deque<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    uint64_t idleTurns = 0;
    bool closeSentOnExhaustion = false;

    // Input state of the message being processed.
    uint32_t modifiers = 0;
    std::bitset<256> keysDown;

    HWND foreground = nullptr;
    HCURSOR arrowCursor = nullptr;
    HICON applicationIcon = nullptr;  // icon 101
    HICON systemIcon = nullptr;       // IDI_APPLICATION
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
    HWND pointerWindow = nullptr;

    PopupTracking tracking;
    InputTranslator translator;

    void RegisterBuiltInClasses();
};

// The layer's state; the first call registers the input translator with the display.
UserState& State();
display::Display& CurrentDisplay();

template <typename Handle>
Handle NewHandle() {
    UserState& s = State();
    uintptr_t value = s.nextHandle;
    s.nextHandle += 0x10;
    return reinterpret_cast<Handle>(value);
}

inline uintptr_t HandleKey(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Window records; null for null, destroyed or foreign handles.
Window* FindWindow(HWND window);
MenuRecord* FindMenu(HMENU menu);
bool IsTopLevel(const Window& w);
// The top-level window a window belongs to (itself for a top-level one).
HWND TopLevelOf(HWND window);
// True when the window and all its parents are enabled.
bool EnabledForInput(HWND window);

// Geometry (window_geometry.cpp).
RECT FrameInsets(DWORD style, bool hasMenu);
RECT WindowRectOnScreen(const Window& w);
RECT ClientRectOnScreen(const Window& w);
// Moves a window to `rect` (the same coordinates as Window::rect); sends WM_MOVE and
// WM_SIZE for what changed and tells the display.
void PlaceWindow(HWND window, const RECT& rect);
// After the frame of a window changed: sends WM_MOVE / WM_SIZE for a client area that
// moved or changed size, and tells the display.
void Reframe(HWND window, const RECT& oldClient);
MINMAXINFO DefaultMinMaxInfo(const Window& w);

// Display mirror (window.cpp).
display::WindowState MirrorState(const Window& w);
void Mirror(HWND window);
void Activate(HWND window);
void Deactivate(HWND window);
void ShowInternal(HWND window, bool show);
void MinimiseInternal(HWND window, bool minimise);

// Queue (message_queue.cpp).
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t modifiers);
bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
bool PaintPending();
// Makes the calling thread the one that uses the window layer; messages posted from
// any other thread wait in a shared inbox until that thread looks at its queue.
void AdoptCallingThread();

// Modal loops (modal_loop.cpp). Runs the queue until `done` holds. `dialog`, when
// given, gets the dialog keyboard: Esc presses Cancel, Enter the default button.
enum class ModalEnd { Done, Quit, Exhausted };
ModalEnd RunModalLoop(const std::function<bool()>& done, HWND dialog);

// Controls (controls.cpp).
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void UserComboPick(HWND control, int index);
void UserButtonClick(HWND control);
void ControlChanged(HWND control);

// Dialogs (dialog.cpp).
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr const char* kDialogClass = "#32770";

// Menus (menu.cpp): the item with a command id, searched through the popups.
MenuItemRecord* FindMenuCommand(HMENU menu, UINT id);
bool MenuCommandEnabled(HMENU menu, UINT id);
void DestroyMenuTree(HMENU menu);

// Cursor (cursor.cpp): tells the display whether the pointer shows.
void UpdateCursorVisibility();

}  // namespace platform::win

namespace platform::win {
std::string LowerCase(const char* text);
const WindowClass* FindClass(LPCSTR name);
}  // namespace platform::win
