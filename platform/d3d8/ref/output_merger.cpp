/*
 * Works out what one stored sample becomes when a shaded colour meets it. MergeSample blends each
 * channel through BlendChannel, which weights it by Factor, then puts back the channels the write
 * mask protects, and last reduces the result to the target's format. No state is kept here between
 * calls.
 */
#include "platform/d3d8/ref/output_merger.h"

#include <algorithm>

namespace platform::d3d8::ref {
namespace {

// Factor for one channel: `s` and `d` are that channel of source and destination.
uint32_t Factor(D3DBLEND f, uint32_t s, uint32_t d, uint32_t sa, uint32_t da, bool alphaChannel) {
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

uint8_t BlendChannel(const MergeState& st, uint32_t s, uint32_t d, uint32_t sa, uint32_t da, bool alphaChannel) {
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
    // Handled before the division: a difference of -510 would give (-1020 + 255) / 510 = -1, which
    // the cast would turn into 255 instead of 0.
    if (sum <= 0) return 0;
    // Doubling the sum lets 255 / 510 stand for the half that rounds to nearest: 200 at factor 128
    // plus 100 at factor 127 is 38300, and 76855 / 510 gives 150.
    return uint8_t(std::min<int64_t>(255, (2 * sum + 255) / 510));
}

}  // namespace

Colour MergeSample(const MergeState& st, Colour src, Colour dst, uint32_t x, uint32_t y) {
    Colour c = src;
    if (st.blend) {
        c.r = BlendChannel(st, src.r, dst.r, src.a, dst.a, false);
        c.g = BlendChannel(st, src.g, dst.g, src.a, dst.a, false);
        c.b = BlendChannel(st, src.b, dst.b, src.a, dst.a, false);
        c.a = BlendChannel(st, src.a, dst.a, src.a, dst.a, true);
    }
    if (st.writeMask != 0xf) {
        if (!(st.writeMask & 1)) c.r = dst.r;
        if (!(st.writeMask & 2)) c.g = dst.g;
        if (!(st.writeMask & 4)) c.b = dst.b;
        if (!(st.writeMask & 8)) c.a = dst.a;
    }
    return QuantiseForTarget(st.format, c, st.dither, x, y);
}

}  // namespace platform::d3d8::ref
