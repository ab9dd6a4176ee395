// Frames rendered headless on the reference device, compared pixel by pixel with
// the scene model: where the probe squares catch samples for every sample count,
// where point sampling hits the texture's white square, and the colours in normal
// and inverted mode.
#include <gmock/gmock.h>

#include "tests/support/probe_fixture.h"
#include "scene_model.h"

namespace probe_test {
namespace {

using ::testing::IsEmpty;

struct PictureCase {
    const char* name;
    int samples;
    std::vector<WORD> commands;  // applied after start-up, in order
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ProbePictures : public ProbeFixture, public ::testing::WithParamInterface<PictureCase> {};

// The scene region: inside the overlay's strips and below the text.
constexpr int Left = 22, Top = 62, Right = 512 - 22, Bottom = 384 - 22;

TEST_P(ProbePictures, FrameMatchesTheModel) {
    const PictureCase& c = GetParam();
    ASSERT_EQ(Start(), S_OK);
    if (c.samples != 0) {
        ASSERT_TRUE(ChooseSamples(c.samples));
    }
    for (WORD command : c.commands) Command(command);
    const platform::display::Image image = Frame();
    ASSERT_EQ(image.width, 512u);
    ASSERT_EQ(image.height, 384u);
    const SceneModel model(SceneSettings::Of(*app, c.samples));
    EXPECT_THAT(CompareWithModel(image, model, Left, Top, Right, Bottom), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbePictures,
    ::testing::Values(
        // The three squares at point size 1/64 for every sample count the device offers.
        PictureCase{"ThreeSquaresNoMultisampling", 0, {CmdPoint64}},
        PictureCase{"ThreeSquares2Samples", 2, {CmdPoint64}},
        PictureCase{"ThreeSquares4Samples", 4, {CmdPoint64}},
        PictureCase{"ThreeSquares8Samples", 8, {CmdPoint64}},
        PictureCase{"ThreeSquares16Samples", 16, {CmdPoint64}},
        PictureCase{"ThreeSquaresDefault", 0, {}},
        PictureCase{"ThreeSquaresInverted", 4, {CmdInvertColours}},
        // Tiled modes over the whole viewport.
        PictureCase{"TiledBoth", 0, {CmdModeBoth}},
        PictureCase{"TiledGeometry4Samples", 4, {CmdModeGeometryOnly, CmdPoint32}},
        PictureCase{"TiledTextureShifted", 0, {CmdModeTextureOnly, CmdPoint16, CmdTexRight, CmdTexRight, CmdTexUp}},
        PictureCase{"TiledInverted8Samples", 8, {CmdModeBoth, CmdInvertColours, CmdPoint16}},
        PictureCase{"TiledGrid32Offsets", 0,
                    {CmdModeBoth, CmdGrid32, CmdToggleHighlight, CmdGeoLeft, CmdGeoLeft, CmdGeoLeft, CmdGeoUp}},
        // A smaller grid reuses the larger grid's probe buffer: the highlight frame
        // comes from the end of the smaller grid's cells, not from the buffer's end.
        PictureCase{"ThreeSquaresGrid64AfterGrid96", 0, {CmdGrid96, CmdGrid64}},
        PictureCase{"TiledGrid32AfterGrid96", 4, {CmdModeBoth, CmdGrid96, CmdGrid32}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// One projection unit is one pixel at every viewport size: at an odd width or
// height the tiles keep their size and their place about the centre (the corner of
// the highlight frame at (W/2 - N/2, H/2 - N/2), rounded down), windowed and fullscreen.
struct SizeCase {
    const char* name;
    uint32_t width, height;
    bool fullscreen;
    WORD mode;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ProbeViewportSizes : public ProbeFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    // Makes the client area width x height as a user's resize does.
    void ResizeClient(uint32_t width, uint32_t height) {
        RECT outer{}, client{};
        GetWindowRect(app->mainWindow, &outer);
        GetClientRect(app->mainWindow, &client);
        const LONG frameW = (outer.right - outer.left) - client.right;
        const LONG frameH = (outer.bottom - outer.top) - client.bottom;
        display().MoveWindowTo(app->mainWindow, RECT{outer.left, outer.top, outer.left + frameW + LONG(width),
                                                     outer.top + frameH + LONG(height)});
        PumpMessages();
    }
    // Makes the width x height mode the current device's fullscreen mode and switches to it.
    void GoFullscreen(uint32_t width, uint32_t height) {
        DeviceRecord& record = app->CurrentDeviceRecord();
        bool found = false;
        for (UINT i = 0; i < record.modeCount && !found; ++i) {
            const ModeRecord& m = record.modes[i];
            if (m.width == width && m.height == height && m.format == D3DFMT_X8R8G8B8) {
                record.currentMode = i;
                found = true;
            }
        }
        ASSERT_TRUE(found) << width << " x " << height;
        Press(VK_RETURN, platform::display::ModAlt);
        ASSERT_FALSE(app->windowed);
    }
};

TEST_P(ProbeViewportSizes, TilesKeepTheirSizeAndPlace) {
    const SizeCase& c = GetParam();
    // A monitor whose own resolution is the fullscreen size asked for.
    display().SetMonitors({platform::display::HeadlessDisplay::MakeMonitor(0, c.fullscreen ? c.width : 1280,
                                                                           c.fullscreen ? c.height : 1024)});
    ASSERT_EQ(Start(), S_OK);
    Command(c.mode);
    if (c.fullscreen) {
        GoFullscreen(c.width, c.height);
    } else {
        ResizeClient(c.width, c.height);
    }
    const platform::display::Image image = Frame();
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    SceneSettings settings = SceneSettings::Of(*app, 0);
    settings.width = c.width;
    settings.height = c.height;
    const SceneModel model(settings);
    EXPECT_THAT(CompareWithModel(image, model, 22, 62, int(c.width) - 22, int(c.height) - 22), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeViewportSizes,
    ::testing::Values(SizeCase{"Windowed512x384", 512, 384, false, CmdModeBoth},
                      SizeCase{"Windowed511x384", 511, 384, false, CmdModeBoth},
                      SizeCase{"Windowed512x383", 512, 383, false, CmdModeBoth},
                      SizeCase{"Windowed511x383ThreeSquares", 511, 383, false, CmdModeThreeSquare},
                      SizeCase{"Windowed301x257Geometry", 301, 257, false, CmdModeGeometryOnly},
                      SizeCase{"Fullscreen1023x767", 1023, 767, true, CmdModeBoth},
                      SizeCase{"Fullscreen800x600ThreeSquares", 800, 600, true, CmdModeThreeSquare}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

class ProbeGeometrySquare : public ProbeFixture {};

// Without multisampling one probe of the geometry-only square covers the centre of
// its pixel: cell (30, 30), which lies in tile pixel (31, 31). The tile's corner is
// at (256 - 32 - 65, 192 - 32).
TEST_F(ProbeGeometrySquare, OneProbeCatchesThePixelCentre) {
    ASSERT_EQ(Start(), S_OK);
    Command(CmdPoint64);
    const platform::display::Image image = Frame();
    const int cornerX = 256 - 32 - 65, cornerY = 192 - 32;
    int lit = 0;
    for (int y = cornerY + 2; y < cornerY + 63; ++y) {
        for (int x = cornerX + 2; x < cornerX + 63; ++x) {
            if (PixelAt(image, x, y) != 0) ++lit;
        }
    }
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(PixelAt(image, cornerX + 31, cornerY + 31), 0x00FFFFu);
}

// With four samples each covered sample adds a quarter of the cyan.
TEST_F(ProbeGeometrySquare, EachSampleAddsItsShare) {
    ASSERT_EQ(Start(), S_OK);
    ASSERT_TRUE(ChooseSamples(4));
    Command(CmdPoint64);
    const platform::display::Image image = Frame();
    const SceneModel model(SceneSettings::Of(*app, 4));
    const int cornerX = 256 - 32 - 65, cornerY = 192 - 32;
    int quarter = 0;
    for (int y = cornerY + 2; y < cornerY + 63; ++y) {
        for (int x = cornerX + 2; x < cornerX + 63; ++x) {
            // Cyan is the green channel's alone; the highlight frame adds blue.
            const uint32_t green = (PixelAt(image, x, y) >> 8) & 0xFF;
            if (green == 0) continue;
            EXPECT_EQ(model.GeometrySamples(x, y), 1) << x << ", " << y;
            EXPECT_NEAR(static_cast<int>(green), 64, 1) << x << ", " << y;
            ++quarter;
        }
    }
    EXPECT_EQ(quarter, 4);
}

}  // namespace
}  // namespace probe_test
