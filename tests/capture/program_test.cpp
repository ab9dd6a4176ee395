// The capture program as a user runs it: exit codes, messages, the files it writes
// or leaves alone, and that its picture is the frame the window presented.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fresh_run.h"
#include "platform/d3d8/gl/driver.h"
#include "options.h"
#include "platform/display/headless_display.h"
#include "platform/win/kernel.h"
#include "platform/win/native.h"
#include "png_file.h"
#include "probe/probe_app.h"
#include "tests/support/program_run.h"
#include "capture_run.h"
#include "util/frame_timer.h"

namespace capture {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using tessary::testing::DirectoryEntries;
using tessary::testing::ReadRgbPng;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

class CaptureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessary-capture-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir)).c_str()); }

    // Runs the program in the test's directory, as on a machine without a usable
    // OpenGL or Vulkan driver unless `driver` is true (Vulkan then runs under the
    // validation layer, whose messages go to standard error); standard output goes
    // to `stdoutTo` when it is given (then `out` stays empty). `environment` is more
    // of it, as NAME=VALUE words each followed by a blank.
    RunResult Capture(const std::vector<std::string>& args, bool driver = false, const std::string& stdoutTo = "",
                      const std::string& environment = "") {
        std::string command = "cd " + Quote(dir) + " && " +
                              (driver ? "TESSARY_VK_VALIDATION=1 " : "TESSARY_GL=off TESSARY_VK=off ") + environment +
                              Quote(TESSARY_CAPTURE_PROGRAM);
        for (const std::string& arg : args) command.append(" ").append(Quote(arg));
        command.append(" >").append(Quote(stdoutTo.empty() ? dir + "/.out" : stdoutTo));
        command.append(" 2>").append(Quote(dir + "/.err"));
        const int raw = std::system(command.c_str());
        RunResult run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(dir + "/.out");
        run.err = Slurp(dir + "/.err");
        unlink((dir + "/.out").c_str());
        unlink((dir + "/.err").c_str());
        return run;
    }

    std::string dir;
};

TEST_F(CaptureProgram, WritesTheDefaultPicture) {
    const RunResult run = Capture({});
    EXPECT_EQ(run.status, 0) << run.err;
    // The reference-device warning of start-up is a notice, not an error; why the
    // hardware device is missing is said once.
    EXPECT_THAT(run.err, HasSubstr("tessary-capture: notice: No hardware-accelerated Direct3D devices were found."));
    EXPECT_THAT(run.err, HasSubstr("tessary-capture: the hardware device (HAL) is not offered: Vulkan is switched "
                                   "off by TESSARY_VK; the OpenGL driver is switched off by TESSARY_GL\n"));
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
    EXPECT_THAT(run.out, HasSubstr("  no device HAL: Vulkan is switched off by TESSARY_VK; the OpenGL driver is "
                                   "switched off by TESSARY_GL\n"));
    EXPECT_THAT(run.out, HasSubstr("  device REF (sw vp), the start device\n"));
    EXPECT_THAT(run.out, HasSubstr("    fullscreen modes:\n      640 x 400 x 16\n      640 x 480 x 16\n"));
    EXPECT_THAT(run.out,
                HasSubstr("    multisample types in a window: none, 2 samples, 4 samples, 8 samples, 16 samples\n"));
    EXPECT_THAT(DirectoryEntries(dir), IsEmpty());
}

// With a usable driver the program starts on the first adapter's hardware device
// like a user, lists the OpenGL adapter by renderer and API, and --device picks
// either device.
TEST_F(CaptureProgram, WithTheDriverStartsOnTheHardwareDevice) {
    const platform::d3d8::gl::DriverFacts* driver = platform::d3d8::gl::Driver(0);
    if (!driver) GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason();
    RunResult run = Capture({"--list-devices"}, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(": " + driver->renderer + ", OpenGL "));
    EXPECT_THAT(run.out, HasSubstr(")\n  on " + driver->place + "\n  device HAL (hw vp)")) << "which EGL device";
    // Every usable driver (one per EGL device) is an adapter of its own, after the Vulkan ones.
    size_t openGlAdapters = 0;
    for (size_t at = run.out.find(", OpenGL "); at != std::string::npos; at = run.out.find(", OpenGL ", at + 1))
        ++openGlAdapters;
    EXPECT_EQ(openGlAdapters, platform::d3d8::gl::DriverCount()) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("not an adapter")));
    EXPECT_THAT(run.out, HasSubstr("  device HAL (hw vp), the start device\n"));
    EXPECT_THAT(run.out, HasSubstr("  device REF (sw vp)\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("no device HAL")));
    std::string counts = "none";
    for (uint32_t samples : driver->Target(D3DFMT_X8R8G8B8)->sampleCounts) counts += ", " + std::to_string(samples) + " samples";
    EXPECT_THAT(run.out, HasSubstr("    multisample types in a window: " + counts + "\n"));

    run = Capture({"--out", "hal.png"}, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("notice")));
    EXPECT_THAT(run.err, Not(HasSubstr("not offered")));
    EXPECT_THAT(run.err, Not(HasSubstr("Vulkan "))) << "the validation layer reported on the start device";
    run = Capture({"--device", "REF", "--samples", "16", "--out", "ref.png"}, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("hal.png", "ref.png"));
}

