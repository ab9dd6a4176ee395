// The back buffer's storage: width x height pixels of `samples` samples each (one
// when the buffer is not multisampled). Every sample is kept as 8-bit channels
// already reduced to the target format's precision (formats without alpha keep 255),
// so blending reads exactly what the format holds.
//
// Samples of a pixel are stored in the order of the standard sample positions.
// This file clears; it does not draw, blend or resolve.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

struct RenderTarget {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<Colour> data;  // (y * width + x) * samples + sample

    Colour* Pixel(uint32_t x, uint32_t y) { return &data[(size_t(y) * width + x) * samples]; }
    const Colour* Pixel(uint32_t x, uint32_t y) const { return &data[(size_t(y) * width + x) * samples]; }
};

// Allocates a target of the given size and format; samples 0 means one sample.
// Its contents start black (alpha 0 where the format has alpha).
void AllocateTarget(RenderTarget* target, uint32_t width, uint32_t height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample);

// Sets every sample of the pixels in [x0, x1) x [y0, y1) to `colour`, reduced to the
// target's precision by rounding (clears do not dither). The rectangle must lie inside.
void ClearRect(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour);

}  // namespace platform::d3d8::ref
