// Attribute interpolation at a pixel centre, once per pixel.
//
// The barycentric weights come from the exact integer edge functions at the centre
// (so they describe the snapped triangle), and each vertex's weight is scaled by its
// 1/w: the result is perspective-correct. Centres outside the triangle extrapolate
// the same planes. Flat shading takes the colours of the flat-shading vertex.
//
// It also gives the screen-space derivatives of a texture coordinate pair, which the
// sampler needs only to choose between the minification and magnification filter.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {

// Per-pixel weights of the three vertices; their sum is 1.
struct PixelWeights {
    std::array<double, 3> w{};
};

// Weights at edge values e (not necessarily a pixel centre) of a triangle whose
// vertices have 1/w `q` and whose doubled area is `area`.
inline PixelWeights WeightsOf(const std::array<double, 3>& q, double area, const double e[3]) {
    PixelWeights pw;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        pw.w[i] = e[i] * q[i];
        sum += pw.w[i];
    }
    if (sum > 0) {
        for (double& w : pw.w) w /= sum;
        return pw;
    }
    // Beyond the horizon of a perspective triangle there is no meaningful value;
    // the screen-linear weights keep the result finite.
    for (int i = 0; i < 3; ++i) pw.w[i] = e[i] / area;
    return pw;
}

inline PixelWeights WeightsFrom(const SetupTriangle& t, const double e[3]) {
    return WeightsOf({t.v[0]->screen[3], t.v[1]->screen[3], t.v[2]->screen[3]}, double(t.area2), e);
}

inline PixelWeights WeightsAt(const SetupTriangle& t, const int64_t centre[3]) {
    const double e[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
    return WeightsFrom(t, e);
}

// Interpolated attribute `index` of vertices whose attributes are `attr`.
inline double Interpolate(const std::array<const double*, 3>& attr, const PixelWeights& pw, uint32_t index) {
    return pw.w[0] * attr[0][index] + pw.w[1] * attr[1][index] + pw.w[2] * attr[2][index];
}

inline double Interpolate(const SetupTriangle& t, const PixelWeights& pw, uint32_t index) {
    return Interpolate({t.v[0]->attr, t.v[1]->attr, t.v[2]->attr}, pw, index);
}

// Derivatives of attribute pair (index, index + 1) per pixel step in x and in y, at the centre.
struct Derivatives {
    double dudx = 0, dvdx = 0, dudy = 0, dvdy = 0;
};
Derivatives DerivativesAt(const SetupTriangle& t, const int64_t centre[3], uint32_t index);

}  // namespace platform::d3d8::ref
