// The interactive program without a desktop display, and what counts as one.
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fresh_run.h"
#include "platform/d3d8/factory.h"
#include "platform/display/desktop.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"
#include "capture_run.h"
#include "util/frame_timer.h"

namespace capture {
namespace {

using ::testing::HasSubstr;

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

}  // namespace
}  // namespace capture
