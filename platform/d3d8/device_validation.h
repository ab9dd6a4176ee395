// The checks CreateDevice makes before a device is built, shared by the Direct3D
// object and the stand-in. They ask the object itself (caps, modes, format and
// multisample checks), so each object's own answers decide.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// D3D_OK when a device of `type` on `adapter` may be created with these flags and
// parameters:
// - the object reports caps for the type (else its GetDeviceCaps failure);
// - exactly one of software, hardware and mixed vertex processing is asked for,
//   hardware and mixed only with D3DDEVCAPS_HWTRANSFORMANDLIGHT, a pure device only
//   with hardware vertex processing and D3DDEVCAPS_PUREDEVICE (else D3DERR_INVALIDCALL);
// - windowed: the device renders windowed (else D3DERR_NOTAVAILABLE) and the back
//   buffer passes CheckDeviceType on the desktop format (else D3DERR_INVALIDCALL);
// - fullscreen: the back buffer's size, format and refresh rate (0: any) are those of
//   a mode of the adapter that passes CheckDeviceType (else D3DERR_INVALIDCALL);
// - the multisample type passes CheckDeviceMultiSampleType (else D3DERR_INVALIDCALL).
HRESULT ValidateDeviceCreation(IDirect3D8& direct3d, UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags,
                               const D3DPRESENT_PARAMETERS& params);

// CheckDeviceFormat's answer for resources of the reference device: textures and
// surfaces in its texture formats, for sampling only (no render-target or depth
// usage), and vertex buffers.
HRESULT CheckReferenceResourceFormat(DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);

}  // namespace platform::d3d8
