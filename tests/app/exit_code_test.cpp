/*
 * Runs the whole program through WinMain once for each way a run can end, and compares the exit
 * status, the message boxes and the windows left over. Arrange has to prepare adapters, faults,
 * replies and key presses beforehand, because RunProgram does not return until the program has
 * ended. The display, recorder and scene come from the ShellTest fixture, which is torn down and
 * set up again between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/factory.h"
#include "tests/support/shell_scene.h"

namespace {

using platform::d3d8::ScopedDirect3DFactory;
using platform::d3d8::StandInDevice;
using platform::display::HeadlessDisplay;

// How a run ends.
enum class End { Escape, CloseDuringWarning, ScreenTooSmall, NoDirect3D, FailedFullscreen, FailingFrame };

class ExitCodeTest : public tessary_test::ShellTest {
protected:
    int RunProgram() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL); }
    // The press is queued with Then, and the lambda reads scene->mainWindow only when it runs; at
    // the time of this call the program has not made its window yet.
    void Press(uint32_t key, uint32_t modifiers = 0) {
        display().Then([this, key, modifiers](HeadlessDisplay& d) { d.PressKey(scene->mainWindow, key, modifiers); });
    }
    void Arrange(End end) {
        switch (end) {
        case End::Escape:
            StandardAdapter("Card");
            Press(VK_ESCAPE);
            break;
        case End::CloseDuringWarning:
            standIn.Adapter("Card").StandardModes().Hal(StandInDevice::Hardware().FailCreate(D3DERR_NOTAVAILABLE)).Ref();
            display().SetMessageBoxResponder([this](const platform::display::MessageBoxRecord&) {
                // SendMessageA is synchronous, so the close has been handled before the warning
                // box returns IDOK to the start-up code.
                SendMessageA(scene->mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
                return IDOK;
            });
            break;
        case End::ScreenTooSmall:
            display().SetMonitors({HeadlessDisplay::MakeMonitor(0, 320, 240)});
            break;
        case End::NoDirect3D:
            // Held in a member because it must outlast Arrange and cover RunProgram. The return
            // skips HookDirect3D for this case.
            unavailable_ = std::make_unique<ScopedDirect3DFactory>(ScopedDirect3DFactory::Unavailable());
            return;
        case End::FailedFullscreen:
            StandardAdapter("Card");
            // Only Reset fails, so start-up succeeds and the queued Alt+Enter is what runs into
            // the error.
            recorder.Fail("Reset", D3DERR_INVALIDCALL);
            Press(VK_RETURN, platform::display::ModAlt);
            break;
        case End::FailingFrame:
            StandardAdapter("Card");
            scene->results["DrawFrame"] = E_FAIL;
            break;
        }
        HookDirect3D();
    }

private:
    std::unique_ptr<ScopedDirect3DFactory> unavailable_;
};

// Whoever started the program can tell a run that a failure ended, at start-up or
// later, from the user's own exit; the message boxes stay as they are.
TEST_F(ExitCodeTest, ARunEndedByAFailureExitsWithAFailureStatus) {
    struct Case {
        const char* name;
        End end;
        int status;
        std::vector<std::string> boxes;  // the start of each message box's text
    };
    const Case cases[] = {
        {"Esc", End::Escape, 0, {}},
        {"the close box while the start's fallback warning is open", End::CloseDuringWarning, 0,
         {"Generic application error."}},
        {"a screen too small for any device", End::ScreenTooSmall, ExitCodeFailure,
         {"Could not find any compatible Direct3D\ndevices."}},
        {"no Direct3D", End::NoDirect3D, ExitCodeFailure, {"Could not initialize Direct3D."}},
        {"a failed switch to fullscreen", End::FailedFullscreen, ExitCodeFailure,
         {"Could not reset the Direct3D device."}},
        {"a failing frame", End::FailingFrame, ExitCodeFailure, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp before the body, hence TearDown first; the last SetUp
        // is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        Arrange(c.end);
        EXPECT_EQ(RunProgram(), c.status);
        const std::vector<std::string> texts = MessageBoxTexts();
        ASSERT_EQ(texts.size(), c.boxes.size());
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The size check above keeps c.boxes[i] in range.
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind(c.boxes[i], 0), 0u) << texts[i];
        EXPECT_TRUE(display().Windows().empty());
    }
}

}  // namespace
