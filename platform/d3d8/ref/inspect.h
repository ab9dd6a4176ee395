// Inspection of a reference device, for tests and tools: the resolved back buffer as
// a picture (what Present would show) and the raw samples of one pixel.
//
// Each call takes the device interface and fails with D3DERR_INVALIDCALL when it is
// not a reference device or the pixel lies outside the back buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace platform::d3d8::ref {

// True when `device` is a reference device.
bool IsReferenceDevice(IDirect3DDevice8* device);

// The resolved back buffer, 0x00RRGGBB pixels.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image);

struct PixelSamples {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // In the order of the standard sample positions; one entry without multisampling.
    std::vector<D3DCOLOR> colours;  // 0xAARRGGBB, narrow channels expanded; 0xFF alpha where the format has none
    std::vector<uint32_t> raw;      // the same samples in the format's own bits
};

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples);

}  // namespace platform::d3d8::ref
