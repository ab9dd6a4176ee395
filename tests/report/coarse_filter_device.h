// A stand-in device for the report: a real reference device seen through a wrapper
// whose linear filtering between the two texels of a 2 x 1 texture weighs them with
// a weight of `bits` bits, truncated, as a driver with that precision would. It
// draws such a draw as point sampling of a texture of 2^bits texels, each holding the
// blend of the two texels at one step of the weight, with the coordinates moved so
// that texel i covers the positions i/2^bits to (i + 1)/2^bits of the way from the
// first texel's centre to the second's. Only draws from the caller's memory
// (DrawPrimitiveUP, the report's only draw) of pre-transformed, coloured vertices
// with one texture coordinate pair are changed; the rest go through as they are.
#pragma once

#include <cstdint>

#include "platform/d3d8/factory.h"

namespace report_test {

platform::d3d8::Direct3DFactory CoarseFilterFactory(uint32_t bits);

}  // namespace report_test
