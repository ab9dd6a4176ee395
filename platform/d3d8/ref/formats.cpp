/*
 * Converts pixels between packed Direct3D formats and four 8-bit channels, and works out what a
 * render target can hold of a colour. DecodeTexel assembles a texel's bytes and widens its narrow
 * fields with ExpandChannel. Writing takes two steps: QuantiseForTarget brings a colour to the
 * target's levels, still as 8-bit channels, and EncodeRaw then packs it into the format's bits.
 */
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {
namespace {

// The 4x4 ordered (Bayer) dither matrix, thresholds 0..15.
constexpr uint32_t kBayer[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// Assembling from single bytes fixes little-endian order and puts no alignment demand on p.
uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// An 8-bit value reduced to `bits` bits: rounded to nearest, or with the dither
// threshold t (0..15) added as (t + 0.5) / 16 of one step before truncating. Both keep
// 0 and 255 exact.
uint32_t Reduce(uint32_t v, uint32_t bits, bool dither, uint32_t threshold) {
    const uint32_t max = (1u << bits) - 1;
    if (bits >= 8) return v;
    // For v = 128 at 5 bits the exact value is 15.56: rounding gives 8191 / 510 = 16, while
    // dithering gives 15 for thresholds 0 to 6 and 16 for 7 to 15.
    if (!dither) return (v * max * 2 + 255) / 510;
    return (v * max * 32 + (2 * threshold + 1) * 255) / (255 * 32);
}

}  // namespace

Colour FromD3DColor(D3DCOLOR c) {
    return Colour{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
}

D3DCOLOR ToD3DColor(Colour c) {
    return (D3DCOLOR(c.a) << 24) | (D3DCOLOR(c.r) << 16) | (D3DCOLOR(c.g) << 8) | D3DCOLOR(c.b);
}

// Repeats a field's high bits in the low bits it lacks, so the largest field becomes 255: 5-bit 31
// gives 248 | 7, and 16 gives 128 | 4 = 132. The value must already fit in `bits`, or stray bits
// leak into the result.
uint8_t ExpandChannel(uint32_t value, uint32_t bits) {
    switch (bits) {
    case 1: return value ? 255 : 0;
    case 4: return uint8_t(value * 17);
    case 5: return uint8_t((value << 3) | (value >> 2));
    case 6: return uint8_t((value << 2) | (value >> 4));
    default: return uint8_t(value);
    }
}

Colour DecodeTexel(D3DFORMAT format, const uint8_t* texel) {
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

Colour QuantiseForTarget(D3DFORMAT format, Colour c, bool dither, uint32_t x, uint32_t y) {
    // The pixel's position picks the threshold, so the pattern repeats every 4 pixels both ways.
    const uint32_t t = kBayer[y & 3][x & 3];
    switch (format) {
    case D3DFMT_A8R8G8B8: return c;
    case D3DFMT_X8R8G8B8: return Colour{c.r, c.g, c.b, 255};
    case D3DFMT_R5G6B5:
        return Colour{ExpandChannel(Reduce(c.r, 5, dither, t), 5), ExpandChannel(Reduce(c.g, 6, dither, t), 6),
                      ExpandChannel(Reduce(c.b, 5, dither, t), 5), 255};
    case D3DFMT_X1R5G5B5:
        return Colour{ExpandChannel(Reduce(c.r, 5, dither, t), 5), ExpandChannel(Reduce(c.g, 5, dither, t), 5),
                      ExpandChannel(Reduce(c.b, 5, dither, t), 5), 255};
    default: return c;
    }
}

uint32_t EncodeRaw(D3DFORMAT format, Colour c) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return ToD3DColor(c);
    case D3DFMT_X8R8G8B8: return ToD3DColor(c) & 0x00ffffffu;
    // Truncating loses nothing from a quantised colour, because expansion left the field in the
    // top bits: 132 >> 3 is 16 again.
    case D3DFMT_R5G6B5: return (uint32_t(c.r >> 3) << 11) | (uint32_t(c.g >> 2) << 5) | uint32_t(c.b >> 3);
    case D3DFMT_X1R5G5B5: return (uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | uint32_t(c.b >> 3);
    case D3DFMT_A4R4G4B4:
        return (uint32_t(c.a >> 4) << 12) | (uint32_t(c.r >> 4) << 8) | (uint32_t(c.g >> 4) << 4) | uint32_t(c.b >> 4);
    default: return 0;
    }
}

}  // namespace platform::d3d8::ref
