// The capture program as a user runs it: exit codes, messages, the files it writes
// or leaves alone, and that its picture is the frame the window presented.
#include <gmock/gmock.h>
#include <png.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fresh_run.h"
#include "tests/support/program_run.h"
#include "options.h"
#include "platform/display/headless_display.h"
#include "platform/win/kernel.h"
#include "platform/win/native.h"
#include "png_file.h"
#include "probe/probe_app.h"
#include "capture_run.h"
#include "util/frame_timer.h"

namespace capture {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tessary::testing::DirectoryEntries;
using tessary::testing::ReadFile;
using tessary::testing::ReadRgbPng;

using RunResult = tessary::testing::ProgramRun;

class CaptureProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    // Runs the program in the test's directory.
    RunResult Capture(const std::vector<std::string>& args) {
        return tessary::testing::RunProgram(TESSARY_CAPTURE_PROGRAM, args, dir);
    }

    tessary::testing::ScratchDirectory scratch;
    const std::string dir = scratch.Path();
};

TEST_F(CaptureProgram, WritesTheDefaultPicture) {
    const RunResult run = Capture({});
    EXPECT_EQ(run.status, 0) << run.err;
    // The reference-device warning of start-up is a notice, not an error.
    EXPECT_THAT(run.err, HasSubstr("tessary-capture: notice: No hardware-accelerated Direct3D devices were found."));
    EXPECT_THAT(run.out, HasSubstr("tessary.png"));
    platform::display::Image image;
    ASSERT_TRUE(ReadRgbPng(dir + "/tessary.png", &image));
    EXPECT_EQ(image.width, 512u);
    EXPECT_EQ(image.height, 384u);
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("tessary.png"));
}

TEST_F(CaptureProgram, FullscreenPictureHasTheModeSize) {
    const RunResult run = Capture({"--fullscreen", "640x480", "--out", "full.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    platform::display::Image image;
    ASSERT_TRUE(ReadRgbPng(dir + "/full.png", &image));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
}

TEST_F(CaptureProgram, HelpAndListing) {
    RunResult run = Capture({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, UsageText());

    run = Capture({"--list-devices"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("adapter 0: "));
    EXPECT_THAT(run.out, HasSubstr("  device REF (sw vp), the start device\n"));
    EXPECT_THAT(run.out, HasSubstr("    fullscreen modes:\n      640 x 400 x 16\n      640 x 480 x 16\n"));
    EXPECT_THAT(run.out,
                HasSubstr("    multisample types in a window: none, 2 samples, 4 samples, 8 samples, 16 samples\n"));
    EXPECT_THAT(DirectoryEntries(dir), IsEmpty());
}

struct UsageCase {
    std::vector<std::string> args;
    const char* reason;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << " ";
}

class CaptureUsage : public CaptureProgram, public ::testing::WithParamInterface<UsageCase> {};

// Usage errors say what was wrong, show the usage, exit 2 and write nothing; the
// choices of the device dialog are refused with what the dialog offers.
TEST_P(CaptureUsage, ExitsTwoAndWritesNothing) {
    const RunResult run = Capture(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(GetParam().reason));
    EXPECT_THAT(run.err, HasSubstr("usage: tessary-capture"));
    EXPECT_THAT(DirectoryEntries(dir), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureUsage,
    ::testing::Values(
        UsageCase{{"--samples", "1"}, "--samples takes"},
        UsageCase{{"--keys", "X"}, "'X' is not a key of the program"},
        UsageCase{{"--samples", "3", "--out", "x.png"},
                  "multisample type '3 samples' is not offered for this device and mode; the types are none, 2 "
                  "samples, 4 samples, 8 samples, 16 samples"},
        UsageCase{{"--device", "hal"}, "device HAL is not offered on this adapter; the devices are REF"},
        UsageCase{{"--adapter", "1"}, "adapter 1 is not offered; the adapters are 0 ("},
        UsageCase{{"--fullscreen", "123x45"}, "fullscreen mode 123x45 is not offered; the modes are 640 x 400 x 16"}));

// A picture that cannot be written is a failure that leaves no file behind.
TEST_F(CaptureProgram, WriteFailureLeavesNoPartialFile) {
    RunResult run = Capture({"--out", "missing/picture.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write missing/picture.png"));
    EXPECT_THAT(DirectoryEntries(dir), IsEmpty());

    ASSERT_EQ(mkdir((dir + "/taken.png").c_str(), 0755), 0);
    run = Capture({"--out", "taken.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write taken.png"));
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("taken.png"));

    // An existing picture is replaced whole.
    rmdir((dir + "/taken.png").c_str());
    ASSERT_EQ(Capture({"--out", "a.png"}).status, 0);
    ASSERT_EQ(Capture({"--command", "40011", "--out", "a.png"}).status, 0);
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("a.png"));
}

// The same run in this process, with every presented frame observed: the program's
// PNG holds exactly the last frame the window presented.
TEST_F(CaptureProgram, PictureIsTheFrameTheWindowPresented) {
    const std::vector<std::string> args = {"--samples", "4", "--keys", "M Space Left Shift+Up", "--command", "40018"};
    const RunResult run = Capture([&] {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--out", "probe.png"});
        return all;
    }());
    ASSERT_EQ(run.status, 0) << run.err;
    platform::display::Image written;
    ASSERT_TRUE(ReadRgbPng(dir + "/probe.png", &written));

    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(args, &options, &error)) << error;
    auto fresh = std::make_unique<FreshRun>();
    platform::display::HeadlessDisplay& display = fresh->session.display;
    platform::display::Image presented;
    uint32_t frames = 0;
    display.SetPresentObserver([&](HWND, const platform::display::Image& image) {
        presented = image;
        ++frames;
    });
    CaptureResult result;
    {
        ProbeApp app;
        result = RunCapture(app, display, options);
        EXPECT_EQ(app.mode, Both);
        EXPECT_TRUE(app.invertColours);
        EXPECT_EQ(app.pointSize, 0.015625f);
        EXPECT_EQ(app.presentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    }
    fresh.reset();
    ASSERT_EQ(result.outcome, CaptureResult::Rendered) << result.error;
    EXPECT_GE(frames, 6u);  // start-up, the device choice, then one per step

    ASSERT_TRUE(tools::WritePng(dir + "/here.png", result.image, &error)) << error;
    platform::display::Image here;
    ASSERT_TRUE(ReadRgbPng(dir + "/here.png", &here));
    EXPECT_EQ(here.width, presented.width);
    EXPECT_EQ(here.height, presented.height);
    EXPECT_TRUE(here.pixels == presented.pixels);
    EXPECT_TRUE(written.pixels == presented.pixels);
    // The inverted background, not a blank picture.
    EXPECT_EQ(written.pixels[200 * 512 + 100], 0xFFFFFFu);
}

// The status line of a picture describes the device that drew it, also when the
// device choice is the only step of the run.
TEST(CaptureRun, StatusLineNamesTheChosenSampleCount) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--samples", "16"}, &options, &error)) << error;
    FreshRun fresh;
    {
        ProbeApp app;
        const CaptureResult result = RunCapture(app, fresh.session.display, options);
        EXPECT_EQ(result.outcome, CaptureResult::Rendered) << result.error;
        EXPECT_STREQ(app.modeStats, "512x384x32x16");
        ASSERT_EQ(result.notices.size(), 1u);
        EXPECT_THAT(result.notices[0], HasSubstr("reference rasterizer"));
    }
}

}  // namespace
}  // namespace capture
