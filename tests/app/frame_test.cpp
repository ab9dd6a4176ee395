#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/device_dialog.h"
#include "tests/support/shell_scene.h"
#include "util/frame_timer.h"

namespace {

class FrameTest : public tessary_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        StartScene();
    }
    // Merges scene operations and Direct3D calls into one ordered list, limited to those of a
    // frame or a reset. Names left out of this set can't make a comparison fail, so a new step of
    // the frame has to be added here to be checked.
    std::vector<std::string> FrameEvents() {
        return Timeline({"TestCooperativeLevel", "UpdateFrame", "DrawFrame", "Present", "ReleaseVolatileResources",
                         "Reset", "RestoreDeviceResources", "d3d.GetAdapterDisplayMode"});
    }
};

TEST_F(FrameTest, FrameUpdatesDrawsPresentsAndClearsTheRedrawRequest) {
    clock.Advance(0.02);
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_EQ(FrameEvents(), (std::vector<std::string>{"TestCooperativeLevel", "UpdateFrame",
                                                       "d3d.GetAdapterDisplayMode", "DrawFrame", "Present"}));
    const platform::d3d8::Call* present = recorder.Find("Present");
    ASSERT_NE(present, nullptr);
    // Four null arguments: the whole back buffer goes to the whole client area of the device's own
    // window.
    EXPECT_EQ(present->ints, (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_FALSE(scene->redrawWanted);
    // The text is width, height, colour depth and sample type, joined by x; the final 0 is
    // D3DMULTISAMPLE_NONE.
    EXPECT_STREQ(scene->modeStats, "512x384x32x0");
}

TEST_F(FrameTest, LostDeviceSkipsFramesUntilItCanBeReset) {
    // One answer for each of the next two steps: the first finds the device still lost and does
    // nothing more, the second finds it ready for a reset.
    recorder.Script("TestCooperativeLevel", {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    // Meanwhile the desktop went to 16 bits; the windowed back buffer follows it.
    standIn.At(0).Desktop(1024, 768, D3DFMT_R5G6B5);
    clock.Advance(0.02);
    // A lost device is a state to wait out, not an error, so the step returns S_OK and the redraw
    // request stays.
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_TRUE(scene->redrawWanted);
    EXPECT_EQ(scene->StepFrame(), S_OK);
    // The display mode is read before the reset, which is how the back buffer gets the new desktop
    // format. The step that resets neither updates nor draws; drawing waits for the next step.
    EXPECT_EQ(FrameEvents(),
              (std::vector<std::string>{"TestCooperativeLevel", "TestCooperativeLevel", "d3d.GetAdapterDisplayMode",
                                        "ReleaseVolatileResources", "Reset", "RestoreDeviceResources"}));
    EXPECT_EQ(scene->adapters[0].desktopMode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(scene->presentParams.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    // The next frame draws on the reset device.
    clock.Advance(0.02);
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_EQ(scene->Count("DrawFrame"), 1);
}

TEST_F(FrameTest, FailuresOfTheFrameAreReturned) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        HRESULT expected;
        int draws;
        size_t presents;
    };
    // The draw and present counts tell how far each frame got: a failure before drawing leaves
    // both at 0, while a failing draw is counted once but not presented.
    const std::vector<Case> cases = {
        {"cooperative level broken",
         [&] { recorder.Script("TestCooperativeLevel", {D3DERR_DRIVERINTERNALERROR}); },
         D3DERR_DRIVERINTERNALERROR, 0, 0},
        {"reset refused", [&] {
             recorder.Script("TestCooperativeLevel", {D3DERR_DEVICENOTRESET});
             recorder.Script("Reset", {D3DERR_INVALIDCALL});
         },
         D3DERR_INVALIDCALL, 0, 0},
        {"update fails", [&] { scene->results["UpdateFrame"] = E_OUTOFMEMORY; }, E_OUTOFMEMORY, 0, 0},
        {"draw fails", [&] { scene->results["DrawFrame"] = E_FAIL; }, E_FAIL, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one scene, so the recorded calls, the leftover faults, the scene's
        // counts and its scripted results must go before the next case is arranged.
        recorder.Clear();
        recorder.ClearFaults();
        scene->ClearSlots();
        scene->results.clear();
        // Set by hand so that the check at the end shows that a failed frame leaves the request
        // standing.
        scene->redrawWanted = TRUE;
        c.arrange();
        clock.Advance(0.02);
        EXPECT_EQ(scene->StepFrame(), c.expected);
        EXPECT_EQ(scene->Count("DrawFrame"), c.draws);
        EXPECT_EQ(recorder.Count("Present"), c.presents);
        EXPECT_TRUE(scene->redrawWanted);
    }
}

TEST_F(FrameTest, StoppedClockSkipsTheFrameAndKeepsTheRedrawRequest) {
    // Time passes both before and after the stop, so the frame is skipped because the clock is
    // stopped and not because no time went by.
    clock.Advance(0.5);
    FrameTimer(ClockStop);
    clock.Advance(0.5);
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_EQ(scene->Count("UpdateFrame"), 0);
    EXPECT_EQ(scene->Count("DrawFrame"), 0);
    EXPECT_EQ(recorder.Count("Present"), 0u);
    EXPECT_TRUE(scene->redrawWanted);
}

TEST_F(FrameTest, NoTimePassedMeansNoFrame) {
    clock.Advance(0.02);
    ASSERT_EQ(scene->StepFrame(), S_OK);
    scene->redrawWanted = TRUE;
    // The first step used up the 0.02 s and the clock has not moved since, so this one succeeds
    // without drawing and the count stays at 1.
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_EQ(scene->Count("DrawFrame"), 1);
    EXPECT_TRUE(scene->redrawWanted);
}

TEST_F(FrameTest, ModeStatsShowTheDesktopDepthOfTheAdapter) {
    struct Case {
        D3DFORMAT desktop;
        const char* expected;
    };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, "512x384x32x0"},
        {D3DFMT_A8R8G8B8, "512x384x16x0"},
        {D3DFMT_R5G6B5, "512x384x16x0"},
        {D3DFMT_X1R5G5B5, "512x384x16x0"},
    };
    for (const Case& c : cases) {
        standIn.At(0).Desktop(1024, 768, c.desktop);
        // More than the one second between rewrites, so each case gets a newly written text.
        clock.Advance(1.5);
        ASSERT_EQ(scene->StepFrame(), S_OK);
        EXPECT_STREQ(scene->modeStats, c.expected) << c.desktop;
    }
}

// Fullscreen stands in for a mode switch, so the depth is that of the fullscreen
// mode while it lasts, and the desktop's again once the window is back.
TEST_F(FrameTest, ModeStatsShowTheDepthOfTheFullscreenMode) {
    struct Case {
        D3DFORMAT format;
        const char* fullscreen;
    };
    const Case cases[] = {{D3DFMT_R5G6B5, "800x600x16x0"}, {D3DFMT_X8R8G8B8, "800x600x32x0"}};
    for (const Case& c : cases) {
        DeviceRecord& record = scene->CurrentDeviceRecord();
        // Makes the 800-wide mode of the wanted format the device's current one, which the switch
        // to fullscreen then uses. Without a match the earlier choice would stay and the text
        // comparison below would fail.
        for (UINT i = 0; i < record.modeCount; ++i) {
            if (record.modes[i].width == 800 && record.modes[i].format == c.format) record.currentMode = i;
        }
        ASSERT_EQ(SendMessageA(scene->mainWindow, WM_COMMAND, CmdToggleFullscreen, 0), 0);
        ASSERT_FALSE(scene->windowed);
        clock.Advance(1.5);
        ASSERT_EQ(scene->StepFrame(), S_OK);
        EXPECT_STREQ(scene->modeStats, c.fullscreen);
        ASSERT_EQ(SendMessageA(scene->mainWindow, WM_COMMAND, CmdToggleFullscreen, 0), 0);
        ASSERT_TRUE(scene->windowed);
        // Again past the one-second limit, so the text checked below was written after the return
        // to the window.
        clock.Advance(1.5);
        ASSERT_EQ(scene->StepFrame(), S_OK);
        EXPECT_STREQ(scene->modeStats, "512x384x32x0");
    }
}

// The clock starts at 100 s. The text is written at 100.5 and left alone at 101.0 and at 101.5,
// which is exactly 1.0 s later; at 101.75 the gap is 1.25 s and it is written again.
TEST_F(FrameTest, ModeStatsAreRewrittenOnlyAfterMoreThanASecond) {
    clock.Advance(0.5);  // 100.5 s
    ASSERT_EQ(scene->StepFrame(), S_OK);
    EXPECT_STREQ(scene->modeStats, "512x384x32x0");
    EXPECT_FLOAT_EQ(statsLastTime, 100.5f);
    // Changed directly, without a reset, so that nothing but the elapsed time can cause a rewrite;
    // the last field turns from 0 to 4 when it happens.
    scene->presentParams.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    clock.Advance(0.5);  // within the same second
    ASSERT_EQ(scene->StepFrame(), S_OK);
    EXPECT_STREQ(scene->modeStats, "512x384x32x0");
    clock.Advance(0.5);  // exactly one second later: not yet
    ASSERT_EQ(scene->StepFrame(), S_OK);
    EXPECT_STREQ(scene->modeStats, "512x384x32x0");
    clock.Advance(0.25);
    ASSERT_EQ(scene->StepFrame(), S_OK);
    EXPECT_STREQ(scene->modeStats, "512x384x32x4");
    // One read for each of the two rewrites; the two frames between them did not query the
    // adapter.
    EXPECT_EQ(recorder.Count("GetAdapterDisplayMode"), 2u);
}

TEST_F(FrameTest, ModeStatsKeepTheirTextWhenTheDisplayModeCannotBeRead) {
    clock.Advance(1.5);
    ASSERT_EQ(scene->StepFrame(), S_OK);
    recorder.Fail("GetAdapterDisplayMode", D3DERR_INVALIDCALL);
    // The desktop really changes to 16 bits, so a text that still says 32 proves that the failed
    // read left it alone. The frame itself goes on and is drawn.
    standIn.At(0).Desktop(1024, 768, D3DFMT_R5G6B5);
    clock.Advance(1.5);
    EXPECT_EQ(scene->StepFrame(), S_OK);
    EXPECT_STREQ(scene->modeStats, "512x384x32x0");
    EXPECT_EQ(scene->Count("DrawFrame"), 2);
}

// Two pauses bring pauseCount to 2. The first resume lowers it to 1 and changes nothing else; the
// second reaches 0, which makes the scene ready, asks for a redraw and restarts the clock.
TEST_F(FrameTest, PausesNestAndOnlyTheLastResumeRestartsTheClock) {
    clock.Advance(0.5);
    scene->Pause(TRUE);
    scene->Pause(TRUE);
    clock.Advance(1.0);
    scene->Pause(FALSE);
    EXPECT_EQ(pauseCount, 1);
    EXPECT_FALSE(scene->ready);
    EXPECT_FALSE(scene->redrawWanted);
    clock.Advance(1.0);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.0f);  // still stopped
    scene->Pause(FALSE);
    EXPECT_EQ(pauseCount, 0);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    clock.Advance(0.25);
    // Neither the 0.5 s before the pauses nor the 2.0 s during them is counted.
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.25f);  // counts from the resume only
}

}  // namespace

