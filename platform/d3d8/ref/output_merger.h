// The output merger: writes a pixel's colour into each of its covered samples.
//
// With D3DRS_ALPHABLENDENABLE each sample is blended on its own: source times source
// factor combined with the stored sample times destination factor (factors ZERO, ONE,
// SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA, DESTCOLOR,
// INVDESTCOLOR and SRCALPHASAT; operations ADD, SUBTRACT, REVSUBTRACT, MIN, MAX).
// The sum of the two products is divided by 255 once, rounded to nearest and
// saturated, so ONE/ONE adds exactly. The result is reduced to the target's
// precision; 16-bit targets dither with the ordered 4x4 pattern of the pixel's
// position when D3DRS_DITHERENABLE is on. D3DRS_COLORWRITEENABLE keeps the stored
// bits of masked channels exactly.
//
// Targets without alpha read destination alpha as 255. Fog is not applied.
#pragma once

#include <algorithm>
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

namespace merge_detail {

// Factor for one channel: `s` and `d` are that channel of source and destination.
inline uint32_t Factor(D3DBLEND f, uint32_t s, uint32_t d, uint32_t sa, uint32_t da, bool alphaChannel) {
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 255 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return 255 - d;
    case D3DBLEND_SRCALPHASAT: return alphaChannel ? 255 : std::min(sa, 255 - da);
    default: return 0;
    }
}

inline uint8_t BlendChannel(const MergeState& st, uint32_t s, uint32_t d, uint32_t sa, uint32_t da,
                            bool alphaChannel) {
    if (st.operation == 4) return uint8_t(std::min(s, d));
    if (st.operation == 5) return uint8_t(std::max(s, d));
    const int64_t fs = Factor(st.source, s, d, sa, da, alphaChannel);
    const int64_t fd = Factor(st.destination, s, d, sa, da, alphaChannel);
    int64_t sum;
    if (st.operation == 2) {
        sum = s * fs - d * fd;
    } else if (st.operation == 3) {
        sum = d * fd - s * fs;
    } else {
        sum = s * fs + d * fd;
    }
    if (sum <= 0) return 0;
    return uint8_t(std::min<int64_t>(255, (2 * sum + 255) / 510));
}

}  // namespace merge_detail

// The stored value of a sample after `source` is merged into `stored` at pixel (x, y).
// Inline, so that a caller whose state is a constant loses every choice it makes.
inline Colour MergeSample(const MergeState& st, Colour src, Colour dst, uint32_t x, uint32_t y) {
    Colour c = src;
    if (st.blend) {
        c.r = merge_detail::BlendChannel(st, src.r, dst.r, src.a, dst.a, false);
        c.g = merge_detail::BlendChannel(st, src.g, dst.g, src.a, dst.a, false);
        c.b = merge_detail::BlendChannel(st, src.b, dst.b, src.a, dst.a, false);
        c.a = merge_detail::BlendChannel(st, src.a, dst.a, src.a, dst.a, true);
    }
    c = QuantiseForTarget(st.format, c, st.dither, x, y);
    // Masked channels take the stored sample after the reduction: it is already at
    // the target's precision, and reducing it again with a dither threshold would
    // move it by a step.
    if (st.writeMask != 0xf) {
        if (!(st.writeMask & 1)) c.r = dst.r;
        if (!(st.writeMask & 2)) c.g = dst.g;
        if (!(st.writeMask & 4)) c.b = dst.b;
        if (!(st.writeMask & 8)) c.a = dst.a;
    }
    return c;
}

}  // namespace platform::d3d8::ref
