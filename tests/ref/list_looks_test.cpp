// The first look at a triangle list's chunk: every kernel gives the scalar list, and
// the scalar list holds exactly the triangles that need clipping and those, not
// wholly past one screen edge, whose snapped box holds a kept sample position
// (worked out here sample by sample over the 1/16 pixel lattice). Chunks of every
// length up to a few groups, under each sample pattern and mask, with boxes tiny,
// wide and empty, on both sides of 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "platform/d3d8/ref/list_looks.h"
#include "platform/d3d8/ref/sample_positions.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

// Whether a sample of `pattern` kept by `keep` lies in [x0, x1] x [y0, y1] (1/256 pixel).
bool HoldsSample(std::span<const SampleOffset> pattern, uint32_t keep, int64_t x0, int64_t x1, int64_t y0,
                 int64_t y1) {
    auto floor16 = [](int64_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); };
    for (size_t s = 0; s < pattern.size(); ++s) {
        if (!(keep >> s & 1)) continue;
        bool inX = false, inY = false;
        for (int64_t q = -floor16(-x0); q <= floor16(x1) && !inX; ++q) inX = ((q - pattern[s].x) & 15) == 0;
        for (int64_t q = -floor16(-y0); q <= floor16(y1) && !inY; ++q) inY = ((q - pattern[s].y) & 15) == 0;
        if (inX && inY) return true;
    }
    return false;
}

TEST(ListLooks, EveryKernelListsTheTrianglesThatNeedALook) {
    struct Pattern {
        uint32_t samples;
        bool centreOnly;
        uint32_t mask;
    };
    const Pattern patterns[] = {{1, false, 1},  {2, false, 3},     {4, false, 0xf},     {4, false, 0x5},
                                {8, false, 0xff}, {16, false, 0xffff}, {16, false, 0x8001}, {16, true, 0xffff},
                                {4, false, 0}};
    const FrontEndLevel levels[] = {FrontEndLevel::Sse2, FrontEndLevel::Avx2, FrontEndLevel::Avx512};
    const Outcode codes[] = {0, 0, 0, 0, 0x080, 0x100, 0x200, 0x400, 0x180, 0x08, 0x01, 0x02, kNotFiniteBit};
    std::mt19937 rng(11);
    auto u = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); };
    for (const Pattern& p : patterns) {
        RasterConfig config;
        config.samples = p.samples;
        config.centreOnly = p.centreOnly;
        config.sampleMask = p.mask;
        const SampleBoxTest box(config);
        static constexpr SampleOffset kCentre[] = {{0, 0}};
        const std::span<const SampleOffset> pattern =
            p.centreOnly ? std::span<const SampleOffset>(kCentre) : SamplePattern(p.samples);
        for (int round = 0; round < 300; ++round) {
            const uint32_t count = u(70);
            FrontEndVertices v;
            v.Reserve(3 * count);
            for (uint32_t t = 0; t < count; ++t) {
                // Corners around a point, a few 1/256 apart or spread wide.
                const int32_t cx = int32_t(u(4096)) - 2048, cy = int32_t(u(4096)) - 2048;
                const uint32_t spread = u(4) == 0 ? 600 : 40;
                for (uint32_t i = 3 * t; i < 3 * t + 3; ++i) {
                    v.code[i] = codes[u(std::size(codes))];
                    v.snapX[i] = cx + int32_t(u(spread));
                    v.snapY[i] = cy + int32_t(u(spread));
                }
            }
            std::vector<uint32_t> want(count + 1), got(count + 1);
            want.resize(ListLooks(FrontEndLevel::Scalar, v, count, box, want.data()));
            std::vector<uint32_t> expected;
            for (uint32_t t = 0, i = 0; t < count; ++t, i += 3) {
                const Outcode c0 = v.code[i], c1 = v.code[i + 1], c2 = v.code[i + 2];
                const bool clip = ((c0 | c1 | c2) & (kClipPlaneBits | kNotFiniteBit)) != 0;
                const int32_t* x = &v.snapX[i];
                const int32_t* y = &v.snapY[i];
                const bool holds = HoldsSample(pattern, box.keep(), *std::min_element(x, x + 3),
                                               *std::max_element(x, x + 3), *std::min_element(y, y + 3),
                                               *std::max_element(y, y + 3));
                if (clip || ((c0 & c1 & c2) == 0 && holds)) expected.push_back(t);
            }
            ASSERT_EQ(want, expected) << "samples " << p.samples << ", round " << round;
            for (FrontEndLevel level : levels) {
                if (!ProcessorOffers(level)) continue;
                got.assign(count + 1, 0);
                got.resize(ListLooks(level, v, count, box, got.data()));
                ASSERT_EQ(got, want) << "level " << int(level) << ", samples " << p.samples << ", round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace reftest