// A device change within a second of the last rewrite of the mode statistics: the
// next frame shows the new device's mode and sample count, and the frames after it
// go back to the once-a-second rule.
class ModeStatsAfterDeviceChangeTest : public tessary_test::ShellTest {
protected:
    // The hardware device offers just two sample types, none and four, so entry 1 of the dialog's
    // list is the four-sample one.
    void SetUp() override {
        ShellTest::SetUp();
        standIn.Adapter("Card")
            .StandardModes()
            .Hal(platform::d3d8::StandInDevice::Hardware().MultiSample(
                {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}))
            .Ref();
        ASSERT_EQ(CreateScene(), S_OK);
    }
    LRESULT Command(WORD id) { return SendMessageA(scene->mainWindow, WM_COMMAND, id, 0); }
};

TEST_F(ModeStatsAfterDeviceChangeTest, NextFrameShowsTheNewDevice) {
    struct Case {
        const char* name;
        // Runs between two frames. A failed ASSERT in here leaves only the lambda; the loop
        // carries on with the case.
        std::function<void()> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"four samples chosen in the dialog",
         [&] {
             display().SetDialogResponder([](platform::display::HeadlessDisplay& d, HWND dialog) {
                 d.PickComboItem(dialog, IdcMultiSampleList, 1);  // "4 samples"
                 d.ClickButton(dialog, IDOK);
             });
             ASSERT_EQ(Command(CmdChangeDevice), 0);
             ASSERT_EQ(scene->presentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
         },
         "512x384x32x4"},
        {"switch to fullscreen",
         [&] {
             ASSERT_EQ(Command(CmdToggleFullscreen), 0);
             ASSERT_FALSE(scene->windowed);
         },
         "640x480x32x0"},
        {"window resized",
         [&] {
             RECT rect{};
             GetWindowRect(scene->mainWindow, &rect);
             // The window grows by 100 and 50 while its frame keeps its size, so the client area
             // goes from 512x384 to 612x434.
             display().MoveWindowTo(scene->mainWindow, RECT{rect.left, rect.top, rect.right + 100, rect.bottom + 50});
             PumpMessages();
             ASSERT_EQ(recorder.Count("Reset"), 1u);
         },
         "612x434x32x0"},
        {"lost device reset onto a 16-bit desktop",
         [&] {
             recorder.Script("TestCooperativeLevel", {D3DERR_DEVICENOTRESET});
             standIn.At(0).Desktop(1024, 768, D3DFMT_R5G6B5);
             // This step only resets the device and draws nothing, so the draw counts after the
             // change are the same as in the other cases.
             ASSERT_EQ(scene->StepFrame(), S_OK);
             ASSERT_EQ(recorder.Count("Reset"), 1u);
         },
         "512x384x16x0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The text is written here, and the frame after the change comes 0.2 s later. Under the
        // once-a-second rule alone it would still show the old device.
        clock.Advance(0.5);
        ASSERT_EQ(scene->StepFrame(), S_OK);
        ASSERT_STREQ(scene->modeStats, "512x384x32x0");
        // Drops the calls of start-up and the first frame, so the Reset counts in the changes are
        // their own. The scene's counts are kept, which is why DrawFrame reaches 2 and then 3.
        recorder.Clear();

        clock.Advance(0.1);
        c.change();
        clock.Advance(0.1);
        ASSERT_EQ(scene->StepFrame(), S_OK);
        EXPECT_EQ(scene->Count("DrawFrame"), 2);
        EXPECT_STREQ(scene->modeStats, c.expected);

        // Steady frames within the second do not read the display mode again.
        const size_t reads = recorder.Count("GetAdapterDisplayMode");
        // Now 0.3 s after the first frame, still within the second.
        clock.Advance(0.1);
        scene->redrawWanted = TRUE;
        ASSERT_EQ(scene->StepFrame(), S_OK);
        EXPECT_EQ(scene->Count("DrawFrame"), 3);
        EXPECT_EQ(recorder.Count("GetAdapterDisplayMode"), reads);
    }
}
