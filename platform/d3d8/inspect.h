// Inspection of a device of the device core, whatever its backend, for tests and
// tools: why it last refused a call, the resolved back buffer (what Present would
// show) and the raw samples of one pixel.
//
// Each call takes the device interface. Devices that are not the core's (a
// recording wrapper, a stand-in) have no refusal (Refusal::None) and their reads
// fail with D3DERR_INVALIDCALL.
#pragma once

#include <cstdint>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace platform::d3d8 {

// The device's backend, or null when `device` is not a device of the core.
Backend* BackendOf(IDirect3DDevice8* device);

// The check that refused the device's most recent refused call, and that call's
// name ("SetViewport"); Refusal::None and "" while it has refused nothing.
Refusal LastRefusal(IDirect3DDevice8* device);
const char* LastRefusedCall(IDirect3DDevice8* device);

// The resolved back buffer, 0x00RRGGBB pixels.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image);

// The samples of pixel (x, y); D3DERR_INVALIDCALL outside the back buffer and
// D3DERR_NOTAVAILABLE when the backend cannot read samples.
HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples);

}  // namespace platform::d3d8
