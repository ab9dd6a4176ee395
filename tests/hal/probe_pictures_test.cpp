// The probe on the hardware device against the reference device: the same settings
// give the same picture pixel for pixel at every sample count both devices offer, in
// every mode, grid, point size, with offsets, inverted and highlighted.
//
// One part of the frame differs by design: the first status line names the device
// ("HAL (hw vp): " and the driver's renderer against "REF (sw vp)"), so its text and
// the strip behind it differ. Overlay text is drawn with linear filtering, which the
// driver does with its own weights: on Mesa's software driver the legend still comes
// out identical, so it is compared like the rest.
//
// The screen overlay's two texture strips put u = 0.5, a texel edge, exactly through
// some pixel centres along their diagonals; which texel such a pixel samples depends
// on the precision of the interpolated coordinate, and there the driver may take the
// other side (Mesa's software driver does so for one pixel of a 512 x 384 frame with
// 4 samples). Up to kStripTies pixels inside the strips may differ for that reason.
// Everything else must be equal.
//
// The comparison holds on drivers that put their samples where the standard
// patterns have them (Mesa's software driver, which CI uses). On a driver with other
// positions the test reports how many pixels differ instead of failing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "probe/probe_app.h"
#include "tests/support/probe_fixture.h"
#include "util/overlay_font.h"

namespace probe_test {
namespace {

struct PictureCase {
    const char* name;
    std::vector<WORD> commands;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// The standard sample positions in 1/16 pixel, as the reference device uses them.
const std::vector<std::pair<int, int>>* StandardPattern(uint32_t samples) {
    static const std::vector<std::pair<int, int>> two = {{4, 4}, {-4, -4}};
    static const std::vector<std::pair<int, int>> four = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
    static const std::vector<std::pair<int, int>> eight = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5},
                                                           {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};
    static const std::vector<std::pair<int, int>> sixteen = {{1, 1},   {-1, -3}, {-3, 2}, {4, -1}, {-5, -2}, {2, 5},
                                                             {5, 3},   {3, -5},  {-2, 6}, {0, -7}, {-4, -6}, {-6, 4},
                                                             {-8, 0},  {7, -4},  {6, 7},  {-7, -8}};
    switch (samples) {
    case 2: return &two;
    case 4: return &four;
    case 8: return &eight;
    case 16: return &sixteen;
    default: return nullptr;
    }
}

// True when the driver reports the standard positions for `samples` (none: one at the centre).
bool StandardPositions(const platform::d3d8::gl::DriverFacts& facts, uint32_t samples) {
    if (samples == 0) return true;
    const auto found = facts.samplePositions.find(samples);
    const auto* standard = StandardPattern(samples);
    if (found == facts.samplePositions.end() || !standard || found->second.size() != standard->size()) return false;
    for (size_t i = 0; i < standard->size(); ++i) {
        if (found->second[i].x * 16 != float((*standard)[i].first)) return false;
        if (found->second[i].y * 16 != float((*standard)[i].second)) return false;
    }
    return true;
}

class HalProbePictures : public ProbeFixture, public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::Driver;
        ProbeFixture::SetUp();
    }

    D3DDEVTYPE CurrentDeviceType() const {
        const AdapterRecord& adapter = app->adapters[app->currentAdapter];
        return adapter.devices[adapter.currentDevice].deviceType;
    }

    // The status lines start 22 pixels down the frame, 12 pixels apart; the legend
    // follows on the next line.
    static int StatusLinesBottom() { return 22 + 2 * 12; }

    // The overlay's texture strips: along the top and down the right, 2 to 20 pixels
    // from the edges.
    static bool InTextureStrip(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        const bool top = y >= 2 && y < 20 && x >= 2 && x + 2 < width;
        const bool right = x + 20 >= width && x + 2 < width && y >= 2 && y + 2 < height;
        return top || right;
    }
    static constexpr int kStripTies = 4;
};

