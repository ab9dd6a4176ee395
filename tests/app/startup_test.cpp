/*
 * Runs start-up against scripted display adapters and checks the window, the chosen device and the
 * messages shown when a step fails. Adapters are described before the scene is created, because
 * creation lists them and picks a device from that list. Results are then read from the scene's
 * fields and from the records of scene and Direct3D calls. When hardware cannot be created or its
 * scene resources fail, start-up goes on with the reference device after a warning. A failure with
 * no such way out ends in a fatal report, with Direct3D released and the window, if there was one,
 * closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/factory.h"
#include "tests/support/shell_scene.h"

namespace {

using platform::d3d8::ScopedDirect3DFactory;
using platform::d3d8::StandInDevice;
using tessary_test::ShellTest;

const std::string exitSentence = "\n\nThis sample will now exit.";

class StartupTest : public ShellTest {};

TEST_F(StartupTest, CreatesTheWindowAndTheFirstDeviceInOrder) {
    StandardAdapter("Card A");
    ASSERT_EQ(CreateScene(), S_OK);

    EXPECT_EQ(scene->Slots(), (std::vector<std::string>{"InitOnce", "ApplyWindowStyle", "CreateDeviceResources",
                                                        "RestoreDeviceResources"}));
    // Slots lists the scene's own calls alone; the timeline sets them beside the Direct3D calls
    // and so proves that the device is created after InitOnce and before its resources.
    EXPECT_EQ(Timeline({"InitOnce", "d3d.CreateDevice", "CreateDeviceResources", "RestoreDeviceResources"}),
              (std::vector<std::string>{"InitOnce", "d3d.CreateDevice", "CreateDeviceResources",
                                        "RestoreDeviceResources"}));
    EXPECT_TRUE(scene->active);
    EXPECT_TRUE(scene->ready);
    EXPECT_TRUE(scene->redrawWanted);
    EXPECT_TRUE(scene->windowed);
    ASSERT_NE(scene->device, nullptr);
    EXPECT_EQ(scene->focusWindow, scene->mainWindow);

    // One visible window of the class, with the title, the windowed style and the menu bar.
    const std::vector<HWND> windows = display().Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], scene->mainWindow);
    platform::display::WindowState state;
    ASSERT_TRUE(display().GetWindowState(scene->mainWindow, &state));
    EXPECT_EQ(state.title, "Tessary");
    EXPECT_TRUE(state.visible);
    EXPECT_NE(state.menu, nullptr);
    // The first check wants every bit of the mask set and ignores the others; the second then
    // rules out a sizing border and a maximise box, so the window keeps its size.
    EXPECT_EQ(scene->windowStyle & 0x90CA0000u, 0x90CA0000u);
    EXPECT_EQ(scene->windowStyle & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    // The 512 by 384 is the client area; the frame and menu bar come on top of it. The back buffer
    // below has to match this size.
    EXPECT_EQ(scene->clientRect.right - scene->clientRect.left, 512);
    EXPECT_EQ(scene->clientRect.bottom - scene->clientRect.top, 384);

    // The device: windowed back buffer of the client size in the desktop format.
    const auto* create = recorder.Find("CreateDevice");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Int(0), 0);               // adapter ordinal
    EXPECT_EQ(create->Int(1), D3DDEVTYPE_HAL);  // device type
    EXPECT_EQ(create->Int(3), 0x20);            // software vertex processing
    const D3DPRESENT_PARAMETERS& pp = scene->presentParams;
    EXPECT_EQ(pp.BackBufferWidth, 512u);
    EXPECT_EQ(pp.BackBufferHeight, 384u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.hDeviceWindow, scene->mainWindow);
    EXPECT_TRUE(pp.Windowed);
    EXPECT_FALSE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(scene->backBufferDesc.Width, 512u);
    EXPECT_EQ(scene->backBufferDesc.Height, 384u);
    EXPECT_STREQ(scene->deviceStats, "HAL (sw vp): Card A");
    EXPECT_TRUE(MessageBoxTexts().empty());
}

TEST_F(StartupTest, DeviceCallsGoToTheAdaptersOwnOrdinal) {
    // An adapter without display modes is left out of the scene's list. "Card" is therefore entry
    // 0 there but ordinal 1 in Direct3D, and passing the list index on would address the wrong
    // adapter.
    standIn.Adapter("Skipped").NoModes().Hal().Ref();
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    ASSERT_EQ(scene->adapterCount, 1u);
    ASSERT_EQ(scene->currentAdapter, 0u);
    const auto* create = recorder.Find("CreateDevice");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Int(0), 1);
    // The frame's display-mode question as well.
    recorder.Clear();
    clock.Advance(1.5);
    ASSERT_EQ(scene->StepFrame(), S_OK);
    const auto modes = recorder.Calls("GetAdapterDisplayMode");
    // The record was emptied after start-up, so this single call belongs to the frame just
    // stepped.
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].Int(0), 1);
}

TEST_F(StartupTest, RealDirect3DStartsOnTheReferenceDeviceWithItsWarning) {
    // No adapter is scripted here, so the device comes from what the platform's own Direct3D
    // offers.
    ASSERT_EQ(CreateScene(), S_OK);
    EXPECT_EQ(scene->CurrentDeviceRecord().deviceType, D3DDEVTYPE_REF);
    // The reference device's text carries no adapter name, unlike the one for hardware.
    EXPECT_STREQ(scene->deviceStats, "REF (sw vp)");
    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    EXPECT_EQ(display().MessageBoxes()[0].type, MB_OK | MB_ICONWARNING);
}

TEST_F(StartupTest, WithoutDirect3DOnlyTheMessageIsShownAndTheProgramExitsWithAFailure) {
    // Kept as a named local so that it lasts until WinMain has returned.
    ScopedDirect3DFactory unavailable(ScopedDirect3DFactory::Unavailable());
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), ExitCodeFailure);
    EXPECT_TRUE(display().Windows().empty());
    EXPECT_EQ(scene->mainWindow, nullptr);
    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    const auto& box = display().MessageBoxes()[0];
    EXPECT_EQ(box.text, std::string("Could not initialize Direct3D. You may\nwant to check that the latest version "
                                    "of\nDirectX is correctly installed on your\nsystem.  Also make sure that this "
                                    "program\nwas compiled with header files that match\nthe installed DirectX "
                                    "DLLs.") +
                            exitSentence);
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(box.caption, "Tessary");
    EXPECT_TRUE(scene->Slots().empty());
}

// Start-up failures: each is reported once with the exit sentence, Direct3D is let
// go, and the program ends with the failure status without entering its loop.
TEST_F(StartupTest, FailuresAreReportedOnceAndEndTheProgram) {
    struct Case {
        const char* name;
        std::function<void(platform::d3d8::StandIn&, tessary_test::RecordingScene&)> setUp;
        HRESULT expected;
        // Tells whether the failure came after the window was created. Choosing a device comes
        // before that and InitOnce after it, which decides whether a shutdown and a quit message
        // are expected.
        bool windowExisted;
    };
    const std::vector<Case> cases = {
        {"no usable device", [](auto& s, auto&) { s.Adapter("Card").NoModes().Hal().Ref(); },
         AppErrNoUsableDevice, false},
        {"no device can render windowed on the desktop",
         [](auto& s, auto&) { s.Adapter("Card").Desktop(1024, 768, D3DFMT_R8G8B8).StandardModes().Hal().Ref(); },
         AppErrDesktopModeUnusable, false},
        {"InitOnce fails", [](auto& s, auto& app) {
             s.Adapter("Card").StandardModes().Hal().Ref();
             // The scene returns this result from InitOnce, and it must come out of Create
             // unchanged.
             app.results["InitOnce"] = E_OUTOFMEMORY;
         },
         E_OUTOFMEMORY, true},
        {"the reference device cannot be created either", [](auto& s, auto&) {
             // Hardware fails first with one code, then the reference device with another; the
             // second is the one that Create returns and the final box explains.
             s.Adapter("Card")
                 .StandardModes()
                 .Hal(StandInDevice::Hardware().FailCreate(D3DERR_NOTAVAILABLE))
                 .Ref(StandInDevice::Reference().FailCreate(D3DERR_OUTOFVIDEOMEMORY));
         },
         D3DERR_OUTOFVIDEOMEMORY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new scene, display and record. The calls stay balanced: the first
        // TearDown undoes the framework's SetUp, and the framework's own TearDown undoes the last
        // SetUp.
        TearDown();
        SetUp();
        platform::d3d8::StandIn local;
        c.setUp(local, *scene);
        // Declared after the adapters it draws on, so it is destroyed before them at the end of
        // each pass.
        ScopedDirect3DFactory hook(recorder.Factory(local.Factory()));
        EXPECT_EQ(scene->Create(GetModuleHandleA(nullptr)), c.expected);
        EXPECT_EQ(scene->direct3d, nullptr);
        EXPECT_EQ(scene->device, nullptr);
        const auto& boxes = display().MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        // Looks at the last box, which leaves room for a fallback warning ahead of the fatal one.
        EXPECT_EQ(boxes.back().text, std::string(ErrorMessageText(c.expected)) + exitSentence);
        EXPECT_EQ(boxes.back().type, MB_OK | MB_ICONERROR);
        // A window that existed is closed by the report: shut down and destroyed.
        EXPECT_TRUE(display().Windows().empty());
        EXPECT_EQ(scene->Count("ShutdownOnce"), c.windowExisted ? 1 : 0);
        EXPECT_NE(recorder.Find("Release", [](const platform::d3d8::Call& call) { return call.object == 0; }),
                  nullptr);
        if (c.windowExisted) {
            // Taking the message off the queue also keeps it from being found again by the next
            // case.
            MSG msg{};
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(ExitCodeFailure));
        }
    }
}

TEST_F(StartupTest, HardwareFailureFallsBackToTheReferenceDeviceOfTheFirstAdapter) {
    // The first adapter has no device that renders windowed, so the start device is
    // the second adapter's hardware device, which then cannot be created.
    standIn.Adapter("Card A")
        .StandardModes()
        .Hal(StandInDevice::Hardware().Windowed(false))
        .Ref(StandInDevice::Reference(0).Windowed(false));
    standIn.Adapter("Card B").StandardModes().Hal(StandInDevice::Hardware().FailCreate(D3DERR_NOTAVAILABLE)).Ref();
    ASSERT_EQ(CreateScene(), S_OK);

    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    // The warning explains the hardware device's error, although the program goes on running.
    EXPECT_EQ(display().MessageBoxes()[0].text,
              std::string(ErrorMessageText(D3DERR_NOTAVAILABLE)) +
                  "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
                  "Direct3D feature set, but runs very slowly.");
    EXPECT_EQ(display().MessageBoxes()[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(scene->currentAdapter, 0u);
    // Hardware was added first and has index 0, so 1 is the reference device.
    EXPECT_EQ(scene->adapters[0].currentDevice, 1u);
    // That reference device runs fullscreen, as its record says.
    EXPECT_FALSE(scene->windowed);
    const auto creates = recorder.Calls("CreateDevice");
    ASSERT_EQ(creates.size(), 2u);
    // The first attempt goes to ordinal 1, "Card B", and the second to ordinal 0, "Card A": the
    // fallback does not stay on the adapter that failed.
    EXPECT_EQ(creates[0].Int(0), 1);
    EXPECT_EQ(creates[0].Int(1), D3DDEVTYPE_HAL);
    EXPECT_EQ(creates[1].Int(0), 0);
    EXPECT_EQ(creates[1].Int(1), D3DDEVTYPE_REF);
    EXPECT_FALSE(scene->presentParams.Windowed);
    // In fullscreen the back buffer takes the size of a display mode, not the 512 by 384 of the
    // windowed client area.
    EXPECT_EQ(scene->presentParams.BackBufferWidth, 640u);
    EXPECT_EQ(scene->presentParams.BackBufferHeight, 480u);
    EXPECT_STREQ(scene->deviceStats, "REF (sw vp)");
}

TEST_F(StartupTest, FailingSceneResourcesOnHardwareAlsoFallBack) {
    StandardAdapter("Card A");
    scene->results["RestoreDeviceResources"] = E_OUTOFMEMORY;
    // The failure happens once, so the same call succeeds when it is made again for the reference
    // device.
    scene->failTimes["RestoreDeviceResources"] = 1;
    ASSERT_EQ(CreateScene(), S_OK);
    // Both release steps run even though restoring failed, so they must cope with resources that
    // were never made. The old device is released before the next one is created.
    EXPECT_EQ(Timeline({"d3d.CreateDevice", "CreateDeviceResources", "RestoreDeviceResources",
                        "ReleaseVolatileResources", "ReleaseDeviceResources", "Release"}),
              (std::vector<std::string>{"d3d.CreateDevice", "CreateDeviceResources", "RestoreDeviceResources",
                                        "ReleaseVolatileResources", "ReleaseDeviceResources", "Release",
                                        "d3d.CreateDevice", "CreateDeviceResources", "RestoreDeviceResources"}));
    EXPECT_EQ(scene->CurrentDeviceRecord().deviceType, D3DDEVTYPE_REF);
    ASSERT_EQ(display().MessageBoxes().size(), 1u);
    // A result of 0 from rfind with start 0 means that the text begins with this message.
    EXPECT_EQ(display().MessageBoxes()[0].text.rfind("Not enough memory.", 0), 0u);
}

TEST_F(StartupTest, LongAdapterDescriptionsAreCutToTheStatusText) {
    const std::string description(300, 'x');
    standIn.Adapter(description).StandardModes().Hal(StandInDevice::Hardware().TransformAndLight());
    ASSERT_EQ(CreateScene(), S_OK);
    const std::string stats = scene->deviceStats;
    EXPECT_EQ(stats.size(), DeviceStatsSize - 1);
    // The 13 characters of the prefix and the 300 of the description make 313. What is kept is the
    // first DeviceStatsSize - 1 of them, leaving one place for the terminating null.
    EXPECT_EQ(stats, ("HAL (hw vp): " + description).substr(0, DeviceStatsSize - 1));
}

}  // namespace
