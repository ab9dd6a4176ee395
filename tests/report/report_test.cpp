// The report of real devices and of stand-ins whose samples are where a test puts
// them: positions, conventions and the errors a user meets.
#include <gmock/gmock.h>

#include <iostream>

#include "platform/d3d8/factory.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/hal_device.h"
#include "tests/doubles/recording.h"
#include "tests/doubles/standin.h"
#include "run.h"
#include "tests/report/coarse_filter_device.h"
#include "tests/report/moved_sample.h"
#include "tests/report/snapping_device.h"
#include "tests/support/headless_session.h"

namespace report {
namespace {

using ::testing::HasSubstr;

// The standard positions in 1/16 pixel from the centre, +x right, +y down.
struct Sixteenths {
    int x, y;
};
// The outer index follows the ascending counts 1, 2, 4, 8 and 16, and the inner one is the sample
// index. Coordinates lie between -8 and 7, so -8 is on the pixel's left or top edge and the
// opposite edge, 8, belongs to the next pixel. For example {-2, -6} is (-0.125, -0.375).
const std::vector<std::vector<Sixteenths>> kStandard = {
    {{0, 0}},
    {{4, 4}, {-4, -4}},
    {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}},
    {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}},
    {{1, 1}, {-1, -3}, {-3, 2}, {4, -1}, {-5, -2}, {2, 5}, {5, 3}, {3, -5},
     {-2, 6}, {0, -7}, {-4, -6}, {-6, 4}, {-8, 0}, {7, -4}, {6, 7}, {-7, -8}},
};

// Sixteenths are exact in binary, so results can be compared with plain equality and no tolerance.
Point At(Sixteenths s) { return {s.x / 16.0, s.y / 16.0}; }

// An empty list asks for all the counts the device offers, which on the reference device are the
// five patterns of kStandard.
Options Ref(std::vector<uint32_t> samples = {}) {
    Options options;
    options.device = D3DDEVTYPE_REF;
    options.samples = std::move(samples);
    return options;
}

TEST(Report, TheReferenceDeviceSamplesWhereItSaysOnTheStandardPatterns) {
    tessary::testing::HeadlessSession session;
    DeviceReport r;
    std::string error;
    ASSERT_EQ(RunReport(Ref(), &r, &error), kExitOk) << error;

    EXPECT_EQ(r.device, "REF");
    ASSERT_EQ(r.patterns.size(), kStandard.size());
    for (size_t p = 0; p < kStandard.size(); ++p) {
        const PatternResult& pattern = r.patterns[p];
        SCOPED_TRACE(pattern.samples);
        EXPECT_EQ(pattern.samples, kStandard[p].size());
        EXPECT_TRUE(pattern.standard);
        ASSERT_EQ(pattern.positions.size(), kStandard[p].size());
        for (size_t i = 0; i < kStandard[p].size(); ++i) {
            const SampleResult& s = pattern.positions[i];
            EXPECT_EQ(s.index, i);
            EXPECT_EQ(s.measured, At(kStandard[p][i])) << "sample " << i;
            EXPECT_EQ(s.reported, At(kStandard[p][i])) << "sample " << i;
            EXPECT_TRUE(s.Agree());
            EXPECT_EQ(s.note, "");
        }
    }
    EXPECT_EQ(r.subpixelBits, 8u);
    EXPECT_FALSE(r.SubpixelAtLeast());
    EXPECT_EQ(r.rounding, Rounding::NearestEven);
    EXPECT_EQ(r.fillRule, (FillRule{true, true, false, false}));
    EXPECT_EQ(r.textureSample, (Point{0, 0}));
    // Its weights are exact: as fine as the report can tell, and every level of the
    // 8-bit back buffer between a black and a white texel.
    EXPECT_EQ(r.filterWeightBits, kMaxFilterWeightBits);
    EXPECT_TRUE(r.FilterAtLeast());
    EXPECT_EQ(r.filterLevels, 256u);
    EXPECT_TRUE(r.notes.empty());

    // What it says of itself is what was measured.
    const platform::d3d8::DeviceRules& said = r.reported;
    EXPECT_EQ(said.subpixelBits, r.subpixelBits);
    EXPECT_EQ(said.rounding, r.rounding);
    EXPECT_EQ(said.tieOwners, r.fillRule);
    ASSERT_TRUE(said.textureSample.has_value());
    EXPECT_EQ((Point{said.textureSample->x, said.textureSample->y}), r.textureSample);
    EXPECT_TRUE(said.filterExact);
    EXPECT_EQ(said.filterWeightBits, std::nullopt);
}

