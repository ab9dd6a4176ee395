/*
 * Forwards window calls to the platform's default services, which know monitors, while callers
 * here pass adapter ordinals. Calls that name only a window go straight through; those that name
 * an adapter first go through PlaceOf, and only its monitor is used. The object keeps no state of
 * its own.
 */
#include "platform/d3d8/adapter_window_services.h"

#include "platform/d3d8/adapters.h"

namespace platform::d3d8 {
namespace {

class MonitorServices final : public WindowServices {
public:
    bool IsMinimised(HWND window) override { return inner().IsMinimised(window); }
    bool HasFocus(HWND window) override { return inner().HasFocus(window); }
    bool SetFullscreen(HWND window, bool fullscreen, UINT adapter, const D3DDISPLAYMODE& mode) override {
        AdapterPlace place;
        // An ordinal PlaceOf rejects cannot enter fullscreen, but leaving is still forwarded, with
        // the ordinal unmapped, so a window can be released even when its adapter no longer
        // resolves.
        if (!PlaceOf(adapter, &place)) return !fullscreen && inner().SetFullscreen(window, false, adapter, mode);
        return inner().SetFullscreen(window, fullscreen, place.monitor, mode);
    }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        return inner().ClientSize(window, width, height);
    }
    void Present(HWND window, const display::Image& image) override { inner().Present(window, image); }
    void PresentTaking(HWND window, display::Image* image) override { inner().PresentTaking(window, image); }
    bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        AdapterPlace place;
        return PlaceOf(adapter, &place) && inner().DesktopMode(place.monitor, mode);
    }
    void WaitForRefresh(UINT adapter) override {
        AdapterPlace place;
        if (PlaceOf(adapter, &place)) inner().WaitForRefresh(place.monitor);
    }

private:
    static WindowServices& inner() { return DefaultWindowServices(); }
};

}  // namespace

WindowServices& AdapterWindowServices() {
    static MonitorServices services;
    return services;
}

}  // namespace platform::d3d8
