// The sample positions of the reference device, in 1/16 pixel from the pixel centre
// (+x right, +y down). Without multisampling there is one sample at the centre; the
// 2, 4, 8 and 16 sample patterns are the standard ones, in their standard order,
// which is also the order of a pixel's samples in the render target and the bit
// order of D3DRS_MULTISAMPLEMASK.
#pragma once

#include <cstdint>
#include <span>

namespace platform::d3d8::ref {

struct SampleOffset {
    int32_t x;  // 1/16 pixel
    int32_t y;
};

// The pattern for `samples` samples (1, 2, 4, 8 or 16); an empty span for other counts.
std::span<const SampleOffset> SamplePattern(uint32_t samples);

}  // namespace platform::d3d8::ref
