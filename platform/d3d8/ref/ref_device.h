// Entry points of the reference device: our own exact, deterministic software
// rasterizer. The Direct3D object creates reference devices through these calls.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::ref {

// The capabilities the reference device reports for an adapter: no hardware
// transform and lighting, renders windowed, MaxTextureWidth and Height 4096.
void GetCaps(UINT adapter, D3DCAPS8* caps);

// True when the reference device can use `format` as a back buffer (and display) format.
bool IsBackBufferFormat(D3DFORMAT format);
// True when the reference device can create textures of `format`.
bool IsTextureFormat(D3DFORMAT format);
// True for the sample counts the reference device offers: 0, 2, 4, 8 and 16.
bool IsMultiSampleType(D3DMULTISAMPLE_TYPE type);

// Creates a reference device. `direct3d` is the object that creates it; the device
// holds a reference to it and returns it from GetDirect3D. Fails with
// D3DERR_INVALIDCALL for bad parameters (null pointers, unsupported formats or
// sample counts, a zero-sized windowed client area with no back-buffer size).
HRESULT CreateDevice(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);

}  // namespace platform::d3d8::ref
