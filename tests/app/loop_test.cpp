#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_scene.h"

namespace {

using platform::display::HeadlessDisplay;
using tessary_test::CmdSceneRedraw;

// Runs the whole program on a scripted display: each scripted action happens on an
// idle turn of the loop, and when the script ends the close box is pressed.
class LoopTest : public tessary_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        StandardAdapter("Card");
        HookDirect3D();
    }
    int RunProgram() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL); }
    // Notes the number of frames drawn so far, on the script's turn.
    void Mark(std::vector<int>& marks) {
        display().Then([this, &marks](HeadlessDisplay&) { marks.push_back(scene->Count("DrawFrame")); });
    }
    void Post(WORD command) {
        display().Then([this, command](HeadlessDisplay&) { PostMessageA(scene->mainWindow, WM_COMMAND, command, 0); });
    }
};

// A frame asked for is drawn within an idle turn or two; the script therefore looks
// a few turns later and checks that the count then stands still.
TEST_F(LoopTest, WindowedIdleLoopDrawsOnlyWhenAFrameIsAskedFor) {
    std::vector<int> marks;
    for (int i = 0; i < 4; ++i) Mark(marks);  // start-up's frame, then idle
    Post(CmdSceneRedraw);
    for (int i = 0; i < 4; ++i) Mark(marks);  // exactly one frame for the command, then idle
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(marks.size(), 8u);
    EXPECT_EQ(marks[2], 1);
    EXPECT_EQ(marks[3], 1);
    EXPECT_EQ(marks[6], 2);
    EXPECT_EQ(marks[7], 2);
    // The close box ended the run through the shutdown.
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
}

// Waits until `done` holds, at most a minute: a loaded machine may leave the loop's
// thread unscheduled for seconds.
bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// An idle window owes no frame, so the loop sleeps in the wait instead of polling; a
// message (here posted by another thread, as a desktop's input or a timer would come)
// wakes it and gets its one frame, and then the loop sleeps again.
TEST_F(LoopTest, AnIdleWindowSleepsUntilTheNextMessage) {
    display().SetCloseWhenScriptEnds(false);
    HWND window = nullptr;
    display().Then([&](HeadlessDisplay&) { window = scene->mainWindow; });
    bool slept = false, sleptAgain = false;
    int framesAsleep = -1, framesAfterWaking = -1;
    std::thread user([&] {
        // The counts are read only while the loop's thread is blocked.
        slept = WaitUntil([&] { return display().Blocked(); });
        const uint64_t waits = display().BlockedWaits();
        framesAsleep = scene->Count("DrawFrame");
        PostMessageA(window, WM_COMMAND, CmdSceneRedraw, 0);
        sleptAgain = WaitUntil([&] { return display().Blocked() && display().BlockedWaits() > waits; });
        framesAfterWaking = scene->Count("DrawFrame");
        PostMessageA(window, WM_COMMAND, CmdExit, 0);
    });
    EXPECT_EQ(RunProgram(), 0);
    user.join();
    EXPECT_TRUE(slept);
    EXPECT_TRUE(sleptAgain);
    EXPECT_EQ(framesAsleep, 1);      // the start's frame
    EXPECT_EQ(framesAfterWaking, 2);  // and exactly the one the command asked for
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
}

TEST_F(LoopTest, FullscreenDrawsOnEveryIdleTurnWithAShortSleep) {
    std::vector<int> marks;
    display().Then([this](HeadlessDisplay& d) { d.PressKey(scene->mainWindow, VK_RETURN, platform::display::ModAlt); });
    Mark(marks);
    Mark(marks);
    Mark(marks);
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_GT(marks[1], marks[0]);
    EXPECT_GT(marks[2], marks[1]);
    EXPECT_EQ(recorder.Count("Reset"), 1u);  // Alt+Enter switched to fullscreen by a reset
}

TEST_F(LoopTest, MinimisedWindowWaitsForMessagesAndDrawsNothing) {
    std::vector<int> marks;
    size_t levelTests = 0;
    for (int i = 0; i < 3; ++i) Mark(marks);
    display().Then([this](HeadlessDisplay& d) { d.Minimise(scene->mainWindow); });
    display().Then([&](HeadlessDisplay&) { levelTests = recorder.Count("TestCooperativeLevel"); });
    Post(CmdSceneRedraw);
    for (int i = 0; i < 3; ++i) Mark(marks);
    display().Then([&](HeadlessDisplay& d) {
        // Nothing was drawn or even tried while minimised.
        EXPECT_FALSE(scene->active);
        EXPECT_TRUE(scene->redrawWanted);
        EXPECT_EQ(recorder.Count("TestCooperativeLevel"), levelTests);
        d.Restore(scene->mainWindow);
    });
    for (int i = 0; i < 3; ++i) Mark(marks);
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(marks.size(), 9u);
    EXPECT_EQ(marks[2], 1);
    EXPECT_EQ(marks[5], 1);  // the command's frame waits for the window to be shown
    EXPECT_EQ(marks[8], 2);
}

TEST_F(LoopTest, KeysReachTheShellThroughTheAcceleratorTable) {
    bool sawFullscreen = false;
    display().Then([this](HeadlessDisplay& d) { d.PressKey(scene->mainWindow, VK_RETURN, platform::display::ModAlt); });
    display().Then([&](HeadlessDisplay&) { sawFullscreen = !scene->windowed; });
    display().Then([this](HeadlessDisplay& d) { d.PressKey(scene->mainWindow, VK_ESCAPE); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(sawFullscreen);
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    EXPECT_EQ(display().PendingActions(), 0u);
}

TEST_F(LoopTest, FailingFrameInTheLoopClosesTheWindowWithoutAMessage) {
    scene->results["DrawFrame"] = E_FAIL;
    EXPECT_EQ(RunProgram(), ExitCodeFailure);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_EQ(scene->Count("DrawFrame"), 1);
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    EXPECT_TRUE(display().MessageBoxes().empty());
}

}  // namespace
