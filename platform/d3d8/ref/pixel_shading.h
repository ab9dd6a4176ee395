// The per-pixel and per-sample stages of a draw, as one call each: shading a pixel
// at its centre (interpolation, texture sampling, the texture stages and the alpha
// test) and merging the pixel's colour into its covered samples. Both paths of the
// pipeline call these, so that they compute every pixel the same way.
#pragma once

#include <cstdint>

#include "platform/d3d8/ref/pipeline.h"

namespace platform::d3d8::ref {

// An interpolated colour channel (0..255 as a double) rounded to 8 bits.
uint8_t RoundChannel(double v);

// The colour of `t` at the pixel whose edge values at the centre are `centre`;
// false when the alpha test discards the pixel.
bool ShadePixel(const DrawSetup& setup, const SetupTriangle& t, const int64_t centre[3], Colour* colour);

// Merges `colour` into the samples of pixel (x, y) whose bits are set in `mask`.
inline void MergeSamples(const MergeState& merge, Colour colour, Colour* samples, uint32_t count, uint32_t mask,
                         uint32_t x, uint32_t y) {
    for (uint32_t i = 0; i < count; ++i)
        if (mask & (1u << i)) samples[i] = MergeSample(merge, colour, samples[i], x, y);
}

}  // namespace platform::d3d8::ref