TEST(Report, NamedCountsAreMeasuredAloneInAscendingOrder) {
    tessary::testing::HeadlessSession session;
    DeviceReport r;
    std::string error;
    Options options;
    // The list 8, 0, 8 comes out as the patterns 1 and 8: zero means the same as one sample, the
    // repeated count is measured once, and the order given does not matter.
    ASSERT_TRUE(ParseOptions({"--device", "ref", "--samples", "8", "--samples", "0", "--samples", "8"}, &options,
                             &error));
    ASSERT_EQ(RunReport(options, &r, &error), kExitOk) << error;
    ASSERT_EQ(r.patterns.size(), 2u);
    EXPECT_EQ(r.patterns[0].samples, 1u);
    EXPECT_EQ(r.patterns[1].samples, 8u);
    // The conventions come from the device without multisampling whatever is named.
    EXPECT_EQ(r.subpixelBits, 8u);
}

struct MovedCase {
    const char* name;
    report_test::MovedSample moved;
};

class MovedSampleReport : public ::testing::TestWithParam<MovedCase> {};

// Runs the report over a wrapped reference device and expects just one sample to differ from the
// standard table. The counts 1, 4 and 8 are measured together, so the patterns that were not moved
// show that the change stays within its own pattern.
TEST_P(MovedSampleReport, IsMeasuredMovedByExactlyThatAmountAndCustom) {
    const report_test::MovedSample moved = GetParam().moved;
    tessary::testing::HeadlessSession session;
    // Declared after the session and therefore destroyed before it, so the replaced factory is
    // gone by the time the session ends.
    platform::d3d8::ScopedDirect3DFactory hook(report_test::MovedSampleFactory(moved));
    DeviceReport r;
    std::string error;
    ASSERT_EQ(RunReport(Ref({1, 4, 8}), &r, &error), kExitOk) << error;
    ASSERT_EQ(r.patterns.size(), 3u);

    for (const PatternResult& pattern : r.patterns) {
        SCOPED_TRACE(pattern.samples);
        // Turns a sample count into a row of kStandard. The last branch takes anything but 1 and 4
        // to be 8, so another count in the request above needs another branch here.
        const auto& standard = kStandard[pattern.samples == 1 ? 0 : pattern.samples == 4 ? 2 : 3];
        const bool movedPattern = pattern.samples == moved.samples;
        // This holds for the dishonest device as well, although it reports only standard
        // positions: the pattern is judged by where the samples were measured.
        EXPECT_EQ(pattern.standard, !movedPattern);
        for (size_t i = 0; i < standard.size(); ++i) {
            const SampleResult& s = pattern.positions[i];
            Point expected = At(standard[i]);
            // The moves are whole multiples of 1/256, so the sum is exact too. Sample 2 of 4
            // starts at (-96/256, 32/256), and a move of (3/256, -5/256) takes it to (-93/256,
            // 27/256).
            if (movedPattern && i == moved.index) expected = {expected.x + moved.dx, expected.y + moved.dy};
            EXPECT_EQ(s.measured, expected) << "sample " << i;
            const bool reportedMoved = movedPattern && i == moved.index && moved.honest;
            // Samples that stay in place always agree. The moved one agrees only when the device
            // is honest; otherwise the measured place is the moved one and the reported place the
            // standard one.
            EXPECT_EQ(s.Agree(), !(movedPattern && i == moved.index) || reportedMoved) << "sample " << i;
        }
    }
    // Moving one sample of one pattern changes nothing of the device's conventions.
    EXPECT_EQ(r.subpixelBits, 8u);
    EXPECT_EQ(r.fillRule, (FillRule{true, true, false, false}));
}

