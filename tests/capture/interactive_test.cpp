// The interactive program without a desktop display, and what counts as one.
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fresh_run.h"
#include "platform/d3d8/factory.h"
#include "platform/display/desktop.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"
#include "capture_run.h"
#include "tests/doubles/recording.h"
#include "tests/support/program_run.h"
#include "util/frame_timer.h"

namespace capture {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Sets or removes an environment variable for the length of a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (hadOld_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

TEST(DesktopDisplay, ReachableWhenTheEnvironmentNamesOne) {
    const struct {
        const char* display;
        const char* wayland;
        bool reachable;
    } cases[] = {
        {nullptr, nullptr, false}, {"", "", false}, {":0", nullptr, true}, {nullptr, "wayland-0", true},
        {"", "wayland-1", true},
    };
    for (const auto& c : cases) {
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::display::DesktopReachable(), c.reachable)
            << (c.display ? c.display : "unset") << " " << (c.wayland ? c.wayland : "unset");
    }
}

// Without a desktop display the program says what it needs and where the pictures come from.
TEST(InteractiveProgram, WithoutADisplayPointsToTheCaptureTool) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + TESSARY_PROGRAM + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(output, HasSubstr("tessary needs a graphical display"));
    EXPECT_THAT(output, HasSubstr("tessary-capture renders the probe to PNG files"));
}

// The command line: --help and --version are answered whether a display is named
// or not (an unreachable one shows that none is opened); anything else is a usage
// error, whose message names the argument, before any display is looked for.
TEST(InteractiveProgram, CommandLine) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // in standard output
        const char* err;  // in standard error
    } cases[] = {
        {{"--help"}, 0, "usage: tessary [--help] [--version]", ""},
        {{"-h"}, 0, "usage: tessary", ""},
        {{"--version"}, 0, "tessary ", ""},
        {{"--frobnicate"}, 2, "", "tessary: unknown argument \"--frobnicate\"\n\nusage: tessary"},
        {{"file.png"}, 2, "", "unknown argument \"file.png\""},
        {{"--help", "--version"}, 2, "", "\"--help\" takes nothing after it, not \"--version\""},
        {{"--version", "x"}, 2, "", "\"--version\" takes nothing after it"},
    };
    tessary::testing::ScratchDirectory directory;
    for (const char* display : {"", ":4242"}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = {"-u", "WAYLAND_DISPLAY", std::string("DISPLAY=") + display,
                                             TESSARY_PROGRAM};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const tessary::testing::ProgramRun run = tessary::testing::RunProgram("env", args, directory.Path());
            const std::string what = c.args[0] + " with DISPLAY=\"" + display + "\"";
            EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
            EXPECT_THAT(run.out, HasSubstr(c.out)) << what;
            EXPECT_THAT(run.err, HasSubstr(c.err)) << what;
            EXPECT_EQ(c.status == 0 ? run.err : run.out, "") << what;
            EXPECT_THAT(run.err, Not(HasSubstr("needs a graphical display"))) << what;
        }
    }
}

// A failure of the program itself is reported with its message, and no picture.
TEST(CaptureRun, ProgramFailureIsReported) {
    FreshRun fresh;
    {
        platform::d3d8::ScopedDirect3DFactory hook(platform::d3d8::ScopedDirect3DFactory::Unavailable());
        ProbeApp app;
        const CaptureResult result = RunCapture(app, fresh.session.display, Options{});
        EXPECT_EQ(result.outcome, CaptureResult::Failed);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.image.width, 0u);
    }
}

// A frame that fails ends the program without a message box; the capture says so
// instead of writing the picture of a frame before.
TEST(CaptureRun, FailedFrameIsReported) {
    FreshRun fresh;
    platform::d3d8::Recorder recorder;
    platform::d3d8::ScopedDirect3DFactory hook(recorder.Factory());
    // After the first frame the device is lost, and cannot be reset for want of memory.
    recorder.Fail("TestCooperativeLevel", D3DERR_DEVICENOTRESET).After(1);
    recorder.Fail("Reset", D3DERR_OUTOFVIDEOMEMORY);
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--keys", "Up"}, &options, &error)) << error;
    ProbeApp app;
    const CaptureResult result = RunCapture(app, fresh.session.display, options);
    EXPECT_EQ(result.outcome, CaptureResult::Failed);
    EXPECT_THAT(result.error, HasSubstr("Not enough video memory."));
    EXPECT_GE(recorder.Count("Reset"), 1u);
}

}  // namespace
}  // namespace capture
