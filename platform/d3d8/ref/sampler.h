// The texture sampler: one texel colour for a texture coordinate pair.
//
// Point sampling takes texel floor(u * W) (likewise v with H). Linear sampling takes
// texels floor(u * W - 0.5) and the next one in each direction and weighs them by the
// fractional part, rounding each channel to nearest. Addressing wraps, mirrors, clamps
// or returns the border colour per axis. The magnification filter applies where one
// texel covers at least a pixel, the minification filter elsewhere; anisotropic
// filtering is done as linear. Texel formats decode exactly (formats.h).
//
// Only level 0 is sampled: mipmap filters and level-of-detail bias are not applied.
// Coordinates that are NaN or infinite sample texel 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

// A read-only view of one texture level.
struct TextureView {
    const uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // bytes per row
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t texelBytes = 0;  // BytesPerPixel(format)
    // Where known (else null): a flag per row and per column, 1 when every texel of
    // that row (column) holds the same bits.
    const uint8_t* oneValueRows = nullptr;
    const uint8_t* oneValueColumns = nullptr;

    bool operator==(const TextureView&) const = default;
};

struct SamplerState {
    D3DTEXTUREFILTERTYPE magFilter = D3DTEXF_POINT;
    D3DTEXTUREFILTERTYPE minFilter = D3DTEXF_POINT;
    D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP;
    D3DTEXTUREADDRESS addressV = D3DTADDRESS_WRAP;
    Colour border;
};

namespace sampler_detail {

// Texel index i, or -1 for the border, along an axis of `size` texels. For a size
// (or a mirror period) that is a power of two the remainder is the low bits.
inline int64_t Address(int64_t i, int64_t size, D3DTEXTUREADDRESS mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: {
        const int64_t period = 2 * size;
        int64_t m;
        if ((period & (period - 1)) == 0) {
            m = i & (period - 1);
        } else {
            m = i % period;
            if (m < 0) m += period;
        }
        return m < size ? m : period - 1 - m;
    }
    case D3DTADDRESS_CLAMP: return i < 0 ? 0 : i >= size ? size - 1 : i;
    case D3DTADDRESS_BORDER: return i < 0 || i >= size ? -1 : i;
    default: {
        if ((size & (size - 1)) == 0) return i & (size - 1);
        int64_t m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}

// Brings a texel coordinate into a range where converting to an integer is safe
// and every addressing mode still gives the same texel: huge values keep their
// position within a common period of wrap and mirror (2 * size divides 2^k * size),
// and clamp and border see them as far outside either way.
inline double Tame(double t, int64_t size) {
    if (!std::isfinite(t)) return 0;
    const double limit = double(size) * 4194304.0;  // size * 2^22
    if (t > limit || t < -limit) {
        const double period = 2.0 * double(size);
        double r = std::fmod(t, period);
        return t > 0 ? r + limit : r - limit;
    }
    return t;
}

// The floor of a tamed coordinate (far inside the range of int64_t).
inline int64_t Floor(double t) {
    const int64_t r = int64_t(t);
    return double(r) > t ? r - 1 : r;
}

// The bytes of texel (i, j) after addressing; null for the border.
inline const uint8_t* TexelBytes(const TextureView& tex, const SamplerState& state, int64_t i, int64_t j) {
    const int64_t x = Address(i, tex.width, state.addressU);
    const int64_t y = Address(j, tex.height, state.addressV);
    if (x < 0 || y < 0) return nullptr;
    return tex.bits + size_t(y) * tex.pitch + size_t(x) * tex.texelBytes;
}

inline Colour Fetch(D3DFORMAT format, const TextureView& tex, const SamplerState& state, int64_t i, int64_t j) {
    const uint8_t* at = TexelBytes(tex, state, i, j);
    return at ? DecodeTexel(format, at) : state.border;
}

inline uint8_t Blend4(uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11, double fu, double fv) {
    const double top = c00 + (double(c10) - c00) * fu;
    const double bottom = c01 + (double(c11) - c01) * fu;
    const double value = top + (bottom - top) * fv;
    return uint8_t(Floor(value + 0.5));
}

}  // namespace sampler_detail

// Samples with `filter` (point or linear) a texture whose format is `format`, which
// a caller that knows it passes as a constant.
inline Colour SampleTextureAs(D3DFORMAT format, const TextureView& tex, const SamplerState& state,
                              D3DTEXTUREFILTERTYPE filter, double u, double v) {
    using namespace sampler_detail;
    if (!tex.bits || tex.width == 0 || tex.height == 0) return Colour{255, 255, 255, 255};
    const double tu = Tame(u * tex.width, tex.width);
    const double tv = Tame(v * tex.height, tex.height);
    if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) return Fetch(format, tex, state, Floor(tu), Floor(tv));
    const double su = tu - 0.5, sv = tv - 0.5;
    const int64_t i = Floor(su), j = Floor(sv);
    const double fu = su - double(i), fv = sv - double(j);
    const Colour c00 = Fetch(format, tex, state, i, j), c10 = Fetch(format, tex, state, i + 1, j);
    const Colour c01 = Fetch(format, tex, state, i, j + 1), c11 = Fetch(format, tex, state, i + 1, j + 1);
    return Colour{Blend4(c00.r, c10.r, c01.r, c11.r, fu, fv), Blend4(c00.g, c10.g, c01.g, c11.g, fu, fv),
                  Blend4(c00.b, c10.b, c01.b, c11.b, fu, fv), Blend4(c00.a, c10.a, c01.a, c11.a, fu, fv)};
}

// Samples with `filter` (point or linear).
inline Colour SampleTexture(const TextureView& tex, const SamplerState& state, D3DTEXTUREFILTERTYPE filter, double u,
                            double v) {
    return SampleTextureAs(tex.format, tex, state, filter, u, v);
}

// True when texel footprint `rho` (texels per pixel along the longer axis) magnifies.
inline bool Magnifies(double rho) { return rho <= 1.0; }

}  // namespace platform::d3d8::ref
