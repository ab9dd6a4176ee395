// Every mode of the probe at every sample count, drawn on the reference device's
// exact scalar path and on its fast path at one, three and all threads: the
// pictures must be the same.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/d3d8/ref/raster_settings.h"
#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

using platform::d3d8::ref::RasterPath;

struct FrameCase {
    const char* mode;
    WORD modeCommand;
    int samples;
    WORD gridCommand;  // 0: the default grid
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.mode << " " << c.samples; }

class FastPathFrames : public ProbeFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    void TearDown() override {
        platform::d3d8::ref::SetRasterPath(RasterPath::Fast);
        platform::d3d8::ref::SetThreadCount(0);
        ProbeFixture::TearDown();
    }

    // DrawFrame and Present on the given path; the picture the window shows.
    platform::display::Image Draw(RasterPath path, uint32_t threads) {
        platform::d3d8::ref::SetRasterPath(path);
        platform::d3d8::ref::SetThreadCount(threads);
        EXPECT_EQ(app->DrawFrame(), S_OK);
        EXPECT_EQ(app->device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        platform::display::Image image;
        EXPECT_TRUE(display().LastPresented(app->mainWindow, &image));
        return image;
    }
};

TEST_P(FastPathFrames, MatchTheScalarPath) {
    const FrameCase& c = GetParam();
    ASSERT_EQ(Start(), S_OK);
    if (c.samples != 0) {
        ASSERT_TRUE(ChooseSamples(c.samples));
    }
    Command(c.modeCommand);
    if (c.gridCommand != 0) Command(c.gridCommand);
    Frame();  // one frame through the shell, so that the status lines hold the mode statistics
    const platform::display::Image scalar = Draw(RasterPath::Scalar, 1);
    const uint32_t all = std::max(1u, std::thread::hardware_concurrency());
    for (uint32_t threads : {1u, 3u, all}) {
        const platform::display::Image fast = Draw(RasterPath::Fast, threads);
        ASSERT_EQ(fast.width, scalar.width);
        ASSERT_EQ(fast.height, scalar.height);
        size_t differ = 0;
        for (size_t i = 0; i < scalar.pixels.size(); ++i) differ += scalar.pixels[i] != fast.pixels[i];
        EXPECT_EQ(differ, 0u) << "pixels that differ on " << threads << " threads";
    }
}

std::vector<FrameCase> AllFrames() {
    const FrameCase modes[] = {{"Both", CmdModeBoth, 0, 0},
                               {"GeometryOnly", CmdModeGeometryOnly, 0, 0},
                               {"TextureOnly", CmdModeTextureOnly, 0, 0},
                               {"ThreeSquare", CmdModeThreeSquare, 0, 0}};
    std::vector<FrameCase> cases;
    for (const FrameCase& m : modes) {
        for (int samples : {0, 2, 4, 8, 16}) cases.push_back({m.mode, m.modeCommand, samples, 0});
    }
    // The other grids in the tiled mode.
    for (WORD grid : {CmdGrid32, CmdGrid96, CmdGrid128}) cases.push_back({"Both", CmdModeBoth, 4, grid});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Probe, FastPathFrames, ::testing::ValuesIn(AllFrames()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = std::string(info.param.mode) + "Samples" +
                                                std::to_string(info.param.samples);
                             if (info.param.gridCommand == CmdGrid32) name += "Grid32";
                             if (info.param.gridCommand == CmdGrid96) name += "Grid96";
                             if (info.param.gridCommand == CmdGrid128) name += "Grid128";
                             return name;
                         });

}  // namespace
}  // namespace probe_test
