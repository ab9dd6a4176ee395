// Doubles of what a device is given, for device tests: a minimal Direct3D object
// that counts its references, and window services whose focus and minimised state a
// test sets (and which record what was presented and which windows went fullscreen).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace tessary::testing {

// Release only lowers the count and deletes nothing at 0, so the object can live on a test's stack
// and `refs` can be read after the last Release. It reports one adapter without modes; the other
// queries answer D3DERR_NOTAVAILABLE and leave their outputs untouched.
class CountingDirect3D final : public IDirect3D8 {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_NOTAVAILABLE; }
    UINT GetAdapterModeCount(UINT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
        return D3DERR_NOTAVAILABLE;
    }

    // Starts with the test's own reference, which is why ReleaseTestDevice expects 1 at the end.
    ULONG refs = 1;
};

// One SetFullscreen call, with the size and format taken from its mode. Calls that leave
// fullscreen are stored as well, so check `fullscreen`.
struct FullscreenCall {
    HWND window;
    bool fullscreen;
    uint32_t width, height;
    UINT adapter;
    D3DFORMAT format;
};

class TestWindows final : public platform::d3d8::WindowServices {
public:
    bool IsMinimised(HWND) override { return minimised; }
    bool HasFocus(HWND) override { return focused; }
    // Adapter 0 has the one monitor: fullscreen on another adapter is refused.
    bool SetFullscreen(HWND window, bool fullscreen, UINT adapter, const D3DDISPLAYMODE& mode) override {
        fullscreenCalls.push_back({window, fullscreen, mode.Width, mode.Height, adapter, mode.Format});
        return !fullscreen || adapter == 0;
    }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        if (window != knownWindow) return false;
        *width = clientWidth;
        *height = clientHeight;
        return true;
    }
    void Present(HWND window, const platform::display::Image& image) override {
        presentedTo.push_back(window);
        lastImage = image;
    }
    // Counted, not waited for.
    void WaitForRefresh(UINT adapter) override { refreshWaits.push_back(adapter); }
    bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0) return false;
        *mode = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
        return true;
    }

    bool minimised = false;
    bool focused = true;
    HWND knownWindow = reinterpret_cast<HWND>(0x10);
    uint32_t clientWidth = 320, clientHeight = 200;
    std::vector<FullscreenCall> fullscreenCalls;
    std::vector<HWND> presentedTo;
    std::vector<UINT> refreshWaits;  // the adapter of each wait for a refresh
    platform::display::Image lastImage;
};

}  // namespace tessary::testing
