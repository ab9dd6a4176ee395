/*
 * Checks how the shell resets, recreates and releases its Direct3D device when the window is
 * resized, the window mode changes, the device dialog is used or the program closes. The tests
 * send messages to the main window, with dialogs and message boxes answered by responders set
 * beforehand, and then compare one merged timeline of scene operations and device calls with the
 * expected order. A reset releases and restores only the volatile resources, while a recreation
 * releases both kinds and the device itself before a new one is made. Failures without a way back
 * end in a message box and a destroyed main window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/device_dialog.h"
#include "tests/support/shell_scene.h"

namespace {

using platform::d3d8::Call;
using platform::d3d8::StandInDevice;
using platform::display::HeadlessDisplay;

// The scene's resource operations and the device calls whose order matters.
const std::set<std::string> lifecycleEvents = {
    "ApplyWindowStyle",         "CreateDeviceResources", "RestoreDeviceResources", "ReleaseVolatileResources",
    "ReleaseDeviceResources",   "ShutdownOnce",          "d3d.CreateDevice",       "Reset",
    "Release",                  "d3d.Release"};

class LifecycleTest : public tessary_test::ShellTest {
protected:
    // SendMessageA returns only after the command has been handled, including any dialog or
    // message box it opens, so tests can check the outcome on the next line.
    LRESULT Command(WORD id) { return SendMessageA(scene->mainWindow, WM_COMMAND, id, 0); }
    // Answers the next device dialog by acting on its controls.
    void OnDialog(std::function<void(HeadlessDisplay&, HWND)> user) { display().SetDialogResponder(user); }
    std::vector<std::string> EventsSinceStart() {
        std::vector<std::string> all = Timeline(lifecycleEvents);
        // Drop the start-up: everything up to and including the first RestoreDeviceResources.
        auto first = std::find(all.begin(), all.end(), "RestoreDeviceResources");
        // If start-up never got as far as a restore, the full list is returned, so the comparison
        // fails with the evidence in view.
        return std::vector<std::string>(first == all.end() ? all.begin() : first + 1, all.end());
    }
    // The argument first is the index of the params pointer within the call: 0 for Reset, 4 for
    // CreateDevice, which takes adapter, type, window and flags before it. In the result, 0 is the
    // width, 1 the height, 2 the format and 7 the windowed flag. The call must hold at least first
    // + 14 values.
    static std::vector<int64_t> PresentParams(const Call& call, size_t first) {
        // Reset(params) and CreateDevice(..., params, out): 1 for the pointer, then 13 fields.
        return std::vector<int64_t>(call.ints.begin() + static_cast<long>(first) + 1,
                                    call.ints.begin() + static_cast<long>(first) + 14);
    }
};

// The order of a full device change. Resources go before the device that owns them, the old device
// goes before the new one is created, and the new one gets its lasting resources before the
// volatile ones.
const std::vector<std::string> recreation = {"ReleaseVolatileResources", "ReleaseDeviceResources", "Release",
                                             "ApplyWindowStyle",         "d3d.CreateDevice",       "CreateDeviceResources",
                                             "RestoreDeviceResources"};

TEST_F(LifecycleTest, SizeChangeResetsTheDeviceToTheNewClientArea) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    const std::string statsBefore = scene->deviceStats;
    RECT rect{};
    GetWindowRect(scene->mainWindow, &rect);
    // The left edge moves by 10 and the right by 110, the top by 20 and the bottom by 70: 100
    // wider and 50 taller, which takes the 512x384 client area to 612x434.
    display().MoveWindowTo(scene->mainWindow, RECT{rect.left + 10, rect.top + 20, rect.right + 110, rect.bottom + 70});
    PumpMessages();
    EXPECT_EQ(EventsSinceStart(),
              (std::vector<std::string>{"ReleaseVolatileResources", "Reset", "RestoreDeviceResources"}));
    const Call* reset = recorder.Find("Reset");
    ASSERT_NE(reset, nullptr);
    // Int(0) is the params pointer, so the fields start at 1.
    EXPECT_EQ(reset->Int(1), 612);  // back-buffer width
    EXPECT_EQ(reset->Int(2), 434);  // and height
    EXPECT_EQ(scene->backBufferDesc.Width, 612u);
    EXPECT_EQ(scene->backBufferDesc.Height, 434u);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    EXPECT_EQ(scene->deviceStats, statsBefore);
}

TEST_F(LifecycleTest, MoveWithoutResizeOnlyAsksForARedraw) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    // Cleared first, so that only the move can have set it again.
    scene->redrawWanted = FALSE;
    RECT rect{};
    GetWindowRect(scene->mainWindow, &rect);
    // All four edges shift by the same amounts, so the size is unchanged and no reset is due.
    display().MoveWindowTo(scene->mainWindow, RECT{rect.left + 30, rect.top + 40, rect.right + 30, rect.bottom + 40});
    PumpMessages();
    EXPECT_EQ(recorder.Count("Reset"), 0u);
    EXPECT_TRUE(scene->redrawWanted);
    // The stored rectangle has to follow plain moves too, because it is the place the window
    // returns to after fullscreen.
    EXPECT_EQ(scene->windowRect.left, rect.left + 30);
    EXPECT_EQ(scene->windowRect.top, rect.top + 40);
}

TEST_F(LifecycleTest, FailedSizeResetIsFatal) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    recorder.Fail("Reset", D3DERR_INVALIDCALL);
    RECT rect{};
    GetWindowRect(scene->mainWindow, &rect);
    display().MoveWindowTo(scene->mainWindow, RECT{rect.left, rect.top, rect.right + 50, rect.bottom});
    PumpMessages();
    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    EXPECT_EQ(display().MessageBoxes()[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
}

TEST_F(LifecycleTest, WindowModeSwitchesResetIntoTheModeAndBackToTheFormerPlace) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    // A copy, taken before the switch, to compare with the window's place after the way back.
    const RECT place = scene->windowRect;
    scene->redrawWanted = FALSE;

    EXPECT_EQ(Command(CmdToggleFullscreen), 0);
    EXPECT_FALSE(scene->windowed);
    EXPECT_FALSE(scene->CurrentDeviceRecord().windowed);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(scene->mainWindow, GWL_STYLE)), 0x90080000u);
    // Read while fullscreen: there the back buffer takes its size and format from the chosen mode
    // and not from the client area.
    const ModeRecord& mode = scene->CurrentModeRecord();
    EXPECT_EQ(scene->presentParams.BackBufferWidth, mode.width);
    EXPECT_EQ(scene->presentParams.BackBufferHeight, mode.height);
    EXPECT_EQ(scene->presentParams.BackBufferFormat, mode.format);
    EXPECT_FALSE(scene->presentParams.Windowed);

    EXPECT_EQ(Command(CmdToggleFullscreen), 0);
    EXPECT_TRUE(scene->windowed);
    // Back in the window the size is that of the client area again, not of the fullscreen mode.
    EXPECT_EQ(scene->presentParams.BackBufferWidth, 512u);
    EXPECT_EQ(scene->presentParams.BackBufferHeight, 384u);
    EXPECT_EQ(scene->presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_TRUE(scene->presentParams.Windowed);
    RECT now{};
    GetWindowRect(scene->mainWindow, &now);
    EXPECT_EQ(now.left, place.left);
    EXPECT_EQ(now.top, place.top);
    EXPECT_EQ(now.right, place.right);
    EXPECT_EQ(now.bottom, place.bottom);

    const auto resets = recorder.Calls("Reset");
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(PresentParams(resets[0], 0)[0], 640);  // 640 x 480 X8R8G8B8, fullscreen
    EXPECT_EQ(PresentParams(resets[0], 0)[1], 480);
    EXPECT_EQ(PresentParams(resets[0], 0)[2], D3DFMT_X8R8G8B8);
    EXPECT_EQ(PresentParams(resets[0], 0)[7], 0);
    EXPECT_EQ(PresentParams(resets[1], 0)[7], 1);
    // The one creation is that of the start; both switches reuse the same device.
    EXPECT_EQ(recorder.Count("CreateDevice"), 1u);
    // In both directions the window style changes before the reset.
    EXPECT_EQ(EventsSinceStart(),
              (std::vector<std::string>{"ApplyWindowStyle", "ReleaseVolatileResources", "Reset",
                                        "RestoreDeviceResources", "ApplyWindowStyle", "ReleaseVolatileResources",
                                        "Reset", "RestoreDeviceResources"}));
}

TEST_F(LifecycleTest, FailedSwitchToFullscreenIsFatal) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    recorder.Fail("Reset", D3DERR_INVALIDCALL);
    // The command returns 0 even though the switch fails; the failure shows only in the message
    // box and the destroyed window.
    EXPECT_EQ(Command(CmdToggleFullscreen), 0);
    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    EXPECT_EQ(display().MessageBoxes()[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_EQ(display().MessageBoxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
}

TEST_F(LifecycleTest, FailedSwitchBackToWindowedCreatesTheDeviceAnew) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    ASSERT_EQ(Command(CmdToggleFullscreen), 0);
    // Set after the switch to fullscreen, so only the way back fails.
    recorder.Fail("Reset", D3DERR_INVALIDCALL);
    // Clears the recorded calls but leaves the fault in place, as the failing Reset below depends
    // on it.
    recorder.Clear();
    scene->ClearSlots();
    EXPECT_EQ(Command(CmdToggleFullscreen), 0);
    EXPECT_TRUE(display().MessageBoxes().empty());
    EXPECT_TRUE(scene->windowed);
    EXPECT_TRUE(scene->ready);
    // The volatile resources are released twice in a row, once for the reset that fails and once
    // for the recreation, with no restore in between. ReleaseVolatileResources must therefore cope
    // with having nothing left to release.
    EXPECT_EQ(Timeline(lifecycleEvents),
              (std::vector<std::string>{"ApplyWindowStyle", "ReleaseVolatileResources", "Reset",
                                        "ReleaseVolatileResources", "ReleaseDeviceResources", "Release",
                                        "ApplyWindowStyle", "d3d.CreateDevice", "CreateDeviceResources",
                                        "RestoreDeviceResources"}));
}

// When the way back to windowed fails, the device is made anew; when that fails too,
// the program ends with one message: the one of the failure that ended it, whether
// Alt+Enter or F2 started the switch.
TEST_F(LifecycleTest, FailedReCreationOnTheWayBackToWindowedIsReportedOnce) {
    struct Case {
        const char* name;
        WORD command;
        bool leak;  // the scene still holds the device when it is let go
        const char* message;
    };
    const char* leaked =
        "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    const Case cases[] = {
        {"Alt+Enter, the new device cannot be made", CmdToggleFullscreen, false, "Not enough video memory."},
        {"F2, the new device cannot be made", CmdChangeDevice, false, "Not enough video memory."},
        {"Alt+Enter, the old device is still held", CmdToggleFullscreen, true, leaked},
        {"F2, the old device is still held", CmdChangeDevice, true, leaked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // With only a reference device there is nothing further to fall back on when its creation
        // fails.
        standIn.Adapter("Card").StandardModes().Ref();
        scene->leakVertexBuffer = c.leak;
        ASSERT_EQ(CreateScene(), S_OK);
        ASSERT_EQ(Command(CmdToggleFullscreen), 0);
        ASSERT_FALSE(scene->windowed);
        recorder.Fail("Reset", D3DERR_INVALIDCALL);
        // Creation is set to fail in the leak cases as well. They still report the leak, because
        // the old device's reference count is checked before a new device is tried.
        recorder.Fail("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
        const size_t boxesBefore = MessageBoxTexts().size();  // the start's reference-device warning
        EXPECT_EQ(Command(c.command), 0);
        const std::vector<std::string> texts = MessageBoxTexts();
        // Compares only the boxes that came after the start, so a second message about the same
        // failure would show up as an extra entry.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(boxesBefore), texts.end()),
                  (std::vector<std::string>{std::string(c.message) + "\n\nThis sample will now exit."}));
        // From fullscreen, F2 goes back to windowed before it opens the dialog; as that fails, the
        // dialog must not appear.
        EXPECT_TRUE(display().DialogsOpened().empty());
        EXPECT_FALSE(IsWindow(scene->mainWindow));
        EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    }
}

// From fullscreen on a device that cannot render windowed, Alt+Enter creates the
// first windowed-capable device of the catalogue anew.
TEST_F(LifecycleTest, AltEnterFromAFullscreenOnlyDeviceMovesToTheFirstWindowedCapableDevice) {
    // Neither device of the first card can render in a window, so the start has to pass over it
    // and take adapter 1.
    standIn.Adapter("Card A")
        .StandardModes()
        .Hal(StandInDevice::Hardware().Windowed(false))
        .Ref(StandInDevice::Reference(0).Windowed(false));
    StandardAdapter("Card B");
    ASSERT_EQ(CreateScene(), S_OK);
    ASSERT_EQ(scene->currentAdapter, 1u);
    // The user picks the first adapter (its stored device, the fullscreen-only HAL).
    OnDialog([](HeadlessDisplay& d, HWND dialog) {
        d.PickComboItem(dialog, IdcAdapterList, 0);
        d.ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(Command(CmdChangeDevice), 0);
    ASSERT_EQ(scene->currentAdapter, 0u);
    EXPECT_FALSE(scene->windowed);
    // The newest creation is for adapter 0, so the dialog's choice really led to a new device
    // there.
    EXPECT_EQ(recorder.Calls("CreateDevice").back().Int(0), 0);

    // The timeline is built from device calls and scene operations, so both records are emptied
    // before the part under test.
    recorder.Clear();
    scene->ClearSlots();
    EXPECT_EQ(Command(CmdToggleFullscreen), 0);
    EXPECT_EQ(scene->currentAdapter, 1u);
    EXPECT_EQ(scene->adapters[1].currentDevice, 0u);
    EXPECT_TRUE(scene->windowed);
    EXPECT_TRUE(scene->CurrentDeviceRecord().windowed);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    // The list holds no Reset: the move to another adapter goes straight to recreation.
    EXPECT_EQ(Timeline(lifecycleEvents), recreation);
    const Call* create = recorder.Find("CreateDevice");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Int(0), 1);
    EXPECT_EQ(create->Int(1), D3DDEVTYPE_HAL);
    // In CreateDevice the params pointer is argument 4, and field 7 after it is the windowed flag.
    EXPECT_EQ(PresentParams(*create, 4)[7], 1);  // windowed
}

TEST_F(LifecycleTest, DialogChangeOfTheSampleTypeAloneCreatesTheDeviceAnew) {
    standIn.Adapter("Card").StandardModes().Ref();
    ASSERT_EQ(CreateScene(), S_OK);
    recorder.Clear();
    scene->ClearSlots();
    OnDialog([](HeadlessDisplay& d, HWND dialog) {
        d.PickComboItem(dialog, IdcMultiSampleList, 1);  // "2 samples"
        d.ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(Command(CmdChangeDevice), 0);
    // Adapter, device and window mode are as before, yet the sample type alone is enough for a
    // full recreation in place of a reset.
    EXPECT_EQ(Timeline(lifecycleEvents), recreation);
    EXPECT_EQ(scene->presentParams.MultiSampleType, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    // The pause that the device change takes out has been given back.
    EXPECT_EQ(pauseCount, 0);
}

TEST_F(LifecycleTest, DialogOkWithoutAChangeCreatesNothing) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    recorder.Clear();
    OnDialog([](HeadlessDisplay& d, HWND dialog) { d.ClickButton(dialog, IDOK); });
    EXPECT_EQ(Command(CmdChangeDevice), 0);
    // Shows that the dialog did open, so the zero counts below come from the unchanged choice and
    // not from a command that was ignored.
    EXPECT_EQ(display().DialogsOpened().size(), 1u);
    EXPECT_EQ(recorder.Count("CreateDevice"), 0u);
    EXPECT_EQ(recorder.Count("Release"), 0u);
    EXPECT_TRUE(scene->ready);
}

TEST_F(LifecycleTest, ChangeDeviceFromFullscreenSwitchesToWindowedFirstAndStaysThereOnCancel) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    ASSERT_EQ(Command(CmdToggleFullscreen), 0);
    ASSERT_FALSE(scene->windowed);
    bool windowedWhileOpen = false;
    OnDialog([&](HeadlessDisplay& d, HWND dialog) {
        // Noted inside the responder because the test needs the state while the dialog is open;
        // the check after the command could not tell when the switch happened.
        windowedWhileOpen = scene->windowed;
        d.ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Command(CmdChangeDevice), 0);
    EXPECT_TRUE(windowedWhileOpen);
    EXPECT_TRUE(scene->windowed);
    EXPECT_TRUE(scene->ready);
    EXPECT_EQ(pauseCount, 0);
    // One reset into fullscreen and one back. Cancelling adds neither a reset nor a creation.
    EXPECT_EQ(recorder.Count("Reset"), 2u);
    EXPECT_EQ(recorder.Count("CreateDevice"), 1u);
}

// After the dialog the device is created anew; a device still referenced by the
// scene, or a new device that cannot be made, ends the program. The pause of the
// change stays, and the shutdown lets Direct3D go even though no device is left.
TEST_F(LifecycleTest, FailedReCreationAfterTheDialogIsFatal) {
    // In the leak row the reference device could be created without trouble, so the failure can
    // come only from the device the scene still holds.
    struct Case {
        const char* name;
        bool leak;
        HRESULT referenceCreation;
        const char* message;
    };
    const Case cases[] = {
        {"the scene still holds the device", true, D3D_OK,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {"the new device cannot be created", false, D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        standIn.Adapter("Card").StandardModes().Hal().Ref(
            StandInDevice::Reference(0).FailCreate(c.referenceCreation));
        scene->leakVertexBuffer = c.leak;
        ASSERT_EQ(CreateScene(), S_OK);
        OnDialog([](HeadlessDisplay& d, HWND dialog) {
            // Entry 1 is the reference device, listed after the hardware one, so OK brings a real
            // change of device.
            d.PickComboItem(dialog, IdcDeviceList, 1);
            d.ClickButton(dialog, IDOK);
        });
        EXPECT_EQ(Command(CmdChangeDevice), 0);
        ASSERT_EQ(display().MessageBoxes().size(), 1u);
        EXPECT_EQ(display().MessageBoxes()[0].text, std::string(c.message) + "\n\nThis sample will now exit.");
        EXPECT_EQ(display().MessageBoxes()[0].type, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(IsWindow(scene->mainWindow));
        EXPECT_EQ(scene->device, nullptr);
        EXPECT_EQ(pauseCount, 1);
        EXPECT_EQ(scene->direct3d, nullptr);
        EXPECT_NE(recorder.Find("Release", [](const Call& call) { return call.object == 0; }), nullptr);
        EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    }
}

// The reference-fallback warning has no owner, so the main window stays live while
// it is open: a close there shuts everything down, and the fallback must not then
// retry with the Direct3D object that the shutdown let go. Reached from the start
// and from Alt+Enter back to windowed (the reset fails, the device is made anew).
TEST_F(LifecycleTest, ClosingTheWindowDuringTheFallbackWarningEndsTheProgramQuietly) {
    struct Case {
        const char* name;
        bool fromFullscreen;
    };
    const Case cases[] = {{"at start-up", false}, {"when going back to windowed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        standIn.Adapter("Card").StandardModes().Hal().Ref();
        if (c.fromFullscreen) {
            // Gives this case a working fullscreen device first; the failing Reset then drives the
            // way back into a new creation, where the warning can appear.
            ASSERT_EQ(CreateScene(), S_OK);
            ASSERT_EQ(Command(CmdToggleFullscreen), 0);
            recorder.Fail("Reset", D3DERR_INVALIDCALL);
        }
        // Only the first attempt fails. A wrongly made retry would succeed, and so would show up
        // as a second creation and a living device.
        recorder.Fail("CreateDevice", D3DERR_NOTAVAILABLE).Times(1);
        display().SetMessageBoxResponder([this](const platform::display::MessageBoxRecord& box) {
            // The close box, pressed while the warning is open.
            if ((box.type & MB_ICONMASK) == MB_ICONWARNING)
                SendMessageA(scene->mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
            // The close is sent for a warning icon only. Any other box is just answered, and the
            // count below would reveal it.
            return IDOK;
        });
        // Leaves out the creation made during preparation: from fullscreen the count goes from 1
        // to 2, at start-up from 0 to 1.
        const size_t createsBefore = recorder.Count("CreateDevice");
        if (c.fromFullscreen) {
            EXPECT_EQ(Command(CmdToggleFullscreen), 0);
        } else {
            EXPECT_TRUE(FAILED(CreateScene()));
        }
        // One attempt, the warning and nothing after it: no retry, no fatal box.
        EXPECT_EQ(recorder.Count("CreateDevice"), createsBefore + 1);
        EXPECT_EQ(MessageBoxTexts().size(), 1u);
        EXPECT_FALSE(IsWindow(scene->mainWindow));
        EXPECT_EQ(scene->device, nullptr);
        EXPECT_EQ(scene->direct3d, nullptr);
        EXPECT_EQ(scene->Count("ShutdownOnce"), 1);
    }
}

// A menu opened and closed while the warning is open resumes the system, so Alt+Enter
// and F2 arriving then find the shell ready but without a device: they do nothing,
// and the fallback then creates the reference device as usual.
TEST_F(LifecycleTest, CommandsDuringTheFallbackWarningWaitForTheDevice) {
    // The hardware device refuses every creation, so the start warns and then turns to the
    // reference device.
    standIn.Adapter("Card").StandardModes().Hal(StandInDevice::Hardware().FailCreate(D3DERR_NOTAVAILABLE)).Ref();
    display().SetMessageBoxResponder([this](const platform::display::MessageBoxRecord&) {
        // The menu comes first because closing it is what makes the shell ready again; without it
        // the two commands would not meet the state under test.
        display().OpenAndCloseMenu(scene->mainWindow);
        Command(CmdToggleFullscreen);
        Command(CmdChangeDevice);
        return IDOK;
    });
    ASSERT_EQ(CreateScene(), S_OK);
    EXPECT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_TRUE(display().DialogsOpened().empty());
    EXPECT_EQ(recorder.Count("Reset"), 0u);
    // The refused hardware device and the reference device after it; the commands added none.
    EXPECT_EQ(recorder.Count("CreateDevice"), 2u);
    EXPECT_TRUE(scene->windowed);
    EXPECT_EQ(scene->CurrentDeviceRecord().deviceType, D3DDEVTYPE_REF);
    EXPECT_TRUE(IsWindow(scene->mainWindow));
    EXPECT_EQ(pauseCount, 0);
}

// No scene has been created here, so there is no device. The empty slots show that ResetDevice
// gives up before it asks the scene to release anything.
TEST_F(LifecycleTest, ResetBeforeAnyDeviceExistsFailsWithoutTouchingTheScene) {
    EXPECT_EQ(scene->ResetDevice(), D3DERR_INVALIDCALL);
    EXPECT_TRUE(scene->Slots().empty());
}

TEST_F(LifecycleTest, CloseReleasesEverythingInOrderAndQuits) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    // The handle has to be fetched now, since the window can no longer be asked for it after the
    // close.
    const HMENU menu = GetMenu(scene->mainWindow);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SendMessageA(scene->mainWindow, WM_CLOSE, 0, 0), 0);
    // The device goes before the Direct3D object that created it, and ShutdownOnce comes last,
    // when both are gone.
    EXPECT_EQ(EventsSinceStart(), (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources",
                                                            "Release", "d3d.Release", "ShutdownOnce"}));
    EXPECT_FALSE(scene->active);
    EXPECT_FALSE(scene->ready);
    EXPECT_EQ(scene->device, nullptr);
    EXPECT_EQ(scene->direct3d, nullptr);
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_FALSE(IsMenu(menu));
    MSG msg{};
    // Filters for WM_QUIT alone, so other messages left in the queue do not matter. Its wParam
    // carries the exit code, 0 for an exit the user chose.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