// Validation asked for where the layer cannot be found: the Vulkan adapters are not
// offered and the program says why; the OpenGL adapters are listed as before.
TEST_F(CaptureProgram, ValidationWithoutTheLayerSaysWhyTheVulkanAdaptersAreMissing) {
    RunResult run = Capture({"--list-devices"}, true);
    ASSERT_EQ(run.status, 0) << run.err;
    if (run.out.find(", Vulkan ") == std::string::npos) GTEST_SKIP() << "no Vulkan adapter here";
    const bool openGl = run.out.find(", OpenGL ") != std::string::npos;
    run = Capture({"--list-devices"}, true, "", "VK_LAYER_PATH=/nonexistent ");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Vulkan: TESSARY_VK_VALIDATION asks for the Khronos validation layer, which is "
                                   "not installed (Debian's vulkan-validationlayers): no Vulkan adapter is offered\n"));
    EXPECT_THAT(run.out, Not(HasSubstr(", Vulkan ")));
    if (openGl) {
        EXPECT_THAT(run.out, HasSubstr(", OpenGL "));
    }
}

// An EGL device on which the driver cannot make the context the device needs is no
// adapter, and the listing says which and why: Mesa's drivers, told to offer OpenGL
// 3.0 alone, make no 3.3 core context on any display.
TEST_F(CaptureProgram, ListsTheEglDevicesWhoseDriverIsNotUsable) {
    const platform::d3d8::gl::DriverFacts* driver = platform::d3d8::gl::Driver(0);
    if (!driver || driver->version.find("Mesa") == std::string::npos)
        GTEST_SKIP() << "the first OpenGL driver is not Mesa's";
    const RunResult run = Capture({"--list-devices"}, true, "", "MESA_GL_VERSION_OVERRIDE=3.0 TESSARY_VK=off ");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr(", OpenGL ")));
    EXPECT_THAT(run.out, HasSubstr("\nnot an adapter: OpenGL on " + driver->place +
                                   ": the driver cannot make an OpenGL 3.3 core context\n"));
    EXPECT_THAT(run.out, HasSubstr("  no device HAL: Vulkan is switched off by TESSARY_VK; OpenGL on " + driver->place +
                                   ": the driver cannot make an OpenGL 3.3 core context"));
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
        UsageCase{{"--device", "hal"},
                  "device HAL is not offered on this adapter (Vulkan is switched off by TESSARY_VK; the OpenGL "
                  "driver is switched off by TESSARY_GL); the devices are REF"},
        UsageCase{{"--adapter", "1"}, "adapter 1 is not offered; the adapters are 0 ("},
        UsageCase{{"--fullscreen", "123x45"}, "fullscreen mode 123x45 is not offered; the modes are 640 x 400 x 16"},
        // Steps after the one that ends the program would never run.
        UsageCase{{"--keys", "Esc M"}, "'Esc' ends the program; the steps after it would never run: 'M'"},
        UsageCase{{"--keys", "Alt+X I"}, "'Alt+X' ends the program; the steps after it would never run: 'I'"},
        UsageCase{{"--samples", "4", "--command", "40006", "--keys", "H", "--command", "40011"},
                  "'--command 40006' ends the program; the steps after it would never run: 'H', '--command 40011'"}));

// A run whose last step ends the program writes the frame presented before it.
TEST_F(CaptureProgram, LastStepMayEndTheProgram) {
    const RunResult run = Capture({"--keys", "M Esc", "--out", "m.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("m.png"));
}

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

// Standard output takes the picture itself, named "-" or /dev/stdout, into a file
// or a pipe, after what is already there; the name of the picture is then not
// printed into it. A link of the test's own stands for /dev/stdout, so that a fault
// that replaces the destination cannot touch /dev.
TEST_F(CaptureProgram, PictureToStandardOutput) {
    ASSERT_EQ(Capture({"--out", "file.png"}).status, 0);
    const std::string file = Slurp(dir + "/file.png");
    ASSERT_THAT(file, ::testing::StartsWith("\x89PNG"));
    ASSERT_EQ(symlink("/proc/self/fd/1", (dir + "/stdout").c_str()), 0);
    const std::string program = Quote(TESSARY_CAPTURE_PROGRAM);
    for (const char* name : {"-", "stdout"}) {
        for (const char* into : {" >got", " | cat >got"}) {
            const std::string command = "cd " + Quote(dir) + " && { printf before; TESSARY_GL=off TESSARY_VK=off " +
                                        program + " --out " + name + " 2>/dev/null; }" + into;
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            const std::string got = Slurp(dir + "/got");
            EXPECT_TRUE(got == "before" + file) << command << ": " << got.size() << " bytes, not 6 + " << file.size();
            unlink((dir + "/got").c_str());
        }
    }
    EXPECT_TRUE(S_ISLNK([&] {
        struct stat info {};
        lstat((dir + "/stdout").c_str(), &info);
        return info.st_mode;
    }()));
    EXPECT_THAT(DirectoryEntries(dir), ::testing::ElementsAre("file.png", "stdout"));
}

// What cannot be written fails with the system's reason and exit status 1: the
// picture into a full device (a node of the test's own, so that a fault that
// replaces it cannot touch /dev), the help and the listing into a full standard output.
TEST_F(CaptureProgram, OutputThatCannotBeWrittenFails) {
    if (mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        const RunResult run = Capture({"--out", "full"});
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr("tessary-capture: cannot write full: No space left on device"));
        EXPECT_THAT(run.out, IsEmpty());
        struct stat info {};
        ASSERT_EQ(lstat((dir + "/full").c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    for (const char* what : {"--help", "--list-devices"}) {
        const RunResult run = Capture({what}, false, "/dev/full");
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_THAT(run.err, HasSubstr("tessary-capture: cannot write to standard output: No space left on device"))
            << what;
    }
    // The name of a written picture is output too.
    const RunResult run = Capture({"--out", "p.png"}, false, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write to standard output"));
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

    ASSERT_TRUE(output::WritePng(dir + "/here.png", result.image, &error)) << error;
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
