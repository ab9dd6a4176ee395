// Rules about pixel formats shared by the Direct3D object, the stand-in and the
// device core.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// True when a back buffer of `backBuffer` may be shown on a display of `display`:
// the same format, or the same layout with alpha in place of the unused bits
// (X8R8G8B8 with A8R8G8B8, X1R5G5B5 with A1R5G5B5).
bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer);

// Bytes per texel or pixel of the formats devices store; 0 for any other format.
uint32_t BytesPerPixel(D3DFORMAT format);

// The little-endian 16-bit value at `p`, as 16-bit texels and pixels are stored.
inline uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

// Expands an n-bit channel value to 8 bits by bit replication, so 4-bit 0xF and 5-bit
// 0x1F both become 255. Every device widens narrow channels this way, so the same
// stored bits read back as the same 8-bit values on each.
inline uint8_t ExpandChannel(uint32_t value, uint32_t bits) {
    switch (bits) {
    case 1: return value ? 255 : 0;
    case 4: return uint8_t(value * 17);
    case 5: return uint8_t((value << 3) | (value >> 2));
    case 6: return uint8_t((value << 2) | (value >> 4));
    default: return uint8_t(value);
    }
}

// Decodes `width` texels of a texture format at `row` into R8G8B8A8 bytes at `out`
// (4 * width bytes) with the reference device's texel table (core/pixel_formats.h);
// alpha 255 for formats without alpha. The GPU devices store their
// texture copies so, and their drivers then sample the reference device's texel values.
void DecodeRow(D3DFORMAT format, const uint8_t* row, uint32_t width, uint8_t* out);

}  // namespace platform::d3d8
