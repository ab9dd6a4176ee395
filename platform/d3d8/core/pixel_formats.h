// The pixel formats' arithmetic, one table for every device: decoding a texel to
// 8-bit channels (narrow channels expand exactly by bit replication, so 4-bit 0xF is
// 255 and 5-bit 0x1F is 255) and reducing 8-bit channels to a render target's
// precision, rounded to nearest or with the ordered 4x4 dither.
//
// The reference device stores and samples with these; a GPU device uploads texels
// decoded by DecodeTexel, rounds its clears with ReduceChannel and writes the
// dither thresholds of kBayer into its programs, so both read the same bits alike.
//
// Colours travel as a `Colour` of four 8-bit channels; D3DCOLOR values are 0xAARRGGBB.
// This file does no sampling or blending. Its conversions are inline, so that a
// caller that knows the format loses the choice among formats.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/formats.h"

namespace platform::d3d8 {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour&) const = default;
};

inline Colour FromD3DColor(D3DCOLOR c) {
    return Colour{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
}

inline D3DCOLOR ToD3DColor(Colour c) {
    return (D3DCOLOR(c.a) << 24) | (D3DCOLOR(c.r) << 16) | (D3DCOLOR(c.g) << 8) | D3DCOLOR(c.b);
}

namespace pixel_formats_detail {

inline uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace pixel_formats_detail

// The 4x4 ordered (Bayer) dither matrix, thresholds 0..15.
inline constexpr uint32_t kBayer[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// An 8-bit value reduced to `bits` bits: rounded to nearest, or with the dither
// threshold t (0..15) added as (t + 0.5) / 16 of one step before truncating. Both keep
// 0 and 255 exact.
inline uint32_t ReduceChannel(uint32_t v, uint32_t bits, bool dither, uint32_t threshold) {
    const uint32_t max = (1u << bits) - 1;
    if (bits >= 8) return v;
    if (!dither) return (v * max * 2 + 255) / 510;
    return (v * max * 32 + (2 * threshold + 1) * 255) / (255 * 32);
}


// Decodes the texel at `texel` (little-endian bytes of `format`). Formats without an
// alpha channel decode with alpha 255.
inline Colour DecodeTexel(D3DFORMAT format, const uint8_t* texel) {
    using namespace pixel_formats_detail;
    switch (format) {
    case D3DFMT_A8R8G8B8: return FromD3DColor(Read32(texel));
    case D3DFMT_X8R8G8B8: return FromD3DColor(Read32(texel) | 0xff000000u);
    case D3DFMT_R5G6B5: {
        const uint32_t v = Read16(texel);
        return Colour{ExpandChannel(v >> 11, 5), ExpandChannel((v >> 5) & 63, 6), ExpandChannel(v & 31, 5), 255};
    }
    case D3DFMT_X1R5G5B5: {
        const uint32_t v = Read16(texel);
        return Colour{ExpandChannel((v >> 10) & 31, 5), ExpandChannel((v >> 5) & 31, 5), ExpandChannel(v & 31, 5),
                      255};
    }
    case D3DFMT_A4R4G4B4: {
        const uint32_t v = Read16(texel);
        return Colour{ExpandChannel((v >> 8) & 15, 4), ExpandChannel((v >> 4) & 15, 4), ExpandChannel(v & 15, 4),
                      ExpandChannel(v >> 12, 4)};
    }
    default: return Colour{};
    }
}

// Reduces a colour to the precision of render-target `format` and returns it expanded
// again to 8 bits, which is how render targets store their samples. Formats without
// alpha store alpha 255. With `dither`, 16-bit formats add the ordered 4x4 threshold
// of pixel (x, y) before truncating; otherwise each channel rounds to nearest.
inline Colour QuantiseForTarget(D3DFORMAT format, Colour c, bool dither, uint32_t x, uint32_t y) {
    const uint32_t t = kBayer[y & 3][x & 3];
    switch (format) {
    case D3DFMT_A8R8G8B8: return c;
    case D3DFMT_X8R8G8B8: return Colour{c.r, c.g, c.b, 255};
    case D3DFMT_R5G6B5:
        return Colour{ExpandChannel(ReduceChannel(c.r, 5, dither, t), 5), ExpandChannel(ReduceChannel(c.g, 6, dither, t), 6),
                      ExpandChannel(ReduceChannel(c.b, 5, dither, t), 5), 255};
    case D3DFMT_X1R5G5B5:
        return Colour{ExpandChannel(ReduceChannel(c.r, 5, dither, t), 5), ExpandChannel(ReduceChannel(c.g, 5, dither, t), 5),
                      ExpandChannel(ReduceChannel(c.b, 5, dither, t), 5), 255};
    default: return c;
    }
}

// The raw value of a stored (already quantised) sample in `format`'s own bits.
uint32_t EncodeRaw(D3DFORMAT format, Colour c);

// The bits a render target of `format` keeps of red, green and blue (8, 6 or 5);
// 0 for formats that are no render target.
struct ChannelBits {
    uint32_t red = 0, green = 0, blue = 0;
    bool alpha = false;  // the target keeps alpha
};
ChannelBits TargetChannelBits(D3DFORMAT format);

}  // namespace platform::d3d8
