/*
 * Measures how a pair of interpolated attributes changes per pixel, by evaluating it on both sides
 * of a centre and subtracting.
 */
#include "platform/d3d8/ref/interpolation.h"

namespace platform::d3d8::ref {

Derivatives DerivativesAt(const SetupTriangle& t, const int64_t centre[3], uint32_t index) {
    // Central differences of the exact rational function over one pixel.
    constexpr double kPixel = 256.0;
    // Edge values are linear, so an offset adds a * dx + b * dy. Offsets of -128 and 128 lie one
    // pixel apart, so the differences need no division.
    auto at = [&](double dx, double dy, double* u, double* v) {
        double e[3];
        for (int i = 0; i < 3; ++i) e[i] = double(centre[i]) + double(t.a[i]) * dx + double(t.b[i]) * dy;
        const PixelWeights pw = WeightsFrom(t, e);
        *u = Interpolate(t, pw, index);
        *v = Interpolate(t, pw, index + 1);
    };
    double u0, v0, u1, v1, u2, v2, u3, v3;
    at(-kPixel / 2, 0, &u0, &v0);
    at(kPixel / 2, 0, &u1, &v1);
    at(0, -kPixel / 2, &u2, &v2);
    at(0, kPixel / 2, &u3, &v3);
    return Derivatives{u1 - u0, v1 - v0, u3 - u2, v3 - v2};
}

}  // namespace platform::d3d8::ref
