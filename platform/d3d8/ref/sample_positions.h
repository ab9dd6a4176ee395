// The sample positions of the reference device: the standard patterns
// (platform/d3d8/sample_positions.h), in 1/16 pixel from the pixel centre (+x right,
// +y down). Without multisampling there is one sample at the centre. The order of a
// pattern is the order of a pixel's samples in the render target and the bit order
// of D3DRS_MULTISAMPLEMASK.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3d8/sample_positions.h"

namespace platform::d3d8::ref {

using platform::d3d8::SampleOffset;

// The pattern for `samples` samples (1, 2, 4, 8 or 16); an empty span for other counts.
inline std::span<const SampleOffset> SamplePattern(uint32_t samples) { return StandardSampleOffsets(samples); }

}  // namespace platform::d3d8::ref
