// The rasterizer: which samples of which pixels a set-up triangle covers.
//
// Pixel centres lie at integer screen coordinates: pixel (x, y) covers
// [x - 0.5, x + 0.5) x [y - 0.5, y + 0.5). Each pixel's samples sit at the standard
// offsets from its centre (one sample at the centre without multisampling). A sample
// is covered when every edge function, evaluated exactly in 64-bit integers at the
// sample's position in 1/256 pixel, passes the top-left rule.
//
// With D3DRS_MULTISAMPLEANTIALIAS off on a multisampled target, coverage is decided
// at the pixel centre alone and then holds for all samples; D3DRS_MULTISAMPLEMASK
// then removes samples from the mask. Only pixels inside the scissor rectangle (the
// viewport) are visited. Every pixel with at least one covered sample goes to the
// sink with its coverage mask (bit i for sample i) and the edge functions at its centre.
//
// Shading, blending and writing samples happen in the sink, not here.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3d8/ref/sample_positions.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {

struct RasterConfig {
    uint32_t samples = 1;          // samples per pixel of the target
    bool centreOnly = false;       // multisampled target with antialiasing off
    uint32_t sampleMask = 1;       // D3DRS_MULTISAMPLEMASK reduced to the target's samples
    int32_t left = 0, top = 0;     // scissor: pixels [left, right) x [top, bottom)
    int32_t right = 0, bottom = 0;

    bool operator==(const RasterConfig&) const = default;
};

class FragmentSink {
public:
    // Pixel (x, y) has covered samples `mask`; `centre` holds E_0..E_2 at its centre.
    virtual void Fragment(const SetupTriangle& triangle, int32_t x, int32_t y, const int64_t centre[3],
                          uint32_t mask) = 0;

protected:
    ~FragmentSink() = default;
};

// Visits every pixel of the scissor rectangle in which `triangle` covers a sample.
void RasterizeTriangle(const RasterConfig& config, const SetupTriangle& triangle, FragmentSink& sink);

}  // namespace platform::d3d8::ref
