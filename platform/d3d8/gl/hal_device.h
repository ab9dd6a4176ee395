// Entry points of the hardware device: the device core over one of the system's
// OpenGL drivers (gl_backend.h). The Direct3D object offers a hardware device on each
// of the DeviceCount() usable drivers (driver.h: one per EGL device), and none while
// there is none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gl {

struct DriverFacts;

// The number of usable drivers; 0 when none is usable or they are switched off.
uint32_t DeviceCount();

// The capabilities the hardware device on `facts` reports: what the driver gives
// (texture size), hardware transform and lighting, renders windowed.
void GetCaps(const DriverFacts& facts, UINT adapter, D3DCAPS8* caps);
// The same for driver `device`; nothing is written for a device past DeviceCount().
void GetCaps(uint32_t device, UINT adapter, D3DCAPS8* caps);
// The formats and sample counts driver `device` renders exactly; false for a device
// past DeviceCount().
bool IsBackBufferFormat(uint32_t device, D3DFORMAT format);
bool IsMultiSampleType(uint32_t device, D3DFORMAT format, D3DMULTISAMPLE_TYPE type);
// The texture formats the device stores (those of the reference device).
bool IsTextureFormat(D3DFORMAT format);

// Creates a hardware device on driver `device` with `services`
// (DefaultWindowServices() for the platform's windows). D3DERR_NOTAVAILABLE when
// there is no such driver or no context comes up; otherwise as any device of the core.
HRESULT CreateDevice(uint32_t device, IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** created,
                     Refusal* refusal = nullptr);

// A backend on driver `device` (for the device core's own tests), or null with the
// reason in `why`.
std::unique_ptr<Backend> CreateBackend(uint32_t device, std::string* why);

// True when `device` is a device of the core over an OpenGL driver.
bool IsHardwareDevice(IDirect3DDevice8* device);

// Makes the device's context behave as one the driver has lost (for tests of the
// lost-device path); false when `device` is not a hardware device.
bool LoseContext(IDirect3DDevice8* device);

// The number of GLSL programs the device has made (one per state combination drawn).
size_t ProgramCount(IDirect3DDevice8* device);
// The number of textures the device keeps a GL copy of.
size_t TextureCopyCount(IDirect3DDevice8* device);

}  // namespace platform::d3d8::gl
