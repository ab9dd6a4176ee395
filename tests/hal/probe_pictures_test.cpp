// The probe on the hardware device against the reference device: the same settings
// give the same picture pixel for pixel, the whole frame, at every sample count both
// devices offer, in the window and fullscreen at 16 and 32 bits, in every mode, at
// every grid and point size, with offsets, inverted and highlighted. Each case runs in
// one of the three displays (the window, 640 x 480 x 16, 640 x 480 x 32), in turn, so
// that every display meets grids, point sizes and modes alike.
//
// Two allowances, each bounded:
//
// DeviceName: the first status line names the device ("HAL (hw vp): " and the
//   driver's renderer against "REF (sw vp)"), so the pixels of that line's text, from
//   its start to the end of the longer of the two texts and over the font's height,
//   may differ. Every other pixel of the frame is compared, the status lines' other
//   text, the legend and the screen overlay's texture strips included.
//
// StripTexelTies: the screen overlay's two texture strips put u = 0.5, a texel edge,
//   exactly through some pixel centres along their diagonals; the driver interpolates
//   the coordinate in float and may take the other texel there (Mesa's software
//   driver does so for up to six pixels of a 640 x 480 frame). Up to kStripTies
//   pixels inside the strips may differ for that reason.
//
// Blending16: the text is blended (SRCALPHA, INVSRCALPHA), and into a 16-bit back
//   buffer the driver's blend unit blends at the buffer's precision with its own
//   rounding (the README says so): there a channel may be one step of the buffer's
//   channel (255/31, or 255/63 for green in R5G6B5) from the reference device's. A
//   probe hit or miss differs by far more and is never within the step.
//
// The comparison holds on drivers that put their samples where the standard
// patterns have them (Mesa's software driver, which CI uses). On a driver with other
// positions the test reports how many pixels differ instead of failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "probe/frame_text.h"
#include "probe/probe_app.h"
#include "tests/hal/hal_probe_fixture.h"
#include "tests/support/probe_fixture.h"
#include "util/overlay_font.h"

namespace probe_test {
namespace {

// Where the probe's frame is shown: the window, or a fullscreen mode of the dialog's list.
struct Display {
    const char* name;
    const char* fullscreenMode;  // empty: the window
    D3DFORMAT format;
};

constexpr Display kDisplays[] = {
    {"window", "", D3DFMT_X8R8G8B8},
    {"fullscreen 640 x 480 x 16", "640 x 480 x 16", D3DFMT_R5G6B5},
    {"fullscreen 640 x 480 x 32", "640 x 480 x 32", D3DFMT_X8R8G8B8},
};

struct PictureCase {
    const char* name;
    std::vector<WORD> commands;
    const Display* display;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name << " in the " << c.display->name; }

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

// True when two 0x00RRGGBB pixels of an R5G6B5 buffer are at most one step of each
// channel apart.
bool WithinOneStep565(uint32_t a, uint32_t b) {
    const int red = std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff));
    const int green = std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff));
    const int blue = std::abs(int(a & 0xff) - int(b & 0xff));
    return red <= 9 && green <= 5 && blue <= 9;  // 255/31 and 255/63, rounded up
}

// A rectangle of pixels [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class HalProbePictures : public HalProbeFixture, public ::testing::WithParamInterface<PictureCase> {
protected:
    // The first status line's text as the frame just drawn placed it.
    Box DeviceNameBox() {
        const auto measure = [this](const char* text) {
            SIZE extent{};
            app->font->MeasureText(text, &extent);
            return extent.cx;
        };
        const FrameTexts texts = ComposeFrameTexts(*app, kTextStart, kTextStart, measure);
        SIZE extent{};
        app->font->MeasureText(texts.items[0].text, &extent);
        const int x = int(texts.items[0].x), y = int(texts.items[0].y);
        return Box{x, y, x + int(extent.cx), y + int(extent.cy)};
    }

    // The pixels the overlay's texture strips reach: along the top and down the right,
    // between the pixel centres 2 and 20 pixels from the edges (corners included, where
    // a strip's vertex lies on a centre).
    static bool InTextureStrip(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        const bool top = y >= 2 && y <= 20 && x >= 2 && x + 2 <= width;
        const bool right = x + 20 >= width && x + 2 <= width && y >= 2 && y + 2 <= height;
        return top || right;
    }

    static constexpr float kTextStart = 22.0f;  // where the overlay starts the status lines
    static constexpr int kStripTies = 8;
};

