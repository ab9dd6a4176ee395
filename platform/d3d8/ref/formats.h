// Pixel formats of the reference device: decoding a texel to 8-bit
// channels (narrow channels expand exactly by bit replication, so 4-bit 0xF is 255
// and 5-bit 0x1F is 255) and reducing 8-bit channels to a render target's precision,
// rounded or with an ordered 4x4 dither.
//
// Colours travel as a `Colour` of four 8-bit channels; D3DCOLOR values are 0xAARRGGBB.
// This file does no sampling or blending.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/formats.h"

namespace platform::d3d8::ref {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour&) const = default;
};

Colour FromD3DColor(D3DCOLOR c);
D3DCOLOR ToD3DColor(Colour c);

// Decodes the texel at `texel` (little-endian bytes of `format`). Formats without an
// alpha channel decode with alpha 255.
Colour DecodeTexel(D3DFORMAT format, const uint8_t* texel);

// Expands an n-bit channel value to 8 bits by bit replication.
uint8_t ExpandChannel(uint32_t value, uint32_t bits);

// Reduces a colour to the precision of render-target `format` and returns it expanded
// again to 8 bits, which is how render targets store their samples. Formats without
// alpha store alpha 255. With `dither`, 16-bit formats add the ordered 4x4 threshold
// of pixel (x, y) before truncating; otherwise each channel rounds to nearest.
Colour QuantiseForTarget(D3DFORMAT format, Colour c, bool dither, uint32_t x, uint32_t y);

// The raw value of a stored (already quantised) sample in `format`'s own bits.
uint32_t EncodeRaw(D3DFORMAT format, Colour c);

}  // namespace platform::d3d8::ref
