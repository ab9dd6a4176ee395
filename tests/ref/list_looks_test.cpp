// The first look at a triangle list's chunk: every kernel gives the scalar list, and
// the scalar list holds exactly the triangles that need clipping and those, not
// wholly past one screen edge, whose snapped box holds a kept sample position and,
// for boxes under a pixel of the sample lattice each way, which are neither flat
// nor culled and cover such a position by the rasterizer's edge equations (worked
// out here point by point over the 1/16 pixel lattice). Chunks of every length up
// to a few groups, under each sample pattern, mask and culling, with boxes tiny,
// wide, flat and empty, on both sides of 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/d3d8/ref/kernel_inputs.h"
#include "platform/d3d8/ref/list_looks.h"
#include "platform/d3d8/ref/sample_positions.h"
#include "platform/d3d8/ref/triangle_setup.h"
#include "tests/ref/kernel_levels.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

int64_t Floor16(int64_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); }

// Whether a position of a sample of `pattern` kept by `keep` lies in the box of
// (x, y) (1/256 pixel) and, with `t`, inside set-up triangle t.
bool HoldsSample(std::span<const SampleOffset> pattern, uint32_t keep, const int64_t* x, const int64_t* y,
                 const SetupTriangle* t) {
    const int64_t x0 = *std::min_element(x, x + 3), x1 = *std::max_element(x, x + 3);
    const int64_t y0 = *std::min_element(y, y + 3), y1 = *std::max_element(y, y + 3);
    for (size_t s = 0; s < pattern.size(); ++s) {
        if (!(keep >> s & 1)) continue;
        for (int64_t qy = -Floor16(-y0); qy <= Floor16(y1); ++qy) {
            for (int64_t qx = -Floor16(-x0); qx <= Floor16(x1); ++qx) {
                if (((qx - pattern[s].x) & 15) != 0 || ((qy - pattern[s].y) & 15) != 0) continue;
                bool in = true;
                for (int i = 0; t != nullptr && i < 3; ++i)
                    in = in && t->a[i] * 16 * qx + t->b[i] * 16 * qy + t->c[i] + t->bias[i] >= 0;
                if (in) return true;
            }
        }
    }
    return false;
}

using ListLooksKernel = KernelLevelTest;

// The scalar list holds the triangles that need a look; the level's kernel gives it.
TEST_P(ListLooksKernel, ListsTheTrianglesThatNeedALook) {
    const D3DCULL culls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    KernelInputs in(11);
    for (const RasterConfig& config : KernelInputs::Patterns()) {
        const SampleBoxTest box(config);
        const TilePattern tilePattern(config);
        static constexpr SampleOffset kCentre[] = {{0, 0}};
        const std::span<const SampleOffset> pattern =
            config.centreOnly ? std::span<const SampleOffset>(kCentre) : SamplePattern(config.samples);
        for (int round = 0; round < 300; ++round) {
            const D3DCULL cull = culls[in.Below(3)];
            const uint32_t count = in.Below(70);
            FrontEndVertices v;
            v.Reserve(3 * count);
            in.Triangles(count, &v);
            std::vector<uint32_t> want(count + 1), got(count + 1);
            want.resize(ListLooks(FrontEndLevel::Scalar, v, count, tilePattern, box, cull, want.data()));
            std::vector<uint32_t> expected;
            for (uint32_t t = 0, i = 0; t < count; ++t, i += 3) {
                const Outcode c0 = v.code[i], c1 = v.code[i + 1], c2 = v.code[i + 2];
                const bool clip = ((c0 | c1 | c2) & (kClipPlaneBits | kNotFiniteBit)) != 0;
                const int64_t x[3] = {v.snapX[i], v.snapX[i + 1], v.snapX[i + 2]};
                const int64_t y[3] = {v.snapY[i], v.snapY[i + 1], v.snapY[i + 2]};
                bool closer = (c0 & c1 & c2) == 0 && HoldsSample(pattern, box.keep(), x, y, nullptr);
                const int64_t spanX = Floor16(*std::max_element(x, x + 3)) + Floor16(-*std::min_element(x, x + 3));
                const int64_t spanY = Floor16(*std::max_element(y, y + 3)) + Floor16(-*std::min_element(y, y + 3));
                if (closer && spanX < 15 && spanY < 15) {
                    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
                    const bool culled = (cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0);
                    const int k = area > 0 ? 1 : 2, l = 3 - k;  // clockwise: 0, k, l
                    const SetupTriangle st = MakeSetupTriangle({x[0], x[k], x[l]}, {y[0], y[k], y[l]}, {}, nullptr,
                                                               area > 0 ? area : -area);
                    closer = area != 0 && !culled && HoldsSample(pattern, box.keep(), x, y, &st);
                }
                if (clip || closer) expected.push_back(t);
            }
            ASSERT_EQ(want, expected) << "samples " << config.samples << ", round " << round;
            got.assign(count + 1, 0);
            got.resize(ListLooks(GetParam(), v, count, tilePattern, box, cull, got.data()));
            ASSERT_EQ(got, want) << "samples " << config.samples << ", round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ListLooksKernel, testing::ValuesIn(kVectorLevels), LevelParamName);

}  // namespace
}  // namespace reftest
