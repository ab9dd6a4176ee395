// The vector kernels of the front end against its scalar path, value by value:
// outcodes and snapped coordinates, for
// positions that hit every branch (NaN, infinities, huge values, 1/w of zero, below
// zero and tiny, vertices on the guard band and the near and far planes, screen
// positions on and half-way between snapping steps) under random transforms and
// viewports, and for every count so that the kernels' tails are covered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/d3d8/ref/front_end.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;
using platform::d3d8::VertexLayout;

class Inputs {
public:
    explicit Inputs(uint32_t seed) : rng_(seed) {}

    float Value() {
        switch (U(12)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return U(2) ? INFINITY : -INFINITY;
        case 2: return U(2) ? 3e38f : -3e38f;
        case 3: return 0.0f;
        case 4: return float(int32_t(U(2001)) - 1000) / 256.0f + (U(2) ? 0.5f / 256 : 0);  // on and between steps
        case 5: return float(U(2) ? 1048576.0 : -1048576.0) + float(int32_t(U(5)) - 2);  // the guard band
        case 6: return float(std::ldexp(Real(-1, 1), -int(U(140))));                        // tiny
        default: return float(Real(-600, 600));
        }
    }

    float Rhw() {
        switch (U(8)) {
        case 0: return 0.0f;
        case 1: return -float(Real(0, 2));
        case 2: return INFINITY;
        case 3: return float(std::ldexp(1.0, -int(U(130))));
        case 4: return 1e30f;
        default: return float(Real(0.01, 4));
        }
    }

    Matrix Transform() {
        Matrix m{};
        for (auto& row : m)
            for (double& v : row) v = U(3) == 0 ? 0.0 : double(float(Real(-3, 3)));
        switch (U(4)) {
        case 0: m[0][3] = m[1][3] = m[2][3] = 0, m[3][3] = 1; break;  // affine: w stays 1
        case 1: m[0][3] = m[1][3] = 0, m[2][3] = 1, m[3][3] = 0; break;  // perspective: w from z
        case 2:  // each axis scaled and moved on its own, with zeros of either sign
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j)
                    if (i != j) m[i][j] = U(2) ? 0.0 : -0.0;
            m[3][3] = 1;
            break;
        default: break;
        }
        return m;
    }

    uint32_t U(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

struct Case {
    VertexLayout layout;
    Matrix transform;
    ClipSetup clip;
    std::vector<uint8_t> data;
    uint32_t stride;
    uint32_t count;
};

Case MakeCase(Inputs& in) {
    Case c;
    c.layout.preTransformed = in.U(2) == 0;
    c.stride = c.layout.preTransformed ? 16 + 4 * in.U(4) : 12 + 4 * in.U(4);
    c.transform = in.Transform();
    D3DVIEWPORT8 vp{in.U(100), in.U(100), 1 + in.U(2000), 1 + in.U(2000), float(in.Real(0, 0.5)),
                    float(in.Real(0.5, 1))};
    c.clip.map = ScreenMapFor(c.layout, vp);
    c.clip.left = int32_t(vp.X);
    c.clip.top = int32_t(vp.Y);
    c.clip.right = int32_t(vp.X + vp.Width);
    c.clip.bottom = int32_t(vp.Y + vp.Height);
    c.count = in.U(80);
    c.data.resize(size_t(c.count) * c.stride + 16);
    for (uint32_t i = 0; i < c.count; ++i) {
        float f[4] = {in.Value(), in.Value(), in.Value(), c.layout.preTransformed ? in.Rhw() : 0.0f};
        std::memcpy(c.data.data() + size_t(i) * c.stride, f, c.layout.preTransformed ? 16 : 12);
    }
    if (!c.layout.preTransformed && c.count > 0 && in.U(3) == 0) {
        // Moves the first vertex's screen x next to a tie of snapping, where the
        // rounding of every product and sum decides the snapped value.
        ProcessedVertex p;
        ProcessPosition(c.layout, c.transform, c.clip.map, c.data.data(), &p);
        const double tie = (std::floor(p.screen[0] * 256) + 0.5) / 256;
        if (std::isfinite(tie) && p.clip[3] > 0)
            c.transform[3][0] += (tie - p.screen[0]) * p.clip[3] / c.clip.map.xScale;
    }
    return c;
}

TEST(FrontEnd, EveryKernelGivesTheScalarValues) {
    const FrontEndLevel levels[] = {FrontEndLevel::Sse2, FrontEndLevel::Avx2, FrontEndLevel::Avx512};
    Inputs in(7);
    for (int round = 0; round < 3000; ++round) {
        const Case c = MakeCase(in);
        const FrontEndSetup setup{&c.layout, &c.transform, &c.clip};
        FrontEndVertices want, got;
        want.Reserve(c.count + 1);
        got.Reserve(c.count + 1);
        RunFrontEnd(FrontEndLevel::Scalar, setup, c.data.data(), c.stride, c.count, &want, 1);
        for (FrontEndLevel level : levels) {
            if (!ProcessorOffers(level)) continue;
            RunFrontEnd(level, setup, c.data.data(), c.stride, c.count, &got, 1);
            for (uint32_t i = 1; i <= c.count; ++i) {
                ASSERT_EQ(got.code[i], want.code[i]) << "vertex " << i << ", round " << round << ", level " << int(level);
                ASSERT_EQ(got.snapX[i], want.snapX[i]) << "vertex " << i << ", round " << round;
                ASSERT_EQ(got.snapY[i], want.snapY[i]) << "vertex " << i << ", round " << round;
            }
        }
    }
}

// The kernels in use are those of the machine; the baseline is always there.
TEST(FrontEnd, TheBestLevelIsOneTheProcessorOffers) {
    EXPECT_TRUE(ProcessorOffers(FrontEndLevel::Sse2));
    EXPECT_TRUE(ProcessorOffers(BestFrontEndLevel()));
    EXPECT_NE(BestFrontEndLevel(), FrontEndLevel::Scalar);
}

}  // namespace
}  // namespace reftest
