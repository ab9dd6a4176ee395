// Creating a reference device with chosen window services. The services themselves
// belong to every device (platform/d3d8/core/window_services.h); their names stay
// reachable here for the reference device's callers.
#pragma once

#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::ref {

using platform::d3d8::DefaultWindowServices;
using platform::d3d8::WindowServices;

// Creates a reference device that uses `services` (see CreateDevice in ref_device.h);
// on failure `refusal`, when given, names the check that refused.
HRESULT CreateDeviceWithServices(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, WindowServices& services,
                                 IDirect3DDevice8** device, Refusal* refusal = nullptr);

}  // namespace platform::d3d8::ref
