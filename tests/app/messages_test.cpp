/*
 * Sends window messages to a live scene and checks the answers, the scene's state and the recorded
 * Direct3D calls. The fixture starts the scene before each test, so the main window already exists
 * when a message goes out. A sent message is fully handled before the call returns and its effects
 * can be checked at once, while queued input needs the message pump first. Fullscreen checks
 * switch over with the toggle command and then empty both records. Time moves when a test advances
 * the clock by hand, so frame counts and elapsed times are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/shell_scene.h"
#include "util/frame_timer.h"

namespace {

using platform::display::HeadlessDisplay;
using platform::display::PopupMenuRecord;

class MessagesTest : public tessary_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        StartScene();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(scene->mainWindow, message, wParam, lParam);
    }
    // The switch leaves entries of its own in both records, so they are emptied to let later
    // checks see just what follows. A failed ASSERT leaves this helper but not the test that
    // called it.
    void GoFullscreen() {
        ASSERT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
        ASSERT_FALSE(scene->windowed);
        recorder.Clear();
        scene->ClearSlots();
    }
};

TEST_F(MessagesTest, SizeMessagesFollowTheWindowsVisibility) {
    struct Case {
        WPARAM kind;
        BOOL active;
    };
    // From the second to the fourth case the expected flag differs from the one before, so an
    // ignored message would show up. The last case follows a TRUE and shows that the flag stays
    // set.
    const Case cases[] = {{SIZE_MINIMIZED, FALSE}, {SIZE_RESTORED, TRUE}, {SIZE_MAXHIDE, FALSE},
                          {SIZE_MAXIMIZED, TRUE},  {SIZE_MAXSHOW, TRUE}};
    for (const Case& c : cases) {
        Send(WM_SIZE, c.kind, MAKELPARAM(512, 384));
        EXPECT_EQ(scene->active, c.active) << c.kind;
    }
}

TEST_F(MessagesTest, FullscreenSwallowsMovingSizingMenuKeysAndPowerDown) {
    const WPARAM swallowed[] = {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER};
    for (WPARAM command : swallowed) {
        // Windowed, they reach the default processing.
        EXPECT_EQ(Send(WM_SYSCOMMAND, command), DefWindowProcA(scene->mainWindow, WM_SYSCOMMAND, command, 0))
            << std::hex << command;
    }
    GoFullscreen();
    // Returning 1 instead of calling the default processing is what stops the command.
    for (WPARAM command : swallowed) EXPECT_EQ(Send(WM_SYSCOMMAND, command), 1) << std::hex << command;
    // Compared whole: the same command with its low bits set is not swallowed.
    EXPECT_NE(Send(WM_SYSCOMMAND, SC_KEYMENU | 0x2), 1);
    EXPECT_TRUE(IsWindow(scene->mainWindow));
}

TEST_F(MessagesTest, FullscreenHidesTheCursorAndCountsTheWholeWindowAsClientArea) {
    // Windowed: default processing, and the class cursor stays.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(1, 1)), DefWindowProcA(scene->mainWindow, WM_NCHITTEST, 0, MAKELPARAM(1, 1)));
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(scene->mainWindow), HTCLIENT);
    EXPECT_TRUE(display().CursorVisible());
    GoFullscreen();
    // With every point reported as client area, the system finds no caption or border to act on.
    // Returning TRUE for WM_SETCURSOR keeps the default processing from bringing the class cursor
    // back.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(1, 1)), HTCLIENT);
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(scene->mainWindow), HTCLIENT), TRUE);
    EXPECT_FALSE(display().CursorVisible());
}

TEST_F(MessagesTest, WindowCannotBeTrackedSmallerThan100Pixels) {
    MINMAXINFO info{};
    // Starts below the limit, so the 100 read back can only have been written by the handler
    // through the pointer.
    info.ptMinTrackSize = POINT{10, 10};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);
}

TEST_F(MessagesTest, SuspendQueriesAreAllowedWithoutFurtherAction) {
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), TRUE);
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), TRUE);
    EXPECT_TRUE(scene->Slots().empty());
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(MessagesTest, RightClickOpensTheContextMenuOnlyWhenWindowed) {
    std::vector<std::string> items;
    // The items are read while the menu is being tracked, because its handle is no longer valid
    // once Send returns.
    display().SetPopupMenuResponder([&](HeadlessDisplay&, const PopupMenuRecord& record) -> uint16_t {
        char text[64];
        for (int i = 0; i < GetMenuItemCount(record.menu); ++i) {
            GetMenuStringA(record.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            items.push_back(text);
        }
        // Zero means that nothing was chosen, so no command follows.
        return 0;
    });
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(scene->mainWindow), MAKELPARAM(300, 200));
    ASSERT_EQ(display().PopupMenus().size(), 1u);
    const PopupMenuRecord& menu = display().PopupMenus()[0];
    EXPECT_EQ(menu.owner, scene->mainWindow);
    EXPECT_EQ(menu.screen.x, 300);
    EXPECT_EQ(menu.screen.y, 200);
    EXPECT_EQ(menu.flags & TPM_VERTICAL, TPM_VERTICAL);
    EXPECT_EQ(items, (std::vector<std::string>{"&Change device...", "E&xit"}));
    // The menu loaded for the click is gone once it has been tracked.
    EXPECT_FALSE(IsMenu(menu.menu));
    // Coordinates are unsigned 16-bit values.
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(scene->mainWindow), MAKELPARAM(0xFFFF, 10));
    ASSERT_EQ(display().PopupMenus().size(), 2u);
    EXPECT_EQ(display().PopupMenus()[1].screen.x, 65535);

    GoFullscreen();
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(scene->mainWindow), MAKELPARAM(300, 200));
    EXPECT_EQ(display().PopupMenus().size(), 2u);
}

TEST_F(MessagesTest, ExitFromTheContextMenuClosesTheWindow) {
    display().SetPopupMenuResponder([](HeadlessDisplay&, const PopupMenuRecord&) -> uint16_t { return CmdExit; });
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(scene->mainWindow), MAKELPARAM(300, 200));
    // The choice may come back as a queued command, so the queue is emptied before the window is
    // checked.
    PumpMessages();
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
}

TEST_F(MessagesTest, ChangeDeviceAndToggleDoNothingWhenNotActiveOrNotReady) {
    struct Case {
        const char* name;
        BOOL active, ready;
    };
    // These are all the combinations with at least one flag off: either one alone is enough to
    // block both commands.
    const Case cases[] = {{"minimised", FALSE, TRUE}, {"paused", TRUE, FALSE}, {"both", FALSE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly and not through Pause, so a pause count other than 0 would have to come
        // from the command handler.
        scene->active = c.active;
        scene->ready = c.ready;
        EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
        EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
        EXPECT_TRUE(display().DialogsOpened().empty());
        EXPECT_TRUE(scene->windowed);
        EXPECT_EQ(pauseCount, 0);
        EXPECT_TRUE(recorder.Calls().empty());
    }
}

TEST_F(MessagesTest, ExitCommandClosesTheWindow) {
    EXPECT_EQ(Send(WM_COMMAND, CmdExit), 0);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
}

TEST_F(MessagesTest, MenuLoopPausesTheSystem) {
    Send(WM_ENTERMENULOOP);
    EXPECT_FALSE(scene->ready);
    EXPECT_EQ(pauseCount, 1);
    Send(WM_EXITMENULOOP);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    EXPECT_EQ(pauseCount, 0);
}

TEST_F(MessagesTest, PaintDrawsWhenReadyAndShowsTheLastFrameAgainWhenNot) {
    // A frame needs elapsed time to be drawn, so the clock moves before the paint.
    clock.Advance(0.02);
    Send(WM_PAINT);
    EXPECT_EQ(scene->Count("DrawFrame"), 1);
    EXPECT_EQ(recorder.Count("Present"), 1u);
    scene->Pause(TRUE);
    Send(WM_PAINT);
    EXPECT_EQ(scene->Count("DrawFrame"), 1);
    EXPECT_EQ(recorder.Count("Present"), 2u);
    // Still the one test made for the drawn frame: presenting the old picture again does not ask
    // for the device's state.
    EXPECT_EQ(recorder.Count("TestCooperativeLevel"), 1u);
    // Balances the pause taken above.
    scene->Pause(FALSE);
}

TEST_F(MessagesTest, FailingFrameDuringPaintClosesTheWindowWithoutAMessage) {
    scene->results["DrawFrame"] = E_FAIL;
    clock.Advance(0.02);
    Send(WM_PAINT);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_TRUE(display().MessageBoxes().empty());
}

TEST_F(MessagesTest, MouseMovesReachTheDeviceInClientCoordinates) {
    display().MovePointer(scene->mainWindow, POINT{37, 21});
    PumpMessages();
    // Other moves may have been recorded earlier, so the last one is compared: x, y and the flags
    // argument.
    const auto moves = recorder.Calls("SetCursorPosition");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().ints, (std::vector<int64_t>{37, 21, 0}));
}

TEST_F(MessagesTest, MovingTheWindowStopsTheClockUntilTheMoveEnds) {
    clock.Advance(0.5);
    Send(WM_ENTERSIZEMOVE);
    clock.Advance(0.5);
    Send(WM_PAINT);  // inside the move loop: no elapsed time, no frame
    EXPECT_EQ(scene->Count("DrawFrame"), 0);
    Send(WM_EXITSIZEMOVE);
    clock.Advance(0.125);
    // The clock has moved 1.125 seconds in all, but the 0.5 before the move and the 0.5 during it
    // are not counted; just the 0.125 after its end remains.
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.125f);
    EXPECT_TRUE(scene->redrawWanted);
}

}  // namespace
