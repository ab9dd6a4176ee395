// The system's OpenGL driver as the hardware device reads it: context, formats,
// sample counts and sample positions. Skipped where no driver is usable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/gl_backend.h"

namespace platform::d3d8::gl {
namespace {

// Checks what the OpenGL driver reports about itself and whether contexts and the backend behave
// accordingly. REQUIRE_DRIVER declares facts in the test that uses it and leaves that test as
// skipped when Driver() returns null, so it has to come before any use of facts. The tests then
// compare those facts with live contexts, with the sample positions of a backend target, or with
// fixed values for one known driver. The last test needs no driver, because it only checks that
// the driver can be switched off.
#define REQUIRE_DRIVER()                                                                         \
    const DriverFacts* facts = Driver();                                                         \
    if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason()

TEST(GlDriver, ContextComesUpWithoutAWindow) {
    REQUIRE_DRIVER();
    std::string error;
    std::unique_ptr<Context> context = Context::Create(&error);
    ASSERT_NE(context, nullptr) << error;
    EXPECT_TRUE(context->MakeCurrent());
    EXPECT_FALSE(context->Lost());
    EXPECT_FALSE(facts->renderer.empty());
    EXPECT_GE(facts->maxTextureSize, 1024u);
    EXPECT_GE(facts->maxTargetSize, 1024u);
}

TEST(GlDriver, TwoContextsTakeTurns) {
    REQUIRE_DRIVER();
    std::string error;
    auto first = Context::Create(&error);
    auto second = Context::Create(&error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->MakeCurrent());
    EXPECT_TRUE(second->MakeCurrent());
    // The second context is destroyed while it is current. The first must still be able to take
    // over afterwards.
    second.reset();
    EXPECT_TRUE(first->MakeCurrent());
}

TEST(GlDriver, EveryOfferedCountRendersExactlyAndHasPositions) {
    REQUIRE_DRIVER();
    ASSERT_NE(facts->Target(D3DFMT_X8R8G8B8), nullptr) << "32-bit back buffers must render";
    for (const FormatFacts& format : facts->targets) {
        // 0 stands for a target without multisampling and is offered for each format. 1 is
        // refused, so real sample counts start at 2.
        EXPECT_TRUE(facts->OffersSamples(format.format, 0));
        EXPECT_FALSE(facts->OffersSamples(format.format, 1));
        for (uint32_t samples : format.sampleCounts) {
            EXPECT_GE(samples, 2u);
            EXPECT_LE(samples, 16u);
            const auto found = facts->samplePositions.find(samples);
            // Fatal on purpose: the entry is dereferenced in the following lines.
            ASSERT_NE(found, facts->samplePositions.end()) << samples;
            ASSERT_EQ(found->second.size(), samples);
            for (const DriverSamplePosition& p : found->second) {
                // Positions are offsets from the pixel centre in pixels, so a pixel covers -0.5 up
                // to but not including 0.5 on both axes.
                EXPECT_GE(p.x, -0.5f);
                EXPECT_LT(p.x, 0.5f);
                EXPECT_GE(p.y, -0.5f);
                EXPECT_LT(p.y, 0.5f);
            }
        }
    }
}

// Mesa's software driver, which CI and this kind of machine use, offers 4 samples
// alone and puts them where the standard 4-sample pattern has them.
TEST(GlDriver, MesaSoftwareDriverHasTheStandardFourSamplePattern) {
    REQUIRE_DRIVER();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (facts->renderer.rfind("llvmpipe", 0) != 0) GTEST_SKIP() << "driver is " << facts->renderer;
    for (const FormatFacts& format : facts->targets)
        EXPECT_EQ(format.sampleCounts, std::vector<uint32_t>{4}) << format.format;
    const std::vector<DriverSamplePosition>& four = facts->samplePositions.at(4);
    // In sixteenths of a pixel: a stored x of -0.125 times 16 gives -2. These fractions are exact
    // in binary, so the floats can be compared for equality.
    const float expected[4][2] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four[size_t(i)].x * 16, expected[i][0]) << i;
        EXPECT_EQ(four[size_t(i)].y * 16, expected[i][1]) << i;
    }
}

TEST(GlDriver, BackendReportsTheDriversPositionsForItsTarget) {
    REQUIRE_DRIVER();
    std::string error;
    std::unique_ptr<GlBackend> backend = GlBackend::Create(&error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_EQ(backend->CreateTarget(TargetDesc{16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE}), D3D_OK);
    // A target without multisampling has a single sample, at the centre of the pixel.
    ASSERT_EQ(backend->TargetSamplePositions().size(), 1u);
    EXPECT_EQ(backend->TargetSamplePositions()[0].x, 0.0f);
    for (uint32_t samples : facts->Target(D3DFMT_X8R8G8B8)->sampleCounts) {
        // The D3DMULTISAMPLE_TYPE values equal their sample counts, so the count can be cast
        // directly. The same backend gets a new target on each pass, and the positions must follow
        // the latest one.
        ASSERT_EQ(backend->CreateTarget(TargetDesc{16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_TYPE(samples)}), D3D_OK);
        const std::vector<DriverSamplePosition> positions = backend->TargetSamplePositions();
        ASSERT_EQ(positions.size(), samples);
        EXPECT_EQ(positions[0].x, facts->samplePositions.at(samples)[0].x);
        EXPECT_EQ(positions[0].y, facts->samplePositions.at(samples)[0].y);
    }
}

TEST(GlDriver, SwitchedOffByScopeAndEnvironment) {
    {
        // Keeps the driver off until the closing brace; the check after the block shows that the
        // effect has ended.
        ScopedDriverOff off;
        EXPECT_TRUE(DriverSwitchedOff());
        EXPECT_EQ(Driver(), nullptr);
        EXPECT_NE(DriverUnavailableReason().find("switched off"), std::string::npos);
    }
    EXPECT_FALSE(DriverSwitchedOff());
    ::setenv("TESSARY_GL", "off", 1);
    // The change shows at once, so the variable is not read just once and remembered.
    EXPECT_TRUE(DriverSwitchedOff());
    EXPECT_EQ(Driver(), nullptr);
    ::setenv("TESSARY_GL", "on", 1);
    // The value counts, not the mere presence of the variable: "on" leaves the driver available.
    EXPECT_FALSE(DriverSwitchedOff());
    ::unsetenv("TESSARY_GL");
}

}  // namespace
}  // namespace platform::d3d8::gl
