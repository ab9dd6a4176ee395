// Creating a device of the core over a backend.
#pragma once

#include <memory>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Creates a device that draws with `backend` and uses `services`. `direct3d` is the
// object that creates it (may be null); the device holds a reference to it and
// returns it from GetDirect3D. Checks the vertex-processing flags and the present
// parameters (completing them in `*params`), then makes the backend's render target
// and, for a fullscreen device, makes its window cover the adapter's monitor.
// On failure `*device` is null, the backend is destroyed and, when `refusal` is
// given, it names the check that refused.
HRESULT CreateDeviceWithBackend(std::unique_ptr<Backend> backend, IDirect3D8* direct3d, UINT adapter,
                                HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                WindowServices& services, IDirect3DDevice8** device, Refusal* refusal = nullptr);

}  // namespace platform::d3d8
