// The window services of the platform layer.
#include "platform/d3d8/core/window_services.h"

#include <algorithm>
#include <vector>

#include "platform/win/native.h"
#include "platform/win/user.h"

namespace platform::d3d8 {
namespace {

// An adapter held by a fullscreen window, in the mode of its device.
struct ModeHold {
    UINT adapter;
    HWND window;
    D3DDISPLAYMODE mode;
};

// The holds, latest last; devices use them from the thread of the window layer.
std::vector<ModeHold>& Holds() {
    static std::vector<ModeHold> holds;
    return holds;
}

void LetGo(HWND window) {
    std::vector<ModeHold>& holds = Holds();
    holds.erase(std::remove_if(holds.begin(), holds.end(), [&](const ModeHold& h) { return h.window == window; }),
                holds.end());
}

bool Active(HWND window) { return ::IsWindow(window) && !::IsIconic(window) && platform::win::HasFocus(window); }

class PlatformWindowServices final : public WindowServices {
public:
    bool IsMinimised(HWND window) override { return window && ::IsIconic(window); }
    bool HasFocus(HWND window) override { return window && platform::win::HasFocus(window); }
    bool SetFullscreen(HWND window, bool fullscreen, UINT adapter, const D3DDISPLAYMODE& mode) override {
        if (!window) return !fullscreen;
        // One adapter per monitor, in the same order: the device's adapter is the monitor it covers.
        const bool done = platform::win::SetWindowFullscreen(window, fullscreen, mode.Width, mode.Height, adapter);
        if (!fullscreen) {
            LetGo(window);
            return true;
        }
        if (!done) return false;  // the window and its holds stay as they were
        LetGo(window);
        ModeHold hold{adapter, window, mode};
        // A device that asks for the default refresh rate gets the monitor's.
        D3DDISPLAYMODE desktop{};
        if (hold.mode.RefreshRate == 0 && DesktopMode(adapter, &desktop)) hold.mode.RefreshRate = desktop.RefreshRate;
        Holds().push_back(hold);
        return true;
    }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        RECT r{};
        if (!window || !::GetClientRect(window, &r)) return false;
        *width = uint32_t(r.right > r.left ? r.right - r.left : 0);
        *height = uint32_t(r.bottom > r.top ? r.bottom - r.top : 0);
        return true;
    }
    void Present(HWND window, const display::Image& image) override { display::Current().Present(window, image); }
    void PresentTaking(HWND window, display::Image* image) override {
        display::Current().PresentTaking(window, image);
    }
    void WaitForRefresh(UINT adapter) override { display::Current().WaitForRefresh(adapter); }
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

bool FullscreenDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    const std::vector<ModeHold>& holds = Holds();
    for (auto it = holds.rbegin(); it != holds.rend(); ++it) {
        if (it->adapter != adapter || !Active(it->window)) continue;
        *mode = it->mode;
        return true;
    }
    return false;
}

}  // namespace platform::d3d8
