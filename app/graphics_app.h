// GraphicsApp: the application base class. It owns the device catalogue, the
// Direct3D object, the device and the one top-level window, runs the message loop
// that drives frames and calls its 14 overridable operations, in fixed slot order,
// at fixed points of the device's life. A scene class derives from it and fills
// in the slots it needs.
#pragma once

#include "app/app_error.h"
#include "catalogue/records.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win/win.h"

// Resource ids of the program's module.
constexpr WORD IconApplication = 101;
constexpr WORD AcceleratorTable = 113;
constexpr WORD MenuBar = 141;
constexpr WORD MenuContext = 142;
constexpr WORD DialogSelectDevice = 144;

// The shell's own commands (low word of the WM_COMMAND WPARAM).
constexpr WORD CmdChangeDevice = 40002;
constexpr WORD CmdToggleFullscreen = 40003;
constexpr WORD CmdExit = 40006;

// Window class of the application window.
inline constexpr const char* WindowClassName = "D3D Window";

// Sizes of the two status texts, terminator included.
constexpr size_t DeviceStatsSize = 90;
constexpr size_t ModeStatsSize = 128;

class GraphicsApp {
public:
    GraphicsApp();
    GraphicsApp(const GraphicsApp&) = delete;
    GraphicsApp& operator=(const GraphicsApp&) = delete;
    // Releases nothing: everything the object owns is released by ShutdownDevice.
    virtual ~GraphicsApp();

    // ---- operation slots, in slot order ----------------------------------------------
    // 0: windowed style (windowStyle) or the fullscreen popup style for mainWindow.
    virtual HRESULT ApplyWindowStyle();
    // 1: a negative result refuses creating a device with these caps, vertex-processing
    //    flags and display format. The base accepts everything.
    virtual HRESULT AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format);
    // 2: once, after the window exists and before the first device.
    virtual HRESULT InitOnce();
    // 3: after every device creation.
    virtual HRESULT CreateDeviceResources();
    // 4: after CreateDeviceResources and after every successful reset.
    virtual HRESULT RestoreDeviceResources();
    // 5: every frame that passes the elapsed-time test, before DrawFrame.
    virtual HRESULT UpdateFrame();
    // 6: every drawn frame, before it is presented.
    virtual HRESULT DrawFrame();
    // 7: before every reset and before every device release.
    virtual HRESULT ReleaseVolatileResources();
    // 8: right after ReleaseVolatileResources when the device is about to be released.
    virtual HRESULT ReleaseDeviceResources();
    // 9: last step of the shutdown.
    virtual HRESULT ShutdownOnce();
    // 10: start-up: Direct3D, catalogue, window, InitOnce, device, clock.
    virtual HRESULT Create(HINSTANCE instance);
    // 11: the message loop; returns the exit code carried by WM_QUIT.
    virtual int Run();
    // 12: the body of the window procedure.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // 13: nests pauses; only the outermost stops the clock, the last resume restarts it.
    virtual void Pause(BOOL pause);

    // ---- frames and errors ----------------------------------------------------------------
    // One frame: cooperative-level test, clock, UpdateFrame, mode statistics, DrawFrame,
    // Present. A negative result makes the caller close the window.
    HRESULT StepFrame();
    // Shows the message for `code` in a message box; NoticeFatal then closes the
    // window. Returns `code` unchanged.
    HRESULT ReportError(HRESULT code, ErrorNotice notice);

    // ---- device catalogue -----------------------------------------------------------------
    // Enumerates adapters, devices and modes and chooses the start device (a device
    // that can render windowed). Requires direct3d and an empty catalogue.
    HRESULT BuildDeviceCatalogue();

    // ---- device lifecycle ---------------------------------------------------------------
    HRESULT InitializeDevice();
    HRESULT ResetDevice();
    HRESULT ToggleWindowMode();
    HRESULT ForceWindowed();
    HRESULT SelectDeviceInteractively();
    HRESULT ShutdownDevice();  // returns the result of ShutdownOnce

    // The current records of the catalogue.
    AdapterRecord& CurrentAdapterRecord() { return adapters[currentAdapter]; }
    DeviceRecord& CurrentDeviceRecord();
    ModeRecord& CurrentModeRecord();
    // The first device in catalogue order (adapters, then their devices) whose `flag`
    // is set; false when there is none.
    bool FindFirstDevice(BOOL DeviceRecord::*flag, UINT* adapter, UINT* device) const;

    // ---- data model, in declared order --------------------------------------------------
    AdapterRecord adapters[MaxAdapters]{};  // the device catalogue
    UINT adapterCount = 0;
    UINT currentAdapter = 0;  // index into adapters
    BOOL windowed = 0;        // the device runs in the desktop window (1) or fullscreen (0)
    BOOL active = 0;          // the window is shown (not minimised or hidden)
    BOOL ready = 0;           // frames may be rendered now
    D3DPRESENT_PARAMETERS presentParams{};
    HWND mainWindow = nullptr;
    HWND focusWindow = nullptr;  // handed to CreateDevice; mainWindow unless set before Create
    IDirect3D8* direct3d = nullptr;       // owned
    IDirect3DDevice8* device = nullptr;   // owned
    D3DSURFACE_DESC backBufferDesc{};     // back buffer 0, read after each creation and reset
    DWORD windowStyle = 0;   // the window's style in windowed mode
    RECT windowRect{};       // screen rectangle of the window in windowed mode
    RECT clientRect{};       // client rectangle in windowed mode
    char deviceStats[DeviceStatsSize]{};  // device type, vertex processing, adapter
    char modeStats[ModeStatsSize]{};      // "%dx%dx%dx%d": back buffer, depth, samples
    const char* windowTitle = nullptr;    // window title and message-box caption
    UINT clientWidth = 0;    // wanted client size when the window is created
    UINT clientHeight = 0;
    BOOL redrawWanted = 0;   // asks the loop for a frame while windowed
    // Set after every successful device creation or reset: the next frame rewrites
    // modeStats at once instead of waiting for the once-a-second refresh, so the
    // status line never shows the mode or sample count of a device that is gone.
    BOOL modeStatsStale = 0;
    // The failure that ended the program (a fatal report or a failing frame); S_OK
    // while there is none. The program then exits with ExitCodeFailure, so that
    // whoever started it can tell a failure from the user's own exit.
    HRESULT endingFailure = S_OK;

