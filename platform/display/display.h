// The one interface under the Windows-like and the Direct3D-like layers: monitors,
// native windows that mirror the window records of platform/win, presentation of
// images into a window's client area, the event pump, and modal user interface
// (popup menus, dialogs, message boxes). Native input is turned into calls on an
// InputSink, which platform/win implements and which turns them into messages.
//
// Two implementations: headless (in memory, scriptable; always available) and gtk
// (a real desktop). Exactly one is current for the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::display {

// A display mode. `format` holds a D3DFORMAT value (22 X8R8G8B8, 23 R5G6B5, ...).
struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    int32_t format = 0;
};

struct Monitor {
    std::string name;                // names the monitor, for example "Headless monitor 0"
    RECT bounds{};                   // desktop rectangle in screen coordinates
    DisplayMode desktop;             // the current desktop mode
    std::vector<DisplayMode> modes;  // every mode a device may use fullscreen, each at its refresh rates
};

// An image of 0x00RRGGBB pixels, rows top to bottom, `width` pixels to a row.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// What a native window shows; the window layer sends a fresh copy on every change.
struct WindowState {
    std::string title;
    DWORD style = 0;
    HMENU menu = nullptr;      // menu bar, null for none (menus are read through platform/win)
    RECT windowRect{};         // outer rectangle, screen coordinates
    RECT clientRect{};         // client area, screen coordinates
    bool visible = false;
    bool minimised = false;
    bool fullscreen = false;   // a popup window covering its monitor
    bool isDialog = false;
    HWND owner = nullptr;
    SIZE minTrackSize{};       // the smallest outer size a user may drag the window to
};

enum Modifier : uint32_t { ModShift = 1, ModControl = 2, ModAlt = 4 };

// Native input, delivered by the display in the order it happened. platform/win
// implements this and turns each call into the window messages of that input.
class InputSink {
public:
    virtual ~InputSink() = default;
    // A key went down or up; `virtualKey` is a Windows virtual-key code, `modifiers` a Modifier mask.
    virtual void Key(HWND window, uint32_t virtualKey, bool down, uint32_t modifiers) = 0;
    virtual void MenuLoop(HWND window, bool entered) = 0;    // a menu of the window opened / closed
    virtual void MenuCommand(HWND window, uint16_t id) = 0;  // a menu item was chosen
    virtual void Expose(HWND window) = 0;                    // the client area needs painting
    virtual void CloseBox(HWND window) = 0;
    virtual void Minimised(HWND window, bool minimised) = 0; // minimise / restore
    virtual void MoveSize(HWND window, bool begin) = 0;      // a move or resize begins / ends
    virtual void Moved(HWND window, const RECT& windowRect) = 0;  // new outer rectangle, screen coordinates
    virtual void Focus(HWND window, bool focused) = 0;
    virtual void ContextClick(HWND window, POINT screen) = 0;  // right click
    virtual void PointerMove(HWND window, POINT screen) = 0;
    // Dialog controls, acted on by the user (a pick in a combo box, a button click).
    virtual void ComboPick(HWND control, int index) = 0;
    virtual void ButtonClick(HWND control) = 0;

    // The state of the window layer's queue, for displays that act on their own
    // (a scripted headless display acts only when the program is idle).
    // True when no posted message, quit or paint is waiting.
    virtual bool QueueEmpty() const { return true; }
    // How many times the program looked for a message and found none.
    virtual uint64_t IdleTurns() const { return 0; }
};

class Display {
public:
    virtual ~Display() = default;
    virtual const char* Name() const = 0;  // "headless" or "gtk"

    // Monitors, one per physical or virtual screen; index 0 is the primary.
    virtual uint32_t MonitorCount() const = 0;
    virtual Monitor GetMonitor(uint32_t index) const = 0;

    virtual void SetInputSink(InputSink* sink) = 0;

    // Native windows mirror window records of platform/win.
    virtual void WindowCreated(HWND window, const WindowState& state) = 0;
    virtual void WindowChanged(HWND window, const WindowState& state) = 0;
    virtual void WindowDestroyed(HWND window) = 0;

    // Shows an image in the window's client area. A windowed window shows it pixel
    // for pixel; a fullscreen one scales it by the largest whole factor that fits its
    // monitor, centred on black.
    virtual void Present(HWND window, const Image& image) = 0;
    // Present, free to take the image's pixels and leave *image holding others of
    // no particular size or content: for a caller that writes every pixel before it
    // presents again, it saves a copy of the picture.
    virtual void PresentTaking(HWND window, Image* image) { Present(window, *image); }
    // The last image presented into the window, as presented; false when none.
    virtual bool LastPresented(HWND window, Image* image) const = 0;
    // Blocks until the monitor's next refresh, for presentation in step with it (a
    // fullscreen device's). By default a virtual refresh at the monitor's desktop
    // refresh rate, 60 Hz where it gives none (refresh.h).
    virtual void WaitForRefresh(uint32_t monitor);

    // Delivers pending native events to the sink. With `wait`, blocks until at least
    // one event was delivered. Returns false when no event can ever come again (a
    // headless display whose script is exhausted); callers must not wait again then.
    virtual bool PumpEvents(bool wait) = 0;
    // Callable from any thread: makes a PumpEvents that blocks (or the next one to)
    // return, because something arrived that is not native input (a message posted
    // from another thread).
    virtual void Wake() = 0;

    virtual void SetCursorVisible(HWND window, bool visible) = 0;
    virtual POINT CursorPos() const = 0;

    // Modal user interface. Each Open call returns at once; the caller pumps events
    // (and its own messages) until the matching query reports the end.
    virtual void OpenPopupMenu(HWND owner, HMENU menu, POINT screen, UINT flags) = 0;
    virtual bool PopupMenuOpen() const = 0;
    virtual void OpenDialog(HWND dialog) = 0;   // the dialog window and its controls exist in platform/win
    virtual void CloseDialog(HWND dialog) = 0;  // EndDialog was called
    // A control of an open dialog changed (items, selection, check or enabled
    // state); read them again through platform::win::DialogControls.
    virtual void DialogChanged(HWND /*dialog*/) {}
    virtual int OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    virtual int MessageBoxResult(int box) const = 0;  // 0 while the box is open, else the button (IDOK, ...)
};

// The current display of the process. Until one is set, a headless display with one
// 1920 x 1080 monitor is created on first use.
Display& Current();
// Makes `display` current; returns the previous one. The display keeps platform/win's sink.
// Windows that exist are not carried over: set a display before creating windows.
std::unique_ptr<Display> SetCurrent(std::unique_ptr<Display> display);
// Wakes the current display (Wake) from any thread; nothing when there is none. The
// current display must not be changed meanwhile.
void WakeCurrent();
// The sink that every current display delivers input to (platform/win registers its
// own on first use); SetCurrent hands it to the new display.
void RegisterInputSink(InputSink* sink);

}  // namespace platform::display