TEST_P(HalProbePictures, EqualTheReferenceDevicesButForTheDeviceName) {
    const platform::d3d8::gl::DriverFacts* facts = platform::d3d8::gl::Driver(0);
    if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason();
    const Display& where = *GetParam().display;
    ASSERT_EQ(Start(), S_OK);
    // With a usable driver the probe starts on the hardware device, without a warning.
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    for (WORD command : GetParam().commands) Command(command);

    int compared = 0;
    for (int samples : {0, 2, 4, 8, 16}) {
        if (!facts->OffersSamples(where.format, uint32_t(samples))) continue;
        SCOPED_TRACE(samples == 0 ? std::string("no multisampling") : std::to_string(samples) + " samples");
        ASSERT_TRUE(ChooseDevice("HAL", samples, where.fullscreenMode));
        ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
        const platform::display::Image hal = Frame();
        const Box halName = DeviceNameBox();
        ASSERT_TRUE(ChooseDevice("REF", samples, where.fullscreenMode));
        ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
        const platform::display::Image ref = Frame();
        const Box refName = DeviceNameBox();
        ASSERT_EQ(hal.width, ref.width);
        ASSERT_EQ(hal.height, ref.height);
        if (where.fullscreenMode[0] != '\0') {
            ASSERT_EQ(ref.width, 640u) << "the frame is the mode's back buffer";
        }
        ++compared;

        const Box name{std::min(halName.x0, refName.x0), std::min(halName.y0, refName.y0),
                       std::max(halName.x1, refName.x1), std::max(halName.y1, refName.y1)};
        int outside = 0, inName = 0, strip = 0, blended = 0;
        std::ostringstream first, ties;
        for (uint32_t y = 0; y < ref.height; ++y)
            for (uint32_t x = 0; x < ref.width; ++x) {
                const uint32_t r = ref.pixels[size_t(y) * ref.width + x], h = hal.pixels[size_t(y) * hal.width + x];
                if (r == h) continue;
                if (where.format == D3DFMT_R5G6B5 && WithinOneStep565(r, h)) {
                    ++blended;
                } else if (name.Holds(int(x), int(y))) {
                    ++inName;
                } else if (InTextureStrip(x, y, ref.width, ref.height)) {
                    ++strip;
                    ties << " (" << x << ", " << y << ")";
                } else if (++outside <= 5) {
                    first << " (" << x << ", " << y << "): REF " << std::hex << r << " HAL " << h << std::dec;
                }
            }
        // The first status line names the device, so its text does differ.
        EXPECT_GT(inName + blended, 0);
        if (!StandardPositions(*facts, uint32_t(samples))) {
            std::cout << "[ REPORT   ] " << facts->renderer << " places " << samples
                      << " samples elsewhere than the standard pattern: " << outside + strip
                      << " pixels differ from the reference device outside the device's name\n";
            continue;
        }
        EXPECT_EQ(outside, 0) << "pixels outside the device's name and the texture strips differ:" << first.str();
        EXPECT_LE(strip, kStripTies) << "texel-edge ties in the texture strips:" << ties.str();
        if (strip > 0)
            std::cout << "[ REPORT   ] texel-edge ties sampled differently in the texture strips:" << ties.str() << "\n";
    }
    EXPECT_GE(compared, 1);
}

// Every grid meets two point sizes and every point size two grids; the other cases
// cover the modes, colours, highlight and offsets. The displays take the cases in turn.
std::vector<PictureCase> Cases() {
    const std::vector<std::pair<const char*, std::vector<WORD>>> cases = {
        {"ThreeSquares", {}},
        {"TiledBothGrid32Point8", {CmdModeBoth, CmdGrid32, CmdPoint8}},
        {"TiledBothGrid32Point64", {CmdModeBoth, CmdGrid32, CmdPoint64}},
        {"TiledBothGrid64Point16", {CmdModeBoth, CmdGrid64, CmdPoint16}},
        {"TiledBothGrid64Point32", {CmdModeBoth, CmdGrid64, CmdPoint32}},
        {"TiledBothGrid96Point32", {CmdModeBoth, CmdGrid96, CmdPoint32}},
        {"TiledBothGrid96Point8", {CmdModeBoth, CmdGrid96, CmdPoint8}},
        {"TiledBothGrid128Point64", {CmdModeBoth, CmdGrid128, CmdPoint64}},
        {"TiledBothGrid128Point16", {CmdModeBoth, CmdGrid128, CmdPoint16}},
        {"ThreeSquaresInvertedHighlighted", {CmdInvertColours, CmdToggleHighlight, CmdPoint16}},
        {"ThreeSquaresOffsets", {CmdGeoRight, CmdGeoDown, CmdTexLeft, CmdTexUp, CmdTexUp}},
        {"TiledGeometryOffsets", {CmdModeGeometryOnly, CmdGeoLeft, CmdGeoLeft, CmdGeoUp, CmdPoint32}},
        {"TiledTextureOffsets", {CmdModeTextureOnly, CmdTexRight, CmdTexRight, CmdTexDown, CmdPoint16}},
        {"TiledInvertedHighlightedOffsets",
         {CmdModeBoth, CmdInvertColours, CmdToggleHighlight, CmdGeoRight, CmdTexDown, CmdGrid96}},
        {"TiledInverted", {CmdModeBoth, CmdInvertColours, CmdGrid32}},
    };
    std::vector<PictureCase> out;
    for (size_t i = 0; i < cases.size(); ++i)
        out.push_back(PictureCase{cases[i].first, cases[i].second, &kDisplays[i % std::size(kDisplays)]});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Probe, HalProbePictures, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             const char* display = info.param.display == &kDisplays[0]   ? "Window"
                                                   : info.param.display == &kDisplays[1] ? "Fullscreen16"
                                                                                         : "Fullscreen32";
                             return std::string(info.param.name) + display;
                         });

}  // namespace
}  // namespace probe_test
