// The message loop and one frame.
#include <cstdio>

#include "app/graphics_app.h"
#include "util/frame_timer.h"

int GraphicsApp::Run() {
    HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(AcceleratorTable));
    MSG msg{};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    while (msg.message != WM_QUIT) {
        // The loop polls only while it owes a frame: always while fullscreen, and in
        // a window after a command, a move, a resume or a paint. Otherwise (a window
        // with nothing to redraw, a minimised one) it sleeps until the next message.
        if (!FrameOwed() && !WaitMessage()) {
            msg.wParam = 0;  // nothing can come any more (no window is left)
            break;
        }
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAcceleratorA(mainWindow, accelerators, &msg) == 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else if (FrameOwed()) {
            if (HRESULT hr = StepFrame(); FAILED(hr)) CloseAfterFailedFrame(hr);
            Sleep(1);
        }
    }
    if (accelerators != nullptr) DestroyAcceleratorTable(accelerators);
    return static_cast<int>(msg.wParam);
}

HRESULT GraphicsApp::StepFrame() {
    HRESULT hr = device->TestCooperativeLevel();
    if (FAILED(hr)) {
        if (hr == D3DERR_DEVICELOST) return S_OK;  // skipped until the device can be reset
        if (hr != D3DERR_DEVICENOTRESET) return hr;
        if (windowed) {
            // The desktop may have changed its format while the device was lost.
            AdapterRecord& adapter = CurrentAdapterRecord();
            D3DDISPLAYMODE desktop{};
            if (SUCCEEDED(direct3d->GetAdapterDisplayMode(adapter.ordinal, &desktop))) adapter.desktopMode = desktop;
            presentParams.BackBufferFormat = adapter.desktopMode.Format;
        }
        return ResetDevice();
    }

    const float elapsed = FrameTimer(ClockElapsed);
    if (elapsed == 0.0f) return S_OK;  // stopped clock: no frame, redrawWanted stays

    hr = UpdateFrame();
    if (FAILED(hr)) return hr;

    const float now = FrameTimer(ClockAbsolute);
    if (modeStatsStale || now - statsLastTime > 1.0f) {
        statsLastTime = now;
        D3DDISPLAYMODE mode{};
        // When the display mode cannot be read, the last text stays (and a stale one
        // is tried again on the next frame).
        if (SUCCEEDED(direct3d->GetAdapterDisplayMode(CurrentAdapterRecord().ordinal, &mode))) {
            const int bits = mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16;
            std::snprintf(modeStats, sizeof modeStats, "%dx%dx%dx%d", static_cast<int>(backBufferDesc.Width),
                          static_cast<int>(backBufferDesc.Height), bits,
                          static_cast<int>(presentParams.MultiSampleType));
            modeStatsStale = FALSE;
        }
    }

    hr = DrawFrame();
    if (FAILED(hr)) return hr;

    device->Present(nullptr, nullptr, nullptr, nullptr);
    redrawWanted = FALSE;
    return S_OK;
}
