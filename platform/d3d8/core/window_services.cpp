// The window services of the platform layer.
#include "platform/d3d8/core/window_services.h"

#include "platform/win/native.h"
#include "platform/win/user.h"

namespace platform::d3d8 {
namespace {

class PlatformWindowServices final : public WindowServices {
public:
    bool IsMinimised(HWND window) override { return window && ::IsIconic(window); }
    bool HasFocus(HWND window) override { return window && platform::win::HasFocus(window); }
    void SetFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height) override {
        if (window) platform::win::SetWindowFullscreen(window, fullscreen, width, height);
    }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        RECT r{};
        if (!window || !::GetClientRect(window, &r)) return false;
        *width = uint32_t(r.right > r.left ? r.right - r.left : 0);
        *height = uint32_t(r.bottom > r.top ? r.bottom - r.top : 0);
        return true;
    }
    void Present(HWND window, const display::Image& image) override { display::Current().Present(window, image); }
    bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        display::Display& d = display::Current();
        if (adapter >= d.MonitorCount()) return false;
        const display::DisplayMode m = d.GetMonitor(adapter).desktop;
        *mode = D3DDISPLAYMODE{m.width, m.height, m.refreshRate, D3DFORMAT(m.format)};
        return true;
    }
};

}  // namespace

WindowServices& DefaultWindowServices() {
    static PlatformWindowServices services;
    return services;
}

}  // namespace platform::d3d8
