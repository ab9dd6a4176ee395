// The output merger: writes a pixel's colour into each of its covered samples.
//
// With D3DRS_ALPHABLENDENABLE each sample is blended on its own: source times source
// factor combined with the stored sample times destination factor (factors ZERO, ONE,
// SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA, DESTCOLOR,
// INVDESTCOLOR and SRCALPHASAT; operations ADD, SUBTRACT, REVSUBTRACT, MIN, MAX).
// The sum of the two products is divided by 255 once, rounded to nearest and
// saturated, so ONE/ONE adds exactly. D3DRS_COLORWRITEENABLE keeps masked channels.
// The result is reduced to the target's precision; 16-bit targets dither with the
// ordered 4x4 pattern of the pixel's position when D3DRS_DITHERENABLE is on.
//
// Targets without alpha read destination alpha as 255. Fog is not applied.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

struct MergeState {
    bool blend = false;
    D3DBLEND source = D3DBLEND_ONE;
    D3DBLEND destination = D3DBLEND_ZERO;
    DWORD operation = 1;  // 1 add, 2 subtract, 3 reverse subtract, 4 min, 5 max
    DWORD writeMask = 0xf;  // bit 0 red, 1 green, 2 blue, 3 alpha
    bool dither = false;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
};

// The stored value of a sample after `source` is merged into `stored` at pixel (x, y).
Colour MergeSample(const MergeState& state, Colour source, Colour stored, uint32_t x, uint32_t y);

}  // namespace platform::d3d8::ref
