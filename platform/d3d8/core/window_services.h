// What a device needs of the window system: whether its focus window is minimised or
// has the focus (a fullscreen device is lost otherwise), making a window fullscreen,
// a window's client size, presenting a picture into a window and the desktop mode of
// an adapter's monitor. Every device presents through these, whatever its backend.
//
// DefaultWindowServices() answers through platform/win and platform/display. A device
// created with other services (tests that drive focus and minimising themselves, for
// example) uses those instead; they must outlive the device.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace platform::d3d8 {

class WindowServices {
public:
    virtual bool IsMinimised(HWND window) = 0;
    virtual bool HasFocus(HWND window) = 0;
    virtual void SetFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height) = 0;
    // False when the window does not exist.
    virtual bool ClientSize(HWND window, uint32_t* width, uint32_t* height) = 0;
    virtual void Present(HWND window, const display::Image& image) = 0;
    // False when the adapter has no monitor.
    virtual bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;

protected:
    ~WindowServices() = default;
};

WindowServices& DefaultWindowServices();

}  // namespace platform::d3d8
