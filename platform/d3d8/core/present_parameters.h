// Checking present parameters and filling in what they leave open, for device
// creation and Reset: a windowed back buffer of size 0 takes the window's client
// size, and a back-buffer count of 0 means 1.
#pragma once

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// D3D_OK after completing `params`; otherwise the failure, with the check that
// refused in `reason`. Formats and sample counts are the backend's answers.
HRESULT CompleteParameters(Backend& backend, WindowServices& services, HWND focusWindow,
                           D3DPRESENT_PARAMETERS* params, Refusal* reason);

// The render target that completed parameters ask for.
TargetDesc TargetFor(const D3DPRESENT_PARAMETERS& params);

// The window a device with `params` presents into and, fullscreen, covers the
// monitor with: the device window, else the focus window.
HWND DeviceWindowOf(const D3DPRESENT_PARAMETERS& params, HWND focusWindow);
// The display mode a fullscreen device with `params` shows: its back buffer's size
// and format at its refresh rate (0: the default).
D3DDISPLAYMODE FullscreenModeOf(const D3DPRESENT_PARAMETERS& params);

}  // namespace platform::d3d8