TEST_P(HalProbePictures, EqualTheReferenceDevicesOutsideTheStatusLines) {
    const platform::d3d8::gl::DriverFacts* facts = platform::d3d8::gl::Driver();
    if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason();
    ASSERT_EQ(Start(), S_OK);
    // With a usable driver the probe starts on the hardware device, without a warning.
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    for (WORD command : GetParam().commands) Command(command);

    int compared = 0;
    for (int samples : {0, 2, 4, 8, 16}) {
        if (!facts->OffersSamples(D3DFMT_X8R8G8B8, uint32_t(samples))) continue;
        SCOPED_TRACE(samples == 0 ? std::string("no multisampling") : std::to_string(samples) + " samples");
        ASSERT_TRUE(ChooseDevice("HAL", samples));
        ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
        const platform::display::Image hal = Frame();
        ASSERT_TRUE(ChooseDevice("REF", samples));
        ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
        const platform::display::Image ref = Frame();
        ASSERT_EQ(hal.width, ref.width);
        ASSERT_EQ(hal.height, ref.height);
        ++compared;

        const int textBottom = StatusLinesBottom();
        int outside = 0, inside = 0, strip = 0;
        std::ostringstream first, ties;
        for (uint32_t y = 0; y < ref.height; ++y)
            for (uint32_t x = 0; x < ref.width; ++x) {
                const uint32_t r = ref.pixels[size_t(y) * ref.width + x], h = hal.pixels[size_t(y) * hal.width + x];
                if (r == h) continue;
                if (int(y) < textBottom) {
                    ++inside;
                } else if (InTextureStrip(x, y, ref.width, ref.height)) {
                    ++strip;
                    ties << " (" << x << ", " << y << ")";
                } else if (++outside <= 5) {
                    first << " (" << x << ", " << y << "): REF " << std::hex << r << " HAL " << h << std::dec;
                }
            }
        // The first status line names the device, so its rows do differ.
        EXPECT_GT(inside, 0);
        if (!StandardPositions(*facts, uint32_t(samples))) {
            std::cout << "[ REPORT   ] " << facts->renderer << " places " << samples
                      << " samples elsewhere than the standard pattern: " << outside
                      << " pixels differ from the reference device outside the status lines\n";
            continue;
        }
        EXPECT_EQ(outside, 0) << "pixels below the status lines differ:" << first.str();
        EXPECT_LE(strip, kStripTies) << "texel-edge ties in the texture strips:" << ties.str();
        if (strip > 0) std::cout << "[ REPORT   ] texel-edge ties sampled differently in the texture strips:" << ties.str() << "\n";
        // Going back to the hardware device for the next sample count.
        ASSERT_TRUE(ChooseDevice("HAL", samples));
    }
    EXPECT_GE(compared, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, HalProbePictures,
    ::testing::Values(
        PictureCase{"ThreeSquares", {}},
        PictureCase{"ThreeSquaresPoint64", {CmdPoint64}},
        PictureCase{"ThreeSquaresInvertedHighlighted", {CmdInvertColours, CmdToggleHighlight, CmdPoint16}},
        PictureCase{"ThreeSquaresOffsets", {CmdGeoRight, CmdGeoDown, CmdTexLeft, CmdTexUp, CmdTexUp}},
        PictureCase{"TiledBothGrid32Point8", {CmdModeBoth, CmdGrid32, CmdPoint8}},
        PictureCase{"TiledBothGrid64Point16", {CmdModeBoth, CmdGrid64, CmdPoint16}},
        PictureCase{"TiledBothGrid96Point32", {CmdModeBoth, CmdGrid96, CmdPoint32}},
        PictureCase{"TiledBothGrid128Point64", {CmdModeBoth, CmdGrid128, CmdPoint64}},
        PictureCase{"TiledGeometryOffsets", {CmdModeGeometryOnly, CmdGeoLeft, CmdGeoLeft, CmdGeoUp, CmdPoint32}},
        PictureCase{"TiledTextureOffsets", {CmdModeTextureOnly, CmdTexRight, CmdTexRight, CmdTexDown, CmdPoint16}},
        PictureCase{"TiledInverted", {CmdModeBoth, CmdInvertColours, CmdGrid32}},
        PictureCase{"TiledHighlighted", {CmdModeBoth, CmdToggleHighlight, CmdPoint64}},
        PictureCase{"TiledInvertedHighlightedOffsets",
                    {CmdModeBoth, CmdInvertColours, CmdToggleHighlight, CmdGeoRight, CmdTexDown, CmdGrid96}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace probe_test