// The edge case moves sample 7 of 8 from x = 7/16 to 8/16, exactly half a pixel from the centre.
// The names become part of the test names, so they must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovedSampleReport,
    ::testing::Values(
        // A 1/256 pixel move in x and a larger one in y, told truthfully.
        MovedCase{"ReportedTruthfully", {4, 2, 3 / 256.0f, -5 / 256.0f, true}},
        // The device reports the standard position but covers elsewhere.
        MovedCase{"ReportedWrongly", {4, 2, 3 / 256.0f, -5 / 256.0f, false}},
        // To the right edge of the pixel, where the next pixel begins.
        MovedCase{"ToTheEdgeOfThePixel", {8, 7, 1 / 16.0f, 0, true}}),
    [](const ::testing::TestParamInfo<MovedCase>& info) { return std::string(info.param.name); });

// Whether adapter 0 offers the hardware device.
bool HasHardwareDevice() {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return false;
    D3DCAPS8 caps{};
    const bool hal = SUCCEEDED(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    d3d->Release();
    return hal;
}

struct SnapCase {
    const char* name;
    report_test::SnappingGrid grid;
    std::optional<Rounding> measured;  // absent: "unknown", and the note says why
    const char* note = "";
    bool hardware = false;  // the snapping device wraps the hardware device, not the reference device
};

class SnappingDeviceReport : public ::testing::TestWithParam<SnapCase> {};

// A device that snaps coarser than the reference device, or as finely but by
// another rule, is measured with its own grid and rounding, side by side with what
// it says.
TEST_P(SnappingDeviceReport, NamesTheGridAndTheRoundingExactly) {
    const SnapCase& c = GetParam();
    tessary::testing::HeadlessSession session(c.hardware ? tessary::testing::Hardware::Driver
                                                         : tessary::testing::Hardware::Off);
    if (c.hardware && !HasHardwareDevice()) GTEST_SKIP() << "this machine has no hardware device";
    platform::d3d8::ScopedDirect3DFactory hook(report_test::SnappingFactory(c.grid));
    Options options = Ref({1});
    if (c.hardware) options.device = D3DDEVTYPE_HAL;
    DeviceReport r;
    std::string error;
    ASSERT_EQ(RunReport(options, &r, &error), kExitOk) << error;

    EXPECT_EQ(r.subpixelBits, c.grid.bits);
    EXPECT_EQ(r.rounding, c.measured);
    if (c.measured) {
        EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    } else {
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_EQ(r.notes[0], c.note);
    }
    // The grid moves no sample and no convention of the device beneath.
    ASSERT_EQ(r.patterns.size(), 1u);
    EXPECT_EQ(r.patterns[0].positions[0].measured, (Point{0, 0}));
    EXPECT_EQ(r.fillRule, (FillRule{true, true, false, false}));
    EXPECT_EQ(r.textureSample, (Point{0, 0}));

    if (c.grid.roundingY) {
        // It says nothing of a rounding it does not keep on both axes.
        EXPECT_EQ(r.reported.rounding, std::nullopt);
    } else if (c.grid.tells) {
        EXPECT_EQ(r.reported.subpixelBits, c.grid.bits);
        EXPECT_EQ(r.reported.rounding, c.measured);
    } else {
        // It says what the reference device says of itself.
        EXPECT_EQ(r.reported.subpixelBits, 8u);
        EXPECT_EQ(r.reported.rounding, Rounding::NearestEven);
    }
}

using report_test::Snap;
INSTANTIATE_TEST_SUITE_P(
    Cases, SnappingDeviceReport,
    ::testing::Values(SnapCase{"FourBitsTiesToEven", {4, Snap::NearestEven, true}, Rounding::NearestEven},
                      SnapCase{"FourBitsTiesUp", {4, Snap::NearestUp, true}, Rounding::NearestUp},
                      SnapCase{"FourBitsTiesDown", {4, Snap::NearestDown, true}, Rounding::NearestDown},
                      SnapCase{"FourBitsTruncated", {4, Snap::Truncate, true}, Rounding::Truncate},
                      // On the reference device's own grid: truncation is not its nearest.
                      SnapCase{"EightBitsTruncated", {8, Snap::Truncate, true}, Rounding::Truncate},
                      SnapCase{"EightBitsTiesUp", {8, Snap::NearestUp, true}, Rounding::NearestUp},
                      // A device that truncates but says it rounds as the reference device does.
                      SnapCase{"EightBitsTruncatedSayingNearest", {8, Snap::Truncate, false}, Rounding::Truncate},
                      // Every vertex between grid points goes up: no rule the report names.
                      SnapCase{"FourBitsCeiling",
                               {4, Snap::Ceiling, true},
                               std::nullopt,
                               "rounding: in x, vertices between grid points snap by none of the rules: halfway past "
                               "an even point up, past an odd point up, a quarter of the way up, three quarters up"},
                      SnapCase{"FourBitsTiesUpInXAndDownInY",
                               {4, Snap::NearestUp, true, Snap::NearestDown},
                               std::nullopt,
                               "rounding: x snaps to nearest with ties up, y to nearest with ties down"},
                      // Positions reach the driver as given: a coarser grid in front of it is measured
                      // as exactly, and truncation is told from the driver's own rounding.
                      SnapCase{"HardwareFourBitsTiesUp", {4, Snap::NearestUp, true}, Rounding::NearestUp, "", true},
                      SnapCase{"HardwareEightBitsTruncated", {8, Snap::Truncate, true}, Rounding::Truncate, "", true}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// A device whose filter weighs two texels coarsely is measured with its own weight
// bits, coarser and finer than the back buffer's 8.
TEST(Report, NamesTheFilterWeightBitsExactly) {
    for (uint32_t bits : {4u, 6u, 8u, 10u, 12u}) {
        SCOPED_TRACE(bits);
        tessary::testing::HeadlessSession session;
        platform::d3d8::ScopedDirect3DFactory hook(report_test::CoarseFilterFactory(bits));
        DeviceReport r;
        std::string error;
        ASSERT_EQ(RunReport(Ref({1}), &r, &error), kExitOk) << error;
        EXPECT_EQ(r.filterWeightBits, bits);
        EXPECT_FALSE(r.FilterAtLeast());
        EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    }
}

// On each API's hardware device (the Vulkan one under the validation layer): the first
// Vulkan adapter and every OpenGL adapter (one per EGL device), each named by its
// device and API.
TEST(Report, TheHardwareDeviceCoversWhereItReports) {
    for (const auto hardware : {tessary::testing::Hardware::Driver, tessary::testing::Hardware::Vulkan}) {
        const bool vulkan = hardware == tessary::testing::Hardware::Vulkan;
        tessary::testing::HeadlessSession session(hardware);
        if (!HasHardwareDevice()) {
            std::cout << "[ SKIPPED  ] this machine has no hardware device on " << (vulkan ? "Vulkan" : "OpenGL")
                      << "\n";
            continue;
        }
        const uint32_t adapters = vulkan ? 1 : platform::d3d8::gl::DriverCount();
        for (uint32_t adapter = 0; adapter < adapters; ++adapter) {
            SCOPED_TRACE((vulkan ? "Vulkan, adapter " : "OpenGL, adapter ") + std::to_string(adapter));
            Options options;
            options.device = D3DDEVTYPE_HAL;
            options.adapter = adapter;
            DeviceReport r;
            std::string error;
            ASSERT_EQ(RunReport(options, &r, &error), kExitOk) << error;
            EXPECT_EQ(r.device, "HAL");
            EXPECT_EQ(r.adapter, adapter);
            ASSERT_FALSE(r.patterns.empty());
            for (const PatternResult& pattern : r.patterns) {
                for (const SampleResult& s : pattern.positions) {
                    SCOPED_TRACE(std::to_string(pattern.samples) + " samples, sample " + std::to_string(s.index));
                    EXPECT_TRUE(s.measured.has_value()) << s.note;
                    EXPECT_TRUE(s.reported.has_value()) << s.note;
                    EXPECT_TRUE(s.Agree());
                }
            }
            // The driver's rounding is told, and it says its sub-pixel bits (GL_SUBPIXEL_BITS,
            // subPixelPrecisionBits); a Vulkan driver also its filter's (subTexelPrecisionBits).
            EXPECT_TRUE(r.rounding.has_value());
            EXPECT_TRUE(r.reported.subpixelBits.has_value());
            if (vulkan) {
                const platform::d3d8::vk::DeviceIdentity device = platform::d3d8::vk::Identity(0);
                EXPECT_EQ(r.reported.subpixelBits, device.subPixelPrecisionBits);
                EXPECT_EQ(r.reported.filterWeightBits, device.subTexelPrecisionBits);
                EXPECT_NE(r.description.find(", Vulkan 1."), std::string::npos) << r.description;
                EXPECT_TRUE(r.display.empty()) << r.display;
            } else {
                const platform::d3d8::gl::DriverFacts& facts = *platform::d3d8::gl::Driver(adapter);
                EXPECT_EQ(r.reported.subpixelBits, facts.subpixelBits);
                EXPECT_EQ(r.description.rfind(facts.renderer + ", OpenGL ", 0), 0u) << r.description;
                EXPECT_EQ(r.display, facts.place) << "which EGL device";
            }
            EXPECT_TRUE(r.notes.empty()) << r.notes.front();
        }
    }
}

TEST(Report, ACountTheDeviceDoesNotOfferIsAUsageErrorNamingTheOffered) {
    tessary::testing::HeadlessSession session;
    DeviceReport r;
    std::string error;
    // One count that is not offered refuses the whole request, even though 4 is available.
    EXPECT_EQ(RunReport(Ref({4, 3}), &r, &error), kExitUsage);
    EXPECT_EQ(error, "the REF device on adapter 0 does not offer 3 samples; it offers 1 (none), 2, 4, 8, 16");

    platform::d3d8::StandIn standIn;
    // With only the 4-sample type offered, the message must list 1 and 4, which shows that the
    // list comes from the device asked and is not fixed.
    standIn.Adapter("Card A").Hal(platform::d3d8::StandInDevice::Hardware().MultiSample({D3DMULTISAMPLE_4_SAMPLES}));
    platform::d3d8::ScopedDirect3DFactory hook(standIn.Factory());
    Options hal;
    hal.device = D3DDEVTYPE_HAL;
    hal.samples = {2};
    EXPECT_EQ(RunReport(hal, &r, &error), kExitUsage);
    EXPECT_EQ(error, "the HAL device on adapter 0 does not offer 2 samples; it offers 1 (none), 4");
}

TEST(Report, AnAdapterThatIsNotThereIsAUsageErrorNamingTheAdapters) {
    tessary::testing::HeadlessSession session;
    Options options = Ref();
    options.adapter = 3;
    DeviceReport r;
    std::string error;
    EXPECT_EQ(RunReport(options, &r, &error), kExitUsage);
    // The headless session has a single adapter, so the message names number 0 alone, together
    // with its description.
    EXPECT_EQ(error, "adapter 3 is not offered; the adapters are 0 (Tessary adapter 0: Headless monitor 0)");
}

TEST(Report, ADeviceThatCannotBeHadFailsWithTheReason) {
    tessary::testing::HeadlessSession session;
    DeviceReport r;
    std::string error;
    {
        platform::d3d8::Recorder recorder;
        recorder.Fail("CreateDevice", D3DERR_OUTOFVIDEOMEMORY).WhenArg(9, D3DMULTISAMPLE_8_SAMPLES);
        platform::d3d8::ScopedDirect3DFactory hook(recorder.Factory());
        EXPECT_EQ(RunReport(Ref({1, 8}), &r, &error), kExitFailed);
        EXPECT_EQ(error,
                  "cannot create the REF device on adapter 0 with 8 samples: CreateDevice failed with "
                  "D3DERR_OUTOFVIDEOMEMORY");
    }
    {
        platform::d3d8::StandIn standIn;
        standIn.Adapter("Card A").Ref();
        platform::d3d8::ScopedDirect3DFactory hook(standIn.Factory());
        Options hal;
        hal.device = D3DDEVTYPE_HAL;
        // A device named that is not offered is a usage error, with the reason.
        EXPECT_EQ(RunReport(hal, &r, &error), kExitUsage);
        EXPECT_EQ(error, "adapter 0 has no HAL device: Vulkan is switched off; the OpenGL driver is switched off");
        // Without a device type named, the reference device stands in, and the notes say why.
        EXPECT_EQ(RunReport(Options{}, &r, &error), kExitOk) << error;
        EXPECT_EQ(r.device, "REF");
        EXPECT_THAT(r.notes, ::testing::Contains("the hardware device (HAL) is not offered: Vulkan is switched off; "
                                                 "the OpenGL driver is switched off"));
    }
    {
        platform::d3d8::ScopedDirect3DFactory hook(platform::d3d8::ScopedDirect3DFactory::Unavailable());
        EXPECT_EQ(RunReport(Ref(), &r, &error), kExitFailed);
        EXPECT_EQ(error, "Direct3D is not available");
    }
}

}  // namespace
}  // namespace report
