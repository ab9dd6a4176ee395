#include "platform/d3d8/ref/sampler.h"

#include <cmath>

namespace platform::d3d8::ref {
namespace {

// Texel index i, or -1 for the border, along an axis of `size` texels.
int64_t Address(int64_t i, int64_t size, D3DTEXTUREADDRESS mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: {
        const int64_t period = 2 * size;
        int64_t m = i % period;
        if (m < 0) m += period;
        return m < size ? m : period - 1 - m;
    }
    case D3DTADDRESS_CLAMP: return i < 0 ? 0 : i >= size ? size - 1 : i;
    case D3DTADDRESS_BORDER: return i < 0 || i >= size ? -1 : i;
    default: {
        int64_t m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}

// Brings a texel coordinate into a range where converting to an integer is safe
// and every addressing mode still gives the same texel: huge values keep their
// position within a common period of wrap and mirror (2 * size divides 2^k * size),
// and clamp and border see them as far outside either way.
double Tame(double t, int64_t size) {
    if (!std::isfinite(t)) return 0;
    const double limit = double(size) * 4194304.0;  // size * 2^22
    if (t > limit || t < -limit) {
        const double period = 2.0 * double(size);
        double r = std::fmod(t, period);
        return t > 0 ? r + limit : r - limit;
    }
    return t;
}

Colour Fetch(const TextureView& tex, const SamplerState& state, int64_t i, int64_t j) {
    const int64_t x = Address(i, tex.width, state.addressU);
    const int64_t y = Address(j, tex.height, state.addressV);
    if (x < 0 || y < 0) return state.border;
    const uint32_t bpp = BytesPerPixel(tex.format);
    return DecodeTexel(tex.format, tex.bits + size_t(y) * tex.pitch + size_t(x) * bpp);
}

uint8_t Blend4(uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11, double fu, double fv) {
    const double top = c00 + (double(c10) - c00) * fu;
    const double bottom = c01 + (double(c11) - c01) * fu;
    const double value = top + (bottom - top) * fv;
    return uint8_t(std::floor(value + 0.5));
}

}  // namespace

Colour SampleTexture(const TextureView& tex, const SamplerState& state, D3DTEXTUREFILTERTYPE filter, double u,
                     double v) {
    if (!tex.bits || tex.width == 0 || tex.height == 0) return Colour{255, 255, 255, 255};
    const double tu = Tame(u * tex.width, tex.width);
    const double tv = Tame(v * tex.height, tex.height);
    if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) {
        return Fetch(tex, state, int64_t(std::floor(tu)), int64_t(std::floor(tv)));
    }
    const double su = tu - 0.5, sv = tv - 0.5;
    const double fu0 = std::floor(su), fv0 = std::floor(sv);
    const int64_t i = int64_t(fu0), j = int64_t(fv0);
    const double fu = su - fu0, fv = sv - fv0;
    const Colour c00 = Fetch(tex, state, i, j), c10 = Fetch(tex, state, i + 1, j);
    const Colour c01 = Fetch(tex, state, i, j + 1), c11 = Fetch(tex, state, i + 1, j + 1);
    return Colour{Blend4(c00.r, c10.r, c01.r, c11.r, fu, fv), Blend4(c00.g, c10.g, c01.g, c11.g, fu, fv),
                  Blend4(c00.b, c10.b, c01.b, c11.b, fu, fv), Blend4(c00.a, c10.a, c01.a, c11.a, fu, fv)};
}

}  // namespace platform::d3d8::ref
