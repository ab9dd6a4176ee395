// What a device needs of the window system: whether its focus window is minimised or
// has the focus (a fullscreen device is lost otherwise), making a window fullscreen
// (which also sets the display mode its adapter reports),
// a window's client size, presenting a picture into a window, the desktop mode of
// an adapter's monitor and waiting for its refresh. Every device presents through
// these, whatever its backend.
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
    // A device on `adapter` makes its window fullscreen in `mode` (its back buffer's
    // size and format), or ends that (`mode` is then the one it had). False when the
    // window cannot cover the adapter's monitor (there is no such window, or the
    // adapter has no monitor); the window is then left as it was. Ending fullscreen
    // always succeeds.
    virtual bool SetFullscreen(HWND window, bool fullscreen, UINT adapter, const D3DDISPLAYMODE& mode) = 0;
    // False when the window does not exist.
    virtual bool ClientSize(HWND window, uint32_t* width, uint32_t* height) = 0;
    virtual void Present(HWND window, const display::Image& image) = 0;
    // Present, free to take the image's pixels and leave *image holding others of
    // no particular size or content.
    virtual void PresentTaking(HWND window, display::Image* image) { Present(window, *image); }
    // False when the adapter has no monitor.
    virtual bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    // Blocks until the next refresh of the adapter's monitor: a fullscreen device
    // presents in step with the display.
    virtual void WaitForRefresh(UINT adapter) = 0;

protected:
    ~WindowServices() = default;
};

WindowServices& DefaultWindowServices();

// Our fullscreen stands in for a mode switch, and must look like one to every caller:
// while a device made fullscreen through DefaultWindowServices() holds an adapter and
// is active (its window exists, is not minimised and has the focus), the adapter's
// display mode is that device's mode. False when no such device holds `adapter`; its
// display mode is then the desktop mode of its monitor.
bool FullscreenDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);

}  // namespace platform::d3d8
