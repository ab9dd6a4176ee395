// The vector kernels of the front end against its scalar path, value by value:
// outcodes and snapped coordinates, for positions that hit every branch
// (kernel_inputs.h) under random transforms and viewports, and for every count
// below 80 so that the kernels' tails are covered.
#include <gtest/gtest.h>

#include "platform/d3d8/ref/front_end.h"
#include "platform/d3d8/ref/kernel_inputs.h"
#include "tests/ref/kernel_levels.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;
using FrontEndKernel = KernelLevelTest;

TEST_P(FrontEndKernel, GivesTheScalarValues) {
    KernelInputs in(7);
    for (int round = 0; round < 3000; ++round) {
        const VertexRun c = in.Vertices(in.Below(80));
        const FrontEndSetup setup{&c.layout, &c.transform, &c.clip};
        FrontEndVertices want, got;
        want.Reserve(c.count + 1);
        got.Reserve(c.count + 1);
        RunFrontEnd(FrontEndLevel::Scalar, setup, c.data.data(), c.stride, c.count, &want, 1);
        RunFrontEnd(GetParam(), setup, c.data.data(), c.stride, c.count, &got, 1);
        for (uint32_t i = 1; i <= c.count; ++i) {
            ASSERT_EQ(got.code[i], want.code[i]) << "vertex " << i << ", round " << round;
            ASSERT_EQ(got.snapX[i], want.snapX[i]) << "vertex " << i << ", round " << round;
            ASSERT_EQ(got.snapY[i], want.snapY[i]) << "vertex " << i << ", round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontEndKernel, testing::ValuesIn(kVectorLevels), LevelParamName);

}  // namespace
}  // namespace reftest
