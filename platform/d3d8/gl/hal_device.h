// Entry points of the hardware device: the device core over the system's OpenGL
// driver (gl_backend.h). The Direct3D object offers the hardware device through these
// while Driver() (driver.h) finds the driver usable, and not at all otherwise.
#pragma once

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gl {

// True while the driver is usable (and not switched off).
bool Usable();

// The capabilities the hardware device reports: what the driver gives (texture size),
// hardware transform and lighting, renders windowed. Requires Usable().
void GetCaps(UINT adapter, D3DCAPS8* caps);
// The formats and sample counts the driver renders exactly; false while not Usable().
bool IsBackBufferFormat(D3DFORMAT format);
bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type);
bool IsTextureFormat(D3DFORMAT format);

// Creates a hardware device with `services` (DefaultWindowServices() for the
// platform's windows). D3DERR_NOTAVAILABLE when the driver is not usable or no
// context comes up; otherwise as any device of the core.
HRESULT CreateDevice(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** device,
                     Refusal* refusal = nullptr);

// True when `device` is a device of the core over the OpenGL driver.
bool IsHardwareDevice(IDirect3DDevice8* device);

// Makes the device's context behave as one the driver has lost (for tests of the
// lost-device path); false when `device` is not a hardware device.
bool LoseContext(IDirect3DDevice8* device);

// The number of GLSL programs the device has made (one per state combination drawn).
size_t ProgramCount(IDirect3DDevice8* device);
// The number of textures the device keeps a GL copy of.
size_t TextureCopyCount(IDirect3DDevice8* device);

}  // namespace platform::d3d8::gl
