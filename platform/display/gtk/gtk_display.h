// The GTK 3 display's parts, shared by its files: the display itself, the native
// window of each top-level window record, the dialog and message box views and the
// popup menu. Only files of this directory include this header.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/win/native.h"

namespace platform::display::gtk {

class GtkDisplay;

// A top-level window record shown as a GtkWindow: the menu bar (when the record has
// a menu) above a drawing area of exactly the client size.
struct NativeWindow {
    GtkDisplay* display = nullptr;
    HWND handle = nullptr;
    WindowState state;
    GtkWidget* window = nullptr;
    GtkWidget* menuBar = nullptr;  // null while the record has no menu
    GtkWidget* area = nullptr;
    HMENU shownMenu = nullptr;

    cairo_surface_t* image = nullptr;  // the last presented image, 0x00RRGGBB like the Image
    Image lastImage;
    bool hasImage = false;
    // The draw that follows a Present shows the new image; any other draw is an exposure.
    bool presentDrawPending = false;

    bool menuLoop = false;       // the menu bar is open
    bool fullscreenShown = false;
    bool mapped = false;
    bool iconified = false;
    bool cursorHidden = false;

    // Placement: where this display last put the client area; configure events
    // that disagree with the record after that settle are the user's (or the
    // window manager's) moves.
    bool placing = false;
    POINT placeTarget{};
    guint placeTimer = 0;
    bool userMoving = false;
    guint moveEndTimer = 0;
};

struct ControlWidget {
    HWND control = nullptr;
    platform::win::ControlKind kind = platform::win::ControlKind::Other;
    GtkWidget* widget = nullptr;
    std::vector<std::string> items;  // combo boxes: the items the widget holds
};

// A dialog of the window layer shown as a modal GtkDialog whose widgets mirror its controls.
struct DialogView {
    GtkDisplay* display = nullptr;
    HWND dialog = nullptr;
    GtkWidget* window = nullptr;
    std::vector<ControlWidget> controls;
    GtkWidget* noRadio = nullptr;  // the hidden radio button that is active when no other is
    bool syncing = false;  // widgets are being set from the controls: their signals are not the user's
    guint syncSource = 0;
};

struct MessageBoxView {
    GtkDisplay* display = nullptr;
    int id = 0;
    UINT type = 0;
    GtkWidget* dialog = nullptr;
    int result = 0;  // 0 while open
};

struct PopupView {
    GtkDisplay* display = nullptr;
    HWND owner = nullptr;
    GtkWidget* menu = nullptr;
    bool open = false;
};

class GtkDisplay final : public Display {
public:
    explicit GtkDisplay(GdkDisplay* display);
    ~GtkDisplay() override;
    GtkDisplay(const GtkDisplay&) = delete;
    GtkDisplay& operator=(const GtkDisplay&) = delete;

    // ---- Display
    const char* Name() const override { return "gtk"; }
    uint32_t MonitorCount() const override;
    Monitor GetMonitor(uint32_t index) const override;
    void SetInputSink(InputSink* sink) override { sink_ = sink; }
    void WindowCreated(HWND window, const WindowState& state) override;
    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const Image& image) override;
    void PresentTaking(HWND window, Image* image) override;
    bool LastPresented(HWND window, Image* image) const override;
    bool PumpEvents(bool wait) override;
    void Wake() override;
    void SetCursorVisible(HWND window, bool visible) override;
    POINT CursorPos() const override;
    void OpenPopupMenu(HWND owner, HMENU menu, POINT screen, UINT flags) override;
    bool PopupMenuOpen() const override;
    void OpenDialog(HWND dialog) override;
    void CloseDialog(HWND dialog) override;
    void DialogChanged(HWND dialog) override;
    int OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    int MessageBoxResult(int box) const override;

    // ---- for the signal handlers of this directory
    InputSink* Sink() const { return sink_; }
    NativeWindow* Find(HWND window) const;
    GdkDisplay* Gdk() const { return display_; }
    // The last key or button event, as the trigger of a popup menu's grab.
    void RememberInput(const GdkEvent* event);
    const GdkEvent* LastInput() const { return lastInput_; }
    // The rectangle of the monitor that holds the point, in screen coordinates.
    GdkRectangle MonitorAt(POINT point) const;
    void SyncDialog(DialogView* view);

private:
    // Copies the window's last image into its surface and asks for a draw.
    void ShowLastImage(NativeWindow* w);
    GdkMonitor* MonitorByIndex(uint32_t index) const;
    void Apply(NativeWindow* w, const WindowState& previous, bool created);
    GtkWindow* ParentFor(HWND owner) const;

    GdkDisplay* display_ = nullptr;
    InputSink* sink_ = nullptr;
    std::map<HWND, std::unique_ptr<NativeWindow>> windows_;
    std::map<HWND, std::unique_ptr<DialogView>> dialogs_;
    std::vector<std::unique_ptr<MessageBoxView>> boxes_;
    std::vector<std::unique_ptr<PopupView>> popups_;
    GdkEvent* lastInput_ = nullptr;
    GdkCursor* blankCursor_ = nullptr;
    GtkCssProvider* css_ = nullptr;
};

// ---- helpers of the other files

// Makes one window pixel one device pixel where the backend allows (X11), so that
// a presented image is never scaled on a high-density screen.
void UseDevicePixels(GdkDisplay* display);

// Builds the items of a menu of the window layer into a GtkMenuShell; a chosen
// item calls the sink's MenuCommand for `owner`.
void FillMenuShell(GtkDisplay* display, HWND owner, GtkWidget* shell, HMENU menu);

// The top-level items of the menu bar whose mnemonic is the letter (an upper-case
// virtual key), so that Alt with it opens that menu as on the desktop it came from.
bool IsMenuBarMnemonic(HMENU menu, uint32_t virtualKey);

// Signal handlers of native windows, connected when a window is made.
void ConnectWindowSignals(NativeWindow* w);
void ConnectMenuBarSignals(NativeWindow* w);
// Compares where the client area really is with the record and reports a
// difference as the user's move. May end in the window's destruction.
void CheckPlacement(NativeWindow* w);
// Where the client area is on screen now; false before the window is placed.
bool RealClientOrigin(const NativeWindow* w, POINT* origin);
// The scale factor and the offset of the image in a fullscreen window.
struct FullscreenFit {
    int scale = 1;
    int x = 0;
    int y = 0;
};
FullscreenFit FitImage(int areaWidth, int areaHeight, int imageWidth, int imageHeight);

}  // namespace platform::display::gtk
