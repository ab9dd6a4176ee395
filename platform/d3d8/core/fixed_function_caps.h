// The capabilities of the fixed-function subset the device core decodes
// (core/decoded_draw.h) and every backend draws: the texture stage operations and
// arguments, blend factors and operations, alpha-test functions, culling, shading,
// dither, filters and addressing, eight stages and coordinate sets. A backend adds
// what is its own: its device type, vertex processing, texture sizes, guard band.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Fills `caps` (cleared first) for `adapter` with the subset's capabilities, for a
// device that renders windowed, processes vertices in software and has no texture
// size limit (MaxTextureWidth and Height 0) and no guard band.
void FixedFunctionCaps(UINT adapter, D3DCAPS8* caps);

}  // namespace platform::d3d8
