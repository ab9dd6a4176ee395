// The self-check that decides which kernel level draws: every level the processor
// offers passes it; a kernel that gets one value wrong fails it; and a level that
// fails is passed over for the next, down to the scalar path.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/ref/front_end_isa.h"
#include "platform/d3d8/ref/front_end_levels.h"
#include "tests/ref/kernel_levels.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

using KernelCheck = KernelLevelTest;

TEST_P(KernelCheck, PassesEveryLevelTheProcessorOffers) { EXPECT_TRUE(KernelsAgree(*KernelsOf(GetParam()))); }

INSTANTIATE_TEST_SUITE_P(Levels, KernelCheck, testing::ValuesIn(kVectorLevels), LevelParamName);

// SSE2 kernels with one fault each, in a lane past the first group, where the tails
// and whole groups meet.
uint32_t SnapOffByOne(const FrontEndConstants& c, const uint8_t* data, uint32_t stride, uint32_t count,
                      const FrontEndOutput& out) {
    const uint32_t done = FrontEndSse2(c, data, stride, count, out);
    if (done > 3) out.snapY[3] += 1;
    return done;
}
uint32_t OutcodeLost(const FrontEndConstants& c, const uint8_t* data, uint32_t stride, uint32_t count,
                     const FrontEndOutput& out) {
    const uint32_t done = FrontEndSse2(c, data, stride, count, out);
    if (done > 2) out.code[2] = 0;
    return done;
}
uint32_t LookDropped(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
    const uint32_t done = ListLooksSse2(in, look, looks);
    if (*looks > 1) --*looks;
    return done;
}
uint32_t LookAdded(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
    const uint32_t done = ListLooksSse2(in, look, looks);
    // Every triangle of the groups looked at, whether it needs a look or not.
    for (uint32_t t = 0; t < done; ++t) look[t] = t;
    *looks = done;
    return done;
}

TEST(KernelCheck, FailsAKernelWithOneWrongValue) {
    struct Fault {
        const char* what;
        FrontEndKernels kernels;
    };
    const Fault faults[] = {
        {"a snapped coordinate one step off", {&SnapOffByOne, &ListLooksSse2}},
        {"an outcode lost", {&OutcodeLost, &ListLooksSse2}},
        {"a triangle that needs a look left out", {&FrontEndSse2, &LookDropped}},
        {"triangles that need no look listed", {&FrontEndSse2, &LookAdded}},
    };
    ASSERT_TRUE(KernelsAgree(FrontEndKernels{&FrontEndSse2, &ListLooksSse2}));
    for (const Fault& f : faults) EXPECT_FALSE(KernelsAgree(f.kernels)) << f.what;
}

TEST(KernelCheck, ALevelThatFailsIsPassedOverForTheNext) {
    using L = FrontEndLevel;
    struct Case {
        std::vector<L> offered, agreeing;
        L chosen;
    };
    const Case cases[] = {
        {{L::Sse2, L::Avx2, L::Avx512}, {L::Sse2, L::Avx2, L::Avx512}, L::Avx512},
        {{L::Sse2, L::Avx2, L::Avx512}, {L::Sse2, L::Avx2}, L::Avx2},
        {{L::Sse2, L::Avx2, L::Avx512}, {L::Sse2}, L::Sse2},
        {{L::Sse2, L::Avx2, L::Avx512}, {L::Sse2, L::Avx512}, L::Avx512},
        {{L::Sse2, L::Avx2, L::Avx512}, {}, L::Scalar},
        {{L::Sse2, L::Avx2}, {L::Sse2, L::Avx2, L::Avx512}, L::Avx2},
        {{L::Sse2, L::Avx2}, {L::Sse2}, L::Sse2},
        {{L::Sse2}, {L::Sse2, L::Avx2, L::Avx512}, L::Sse2},
        {{L::Sse2}, {}, L::Scalar},
    };
    auto in = [](const std::vector<L>& levels, L level) {
        for (L l : levels)
            if (l == level) return true;
        return false;
    };
    for (const Case& c : cases) {
        std::vector<L> checked;
        const L chosen = ChooseFrontEndLevel([&](L level) { return in(c.offered, level); },
                                             [&](L level) {
                                                 checked.push_back(level);
                                                 return in(c.agreeing, level);
                                             });
        EXPECT_EQ(chosen, c.chosen) << "offered " << c.offered.size() << ", agreeing " << c.agreeing.size();
        // No kernel is run on a processor that does not offer its instructions.
        for (L level : checked) EXPECT_TRUE(in(c.offered, level)) << FrontEndLevelName(level);
    }
}

// The device's own choice is a level this processor offers, and one that passed.
TEST(KernelCheck, TheDevicesLevelIsOfferedAndPasses) {
    const FrontEndLevel level = BestFrontEndLevel();
    ASSERT_TRUE(ProcessorOffers(level));
    ASSERT_NE(level, FrontEndLevel::Scalar);
    EXPECT_TRUE(KernelsAgree(*KernelsOf(level)));
}

}  // namespace
}  // namespace reftest
