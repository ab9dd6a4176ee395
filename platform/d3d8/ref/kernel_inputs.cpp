/*
 * Generates pseudo-random vertex runs and triangle corners, and lists the sample patterns to try
 * them under. Each random choice comes from Below, which advances the one state_, so adding,
 * removing or reordering a draw changes what is generated after it. Vertices picks layout,
 * transform and viewport first, because the screen map and the final adjustment depend on them;
 * Triangles fills codes and snapped corners directly, without processing positions.
 */
#include "platform/d3d8/ref/kernel_inputs.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace platform::d3d8::ref {

// n must not be zero, as it is the divisor. A zero state would stay zero through the shifts, which
// is why the constructor replaces a zero seed with 1. From state 1 the steps give 8193, 8193 and
// 270369, so Below(12) returns 9.
uint32_t KernelInputs::Below(uint32_t n) {
    // xorshift32: a fixed sequence, not a library's.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % n;
}

double KernelInputs::Real(double lo, double hi) { return lo + (hi - lo) * (Below(1u << 24) / double(1u << 24)); }

float KernelInputs::Value() {
    switch (Below(12)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return Below(2) ? INFINITY : -INFINITY;
    case 2: return Below(2) ? 3e38f : -3e38f;
    case 3: return 0.0f;
    // Draws of 1001 and 1 give 1/256 + 0.5/256, half-way between steps 1 and 2.
    case 4: return float(int32_t(Below(2001)) - 1000) / 256.0f + (Below(2) ? 0.5f / 256 : 0);  // on and between steps
    case 5: return float(Below(2) ? 1048576.0 : -1048576.0) + float(int32_t(Below(5)) - 2);  // the guard band
    case 6: return float(std::ldexp(Real(-1, 1), -int(Below(140))));                          // tiny
    default: return float(Real(-600, 600));
    }
}

float KernelInputs::Rhw() {
    switch (Below(8)) {
    case 0: return 0.0f;
    case 1: return -float(Real(0, 2));
    case 2: return INFINITY;
    case 3: return float(std::ldexp(1.0, -int(Below(130))));
    case 4: return 1e30f;
    default: return float(Real(0.01, 4));
    }
}

Matrix KernelInputs::Transform() {
    Matrix m{};
    for (auto& row : m)
        for (double& v : row) v = Below(3) == 0 ? 0.0 : double(float(Real(-3, 3)));
    switch (Below(4)) {
    case 0: m[0][3] = m[1][3] = m[2][3] = 0, m[3][3] = 1; break;  // affine: w stays 1
    case 1: m[0][3] = m[1][3] = 0, m[2][3] = 1, m[3][3] = 0; break;  // perspective: w from z
    case 2:  // each axis scaled and moved on its own, with zeros of either sign
        // Clears the fourth column of the first three rows as well, so with the 1 set below, w is
        // 1 for finite positions; the translation in the last row stays.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                if (i != j) m[i][j] = Below(2) ? 0.0 : -0.0;
        m[3][3] = 1;
        break;
    default: break;
    }
    return m;
}

VertexRun KernelInputs::Vertices(uint32_t count) {
    VertexRun r;
    r.layout.preTransformed = Below(2) == 0;
    r.stride = r.layout.preTransformed ? 16 + 4 * Below(4) : 12 + 4 * Below(4);
    r.transform = Transform();
    const D3DVIEWPORT8 vp{Below(100), Below(100), 1 + Below(2000), 1 + Below(2000), float(Real(0, 0.5)),
                          float(Real(0.5, 1))};
    r.clip.map = ScreenMapFor(r.layout, vp);
    r.clip.left = int32_t(vp.X);
    r.clip.top = int32_t(vp.Y);
    r.clip.right = int32_t(vp.X + vp.Width);
    r.clip.bottom = int32_t(vp.Y + vp.Height);
    r.count = count;
    // The 16 spare bytes keep a load of four floats at the last vertex inside the buffer even when
    // the stride is 12.
    r.data.resize(size_t(count) * r.stride + 16);
    for (uint32_t i = 0; i < count; ++i) {
        const float f[4] = {Value(), Value(), Value(), r.layout.preTransformed ? Rhw() : 0.0f};
        std::memcpy(r.data.data() + size_t(i) * r.stride, f, r.layout.preTransformed ? 16 : 12);
    }
    if (!r.layout.preTransformed && count > 0 && Below(3) == 0) {
        // Moves the first vertex's screen x next to a tie of snapping, where the
        // rounding of every product and sum decides the snapped value.
        ProcessedVertex p;
        ProcessPosition(r.layout, r.transform, r.clip.map, r.data.data(), &p);
        // For a screen x of 10.3, floor(2636.8) + 0.5 is 2636.5, and the tie is 2636.5 / 256 =
        // 10.298828125. The distance to it is multiplied by w and divided by the map's scale to
        // bring it back to clip space, where the matrix's last row adds it to x.
        const double tie = (std::floor(p.screen[0] * 256) + 0.5) / 256;
        if (std::isfinite(tie) && p.clip[3] > 0)
            r.transform[3][0] += (tie - p.screen[0]) * p.clip[3] / r.clip.map.xScale;
    }
    return r;
}

void KernelInputs::Triangles(uint32_t count, FrontEndVertices* v) {
    static constexpr Outcode kCodes[] = {0, 0, 0, 0, 0x080, 0x100, 0x200, 0x400, 0x180, 0x08, 0x01, 0x02, kNotFiniteBit};
    for (uint32_t t = 0; t < count; ++t) {
        // Corners around a point, a few 1/256 apart or spread wide, or flat.
        const int32_t cx = int32_t(Below(4096)) - 2048, cy = int32_t(Below(4096)) - 2048;
        const uint32_t spread = Below(4) == 0 ? 600 : 40;
        for (uint32_t i = 3 * t; i < 3 * t + 3; ++i) {
            v->code[i] = kCodes[Below(std::size(kCodes))];
            v->snapX[i] = cx + int32_t(Below(spread));
            v->snapY[i] = cy + int32_t(Below(spread));
        }
        if (Below(8) == 0) v->snapX[3 * t + 2] = v->snapX[3 * t], v->snapY[3 * t + 2] = v->snapY[3 * t];
    }
}

std::span<const RasterConfig> KernelInputs::Patterns() {
    // Static storage keeps the returned span valid after the call.
    static constexpr RasterConfig kPatterns[] = {
        {1, false, 1},       {2, false, 3},       {4, false, 0xf},     {4, false, 0x5}, {8, false, 0xff},
        {16, false, 0xffff}, {16, false, 0x8001}, {16, true, 0xffff}, {4, false, 0},
    };
    return kPatterns;
}

}  // namespace platform::d3d8::ref