private:
    // The window and the Direct3D object still exist. A fatal report closes the
    // window and shuts everything down; a caller that finds this false after a
    // failure knows the failure has been reported and must not report it again.
    bool StillRunning() const;
    // The message loop is to draw on its next idle turn.
    bool FrameOwed() const { return active && ready && (!windowed || redrawWanted); }
    // Records a failure that ends the program, if it is the first.
    void NoteEndingFailure(HRESULT code);
    // A frame failed: the window is closed without a message.
    void CloseAfterFailedFrame(HRESULT code);
    void ComposeDeviceStats();
    void RefreshBackBufferDesc();
    void FillPresentParams();
    HRESULT ReleaseDeviceForRecreation();
    void ShowWindowAtWindowedPlace();
    LRESULT ExitSizeMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// ---- process-wide values ------------------------------------------------------------------
extern GraphicsApp* currentApp;  // the application object; set first by its constructor
extern int32_t pauseCount;       // nesting count of Pause
extern float statsLastTime;      // absolute time (seconds) of the last modeStats rewrite

// The window procedure of the window class: hands every message to currentApp.
LRESULT WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The exit status of a run that a failure ended; a normal exit is 0.
constexpr int ExitCodeFailure = 1;

// The program's entry point: Create on currentApp, then Run. Returns the exit code
// of the run: ExitCodeFailure when a failure ended it, at start-up or later.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// The style of the window while fullscreen.
constexpr DWORD FullscreenWindowStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;
// The style of the window while windowed, before it is read back from the window.
constexpr DWORD WindowedWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
