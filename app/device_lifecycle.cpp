// The device from creation through resets, window-mode switches and re-creation to
// its release, with the scene's resource operations in their fixed order around it.
#include "app/graphics_app.h"

#include "catalogue/device_dialog.h"

void GraphicsApp::FillPresentParams() {
    const AdapterRecord& adapter = CurrentAdapterRecord();
    const DeviceRecord& record = CurrentDeviceRecord();
    const ModeRecord& mode = CurrentModeRecord();
    if (windowed) {
        presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
        presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
        presentParams.BackBufferFormat = adapter.desktopMode.Format;
    } else {
        presentParams.BackBufferWidth = mode.width;
        presentParams.BackBufferHeight = mode.height;
        presentParams.BackBufferFormat = mode.format;
    }
    presentParams.MultiSampleType = record.multiSampleType;
    presentParams.hDeviceWindow = mainWindow;
    presentParams.Windowed = record.windowed;
}

void GraphicsApp::ShowWindowAtWindowedPlace() {
    SetWindowPos(mainWindow, HWND_NOTOPMOST, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                 windowRect.bottom - windowRect.top, SWP_SHOWWINDOW);
}

void GraphicsApp::RefreshBackBufferDesc() {
    IDirect3DSurface8* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer != nullptr) {
        backBuffer->GetDesc(&backBufferDesc);
        backBuffer->Release();
    }
}

HRESULT GraphicsApp::InitializeDevice() {
    const DeviceRecord& record = CurrentDeviceRecord();
    const ModeRecord& mode = CurrentModeRecord();

    ApplyWindowStyle();

    presentParams = D3DPRESENT_PARAMETERS{};
    FillPresentParams();
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.EnableAutoDepthStencil = FALSE;
    presentParams.AutoDepthStencilFormat = D3DFMT_UNKNOWN;

    HRESULT hr = direct3d->CreateDevice(CurrentAdapterRecord().ordinal, record.deviceType, focusWindow,
                                        mode.behaviorFlags, &presentParams, &device);
    if (SUCCEEDED(hr) && device == nullptr) hr = E_FAIL;  // no device despite the success code
    if (SUCCEEDED(hr)) {
        if (windowed) ShowWindowAtWindowedPlace();
        ComposeDeviceStats();
        RefreshBackBufferDesc();
        hr = CreateDeviceResources();
        if (SUCCEEDED(hr)) hr = RestoreDeviceResources();
        if (SUCCEEDED(hr)) {
            active = TRUE;
            modeStatsStale = TRUE;
            return S_OK;
        }
        ReleaseVolatileResources();
        ReleaseDeviceResources();
        device->Release();
        device = nullptr;
    }

    // A hardware device that cannot be made to work gives way to the reference
    // device of the first adapter.
    if (record.deviceType != D3DDEVTYPE_HAL) return hr;
    ReportError(hr, NoticeReferenceFallback);
    // The warning has no owner, so the window stays live while it is open; if it was
    // closed there, the shutdown has run and there is nothing left to retry with.
    if (!StillRunning()) return hr;
    currentAdapter = 0;
    AdapterRecord& first = adapters[0];
    for (UINT i = 0; i < first.deviceCount; ++i) {
        if (first.devices[i].deviceType == D3DDEVTYPE_REF) {
            first.currentDevice = i;
            windowed = first.devices[i].windowed;
            break;
        }
    }
    if (first.devices[first.currentDevice].deviceType == D3DDEVTYPE_REF) return InitializeDevice();
    return hr;
}

HRESULT GraphicsApp::ResetDevice() {
    if (device == nullptr) return D3DERR_INVALIDCALL;  // nothing to reset before the first device exists
    HRESULT hr = ReleaseVolatileResources();
    if (FAILED(hr)) return hr;
    hr = device->Reset(&presentParams);
    if (FAILED(hr)) return hr;
    RefreshBackBufferDesc();
    hr = RestoreDeviceResources();
    if (FAILED(hr)) return hr;
    modeStatsStale = TRUE;
    return S_OK;
}

HRESULT GraphicsApp::ToggleWindowMode() {
    DeviceRecord& record = CurrentDeviceRecord();
    if (!windowed && !record.canDoWindowed) return ForceWindowed();

    ready = FALSE;
    windowed = !windowed;
    record.windowed = windowed;
    ApplyWindowStyle();
    FillPresentParams();

    if (FAILED(ResetDevice())) {
        if (windowed) return ForceWindowed();
        return E_FAIL;
    }
    if (windowed) ShowWindowAtWindowedPlace();
    ready = TRUE;
    redrawWanted = TRUE;
    return S_OK;
}

// Releases the scene's resources and the device before it is created anew; a
// device that is still referenced elsewhere is a fatal error.
HRESULT GraphicsApp::ReleaseDeviceForRecreation() {
    ReleaseVolatileResources();
    ReleaseDeviceResources();
    ULONG references = 0;
    if (device != nullptr) references = device->Release();
    device = nullptr;
    if (references != 0) return ReportError(AppErrLeakedReferences, NoticeFatal);
    return S_OK;
}

HRESULT GraphicsApp::ForceWindowed() {
    if (!CurrentDeviceRecord().canDoWindowed) {
        UINT adapter = 0, device = 0;
        if (!FindFirstDevice(&DeviceRecord::canDoWindowed, &adapter, &device)) return E_FAIL;
        currentAdapter = adapter;
        adapters[adapter].currentDevice = device;
    }

    CurrentDeviceRecord().windowed = TRUE;
    windowed = TRUE;
    ready = FALSE;

    HRESULT hr = ReleaseDeviceForRecreation();
    if (FAILED(hr)) return hr;
    hr = InitializeDevice();
    // A window closed during the device's warning has ended the program already.
    if (FAILED(hr)) return StillRunning() ? ReportError(hr, NoticeFatal) : hr;

    ready = TRUE;
    redrawWanted = TRUE;
    return S_OK;
}

HRESULT GraphicsApp::SelectDeviceInteractively() {
    if (!windowed && FAILED(ToggleWindowMode())) {
        // A re-creation that failed on the way has reported its own failure.
        if (StillRunning()) ReportError(AppErrResetFailed, NoticeFatal);
        return E_FAIL;
    }

    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DialogSelectDevice),
                                           mainWindow, DeviceDialogProc, reinterpret_cast<LPARAM>(this));
    if (result != IDOK) return S_OK;
    // A window closed while the dialog was open has ended the program.
    if (!StillRunning()) return E_FAIL;

    windowed = CurrentDeviceRecord().windowed;
    HRESULT hr = ReleaseDeviceForRecreation();
    if (FAILED(hr)) return hr;
    hr = InitializeDevice();
    if (FAILED(hr)) return StillRunning() ? ReportError(hr, NoticeFatal) : hr;
    return S_OK;
}

bool GraphicsApp::StillRunning() const { return direct3d != nullptr && IsWindow(mainWindow); }

HRESULT GraphicsApp::ShutdownDevice() {
    active = FALSE;
    ready = FALSE;
    if (device != nullptr) {
        ReleaseVolatileResources();
        ReleaseDeviceResources();
        device->Release();
        device = nullptr;
    }
    // The Direct3D object goes too when a failed re-creation left no device.
    if (direct3d != nullptr) direct3d->Release();
    direct3d = nullptr;
    return ShutdownOnce();
}
