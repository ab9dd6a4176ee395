// GraphicsApp's construction, the base behaviours of its operation slots, Pause,
// the window procedure and the process-wide values.
#include "app/graphics_app.h"

#include "util/frame_timer.h"

GraphicsApp* currentApp = nullptr;
int32_t pauseCount = 0;
float statsLastTime = 0.0f;

// The title and client size are defaults that a derived constructor can replace, because Create
// reads them only later.
GraphicsApp::GraphicsApp() {
    currentApp = this;
    windowTitle = "D3D8 Application";
    clientWidth = 400;
    clientHeight = 300;
}

GraphicsApp::~GraphicsApp() {
    // Messages that still arrive for the window must not reach a dead object.
    if (currentApp == this) currentApp = nullptr;
}

// Each adapter remembers its own current device, and each device its own mode, so changing
// currentAdapter alone switches all three current records. The indices are not checked: the
// catalogue must already hold a device.
DeviceRecord& GraphicsApp::CurrentDeviceRecord() {
    AdapterRecord& adapter = CurrentAdapterRecord();
    return adapter.devices[adapter.currentDevice];
}

ModeRecord& GraphicsApp::CurrentModeRecord() {
    DeviceRecord& record = CurrentDeviceRecord();
    return record.modes[record.currentMode];
}

// The flag is a pointer to member, so one search serves any BOOL of DeviceRecord, such as
// canDoWindowed in ForceWindowed. On false, both outputs keep their old values.
bool GraphicsApp::FindFirstDevice(BOOL DeviceRecord::*flag, UINT* adapter, UINT* device) const {
    for (UINT a = 0; a < adapterCount; ++a) {
        for (UINT d = 0; d < adapters[a].deviceCount; ++d) {
            if (adapters[a].devices[d].*flag) {
                *adapter = a;
                *device = d;
                return true;
            }
        }
    }
    return false;
}

HRESULT GraphicsApp::ApplyWindowStyle() {
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(windowed ? windowStyle : FullscreenWindowStyle));
    return S_OK;
}

// Each base slot reports success, so the lifecycle's FAILED checks pass for slots that a scene
// leaves out.
HRESULT GraphicsApp::AcceptDevice(const D3DCAPS8*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT GraphicsApp::InitOnce() { return S_OK; }
HRESULT GraphicsApp::CreateDeviceResources() { return S_OK; }
HRESULT GraphicsApp::RestoreDeviceResources() { return S_OK; }
HRESULT GraphicsApp::UpdateFrame() { return S_OK; }
HRESULT GraphicsApp::DrawFrame() { return S_OK; }
HRESULT GraphicsApp::ReleaseVolatileResources() { return S_OK; }
HRESULT GraphicsApp::ReleaseDeviceResources() { return S_OK; }
HRESULT GraphicsApp::ShutdownOnce() { return S_OK; }

// Calls must balance. Two nested pauses take the count through 1, 2, 1, 0: the clock stops at the
// first 1 and restarts at 0, and the steps between leave it alone. Rendering is allowed only at
// exactly 0, where redrawWanted also requests a fresh windowed frame.
void GraphicsApp::Pause(BOOL pause) {
    pauseCount += pause ? 1 : -1;
    ready = redrawWanted = (pauseCount == 0);
    if (pause && pauseCount == 1) FrameTimer(ClockStop);
    if (pauseCount == 0) FrameTimer(ClockStart);
}

LRESULT WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Covers messages that arrive when no application object exists, before construction or after
    // destruction.
    if (currentApp == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return currentApp->HandleMessage(window, message, wParam, lParam);
}
