#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/device_dialog.h"
#include "platform/win/native.h"
#include "tests/support/shell_scene.h"

namespace {

using platform::d3d8::MultiSampleQuery;
using platform::d3d8::StandInDevice;
using platform::display::HeadlessDisplay;
using platform::win::ControlView;

// Opens the dialog over a catalogue built from the stand-in and lets `user` act on it.
class DeviceDialogTest : public tessary_test::ShellTest {
protected:
    INT_PTR Open(std::function<void(HWND dialog)> user) {
        // An existing catalogue is kept, so records changed by the test survive and a second
        // opening sees what the first one stored.
        if (scene->direct3d == nullptr) BuildCatalogue();
        // The responder has to be installed first, because the call below is modal and returns
        // only after the dialog has closed. For the same reason the user function may capture the
        // test's local variables by reference.
        display().SetDialogResponder([user](HeadlessDisplay&, HWND dialog) { user(dialog); });
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DialogSelectDevice), nullptr,
                               DeviceDialogProc, reinterpret_cast<LPARAM>(scene.get()));
    }
    // Returns void because the ASSERT macros can only be used in such functions. Rules and cards
    // that affect the catalogue must be set before this runs.
    void BuildCatalogue() {
        HookDirect3D();
        scene->direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(scene->direct3d, nullptr);
        ASSERT_EQ(scene->BuildDeviceCatalogue(), S_OK);
    }
    static ControlView Control(HWND dialog, int id) {
        for (const ControlView& control : platform::win::DialogControls(dialog))
            if (control.id == id) return control;
        // A missing control is recorded as a failure that does not stop the test, and the caller
        // goes on with an empty view. An ASSERT is not possible in a function that returns a
        // value.
        ADD_FAILURE() << "no control " << id;
        return ControlView{};
    }
    // The index is the position in the list, so a pick in the mode list depends on the sort order
    // of the catalogue.
    bool Pick(HWND dialog, int id, int index) { return display().PickComboItem(dialog, id, index); }
    bool Click(HWND dialog, int id) { return display().ClickButton(dialog, id); }

    // What the user sees of the dialog.
    struct View {
        // The lists are copied as text because the expectations run after the dialog has closed,
        // when its controls can no longer be asked.
        std::vector<std::string> adapters, devices, modes, samples;
        // Selections are positions in the lists above, which tells apart entries with the same
        // text.
        int adapter, device, mode, sample;
        bool windowedEnabled, windowedChecked, fullscreenChecked, modesEnabled, samplesEnabled;
    };
    static View Look(HWND dialog) {
        View v{};
        ControlView c = Control(dialog, IdcAdapterList);
        v.adapters = c.items;
        v.adapter = c.selection;
        c = Control(dialog, IdcDeviceList);
        v.devices = c.items;
        v.device = c.selection;
        c = Control(dialog, IdcFullscreenModeList);
        v.modes = c.items;
        v.mode = c.selection;
        v.modesEnabled = c.enabled;
        c = Control(dialog, IdcMultiSampleList);
        v.samples = c.items;
        v.sample = c.selection;
        v.samplesEnabled = c.enabled;
        c = Control(dialog, IdcWindowedRadio);
        v.windowedEnabled = c.enabled;
        v.windowedChecked = c.checked;
        v.fullscreenChecked = Control(dialog, IdcFullscreenRadio).checked;
        return v;
    }
    // Follows the remembered choices down: the scene's adapter, that adapter's device, that
    // device's mode, window setting and sample type. Each level keeps its own choice, so changing
    // currentAdapter alone brings a different set into effect.
    DeviceChoice Stored() {
        const AdapterRecord& adapter = scene->adapters[scene->currentAdapter];
        const DeviceRecord& device = adapter.devices[adapter.currentDevice];
        return DeviceChoice{scene->currentAdapter, adapter.currentDevice, device.currentMode, device.windowed,
                            device.multiSampleType};
    }
    static void ExpectChoice(const DeviceChoice& choice, UINT adapter, UINT device, UINT mode, BOOL windowed,
                             int samples) {
        // Compares field by field, so that a failure names the part that differs.
        EXPECT_EQ(choice.adapter, adapter);
        EXPECT_EQ(choice.device, device);
        EXPECT_EQ(choice.mode, mode);
        EXPECT_EQ(choice.windowed, windowed);
        EXPECT_EQ(choice.multiSampleType, samples);
    }
};

// Multisample support of the reference device in these tests: windowed on the
// desktop format up to 8 samples, fullscreen in X8R8G8B8 only 2, R5G6B5 none.
HRESULT SampleRule(const MultiSampleQuery& q) {
    const int t = q.samples;
    // Type 0 stands for "none" and is asked about like the others, so the rule has to grant it for
    // "none" to be offered beside the real types.
    if (t == 0) return D3D_OK;
    // In a window the surface format does not matter: 4 samples are granted here but refused by
    // the fullscreen branch below. The rule never looks at the device type, so it answers the same
    // for HAL and REF.
    if (q.windowed) return t == 2 || t == 4 || t == 8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (q.surfaceFormat == D3DFMT_X8R8G8B8) return t == 2 ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

// Nothing is picked before Cancel, so the view shows only what the dialog fills in on opening.
TEST_F(DeviceDialogTest, ShowsTheCatalogueAndTheStoredChoiceWhenItOpens) {
    standIn.Adapter("Card A")
        .StandardModes()
        .Mode(640, 480, D3DFMT_R8G8B8)
        .Mode(800, 600, D3DFMT_A1R5G5B5)
        .Hal(StandInDevice::Hardware().Formats({D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_A1R5G5B5}))
        .Ref();
    standIn.Adapter("Card B").StandardModes().Ref();
    View seen{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  seen = Look(dialog);
                  Click(dialog, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(seen.adapters, (std::vector<std::string>{"Card A", "Card B"}));
    EXPECT_EQ(seen.adapter, 0);
    EXPECT_EQ(seen.devices, (std::vector<std::string>{"HAL", "REF"}));
    EXPECT_EQ(seen.device, 0);
    // Sorted by format code: A1R5G5B5, R5G6B5, X8R8G8B8, R8G8B8 (24-bit, listed as 32).
    EXPECT_EQ(seen.modes, (std::vector<std::string>{"800 x 600 x 16", "640 x 480 x 16", "800 x 600 x 16",
                                                    "1024 x 768 x 16", "640 x 480 x 32", "800 x 600 x 32",
                                                    "1024 x 768 x 32", "640 x 480 x 32"}));
    // One A1R5G5B5 and three R5G6B5 modes come first, which puts X8R8G8B8 at 4. The last entry has
    // the same text but is the 24-bit format, so only the index tells them apart.
    EXPECT_EQ(seen.mode, 4);  // 640 x 480 in X8R8G8B8
    // The stored setting is windowed, where the fullscreen mode has no effect, so the list is
    // filled but disabled.
    EXPECT_FALSE(seen.modesEnabled);
    EXPECT_TRUE(seen.windowedEnabled);
    EXPECT_TRUE(seen.windowedChecked);
    EXPECT_FALSE(seen.fullscreenChecked);
    // The hardware stand-in offers no multisampling: "none" alone, disabled.
    EXPECT_EQ(seen.samples, (std::vector<std::string>{"none"}));
    EXPECT_EQ(seen.sample, 0);
    EXPECT_FALSE(seen.samplesEnabled);
}

TEST_F(DeviceDialogTest, OkWithoutAChangeEndsLikeCancel) {
    StandardAdapter("Card");
    BuildCatalogue();
    const DeviceChoice before = Stored();
    // IDOK is returned only when the choice differs from the stored one, so a caller that gets
    // IDCANCEL has nothing to apply.
    EXPECT_EQ(Open([&](HWND dialog) { Click(dialog, IDOK); }), IDCANCEL);
    ExpectChoice(Stored(), before.adapter, before.device, before.mode, before.windowed, before.multiSampleType);
}

TEST_F(DeviceDialogTest, OkAtOnceCommitsWhenTheStoredSampleTypeHadToBeDropped) {
    StandardAdapter("Card");
    BuildCatalogue();
    // The value is written after the build, as a leftover that this device cannot honour.
    scene->adapters[0].devices[0].multiSampleType = D3DMULTISAMPLE_4_SAMPLES;  // the hardware offers none
    // The user changes nothing, but the dialog has already replaced 4 samples by "none". The
    // choice therefore differs from the stored one and OK commits it.
    EXPECT_EQ(Open([&](HWND dialog) { Click(dialog, IDOK); }), IDOK);
    EXPECT_EQ(scene->adapters[0].devices[0].multiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceDialogTest, DeviceThatCannotRenderWindowedOffersOnlyFullscreen) {
    standIn.Adapter("Card").StandardModes().Hal(StandInDevice::Hardware().Windowed(false)).Ref();
    BuildCatalogue();
    ASSERT_EQ(scene->adapters[0].currentDevice, 1u);  // the reference device starts
    View hal{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  // Picking the hardware device is enough to switch the dialog to fullscreen; the
                  // user does not touch the radio buttons. Its stored mode is kept, and the now
                  // useful mode list is enabled.
                  Pick(dialog, IdcDeviceList, 0);
                  hal = Look(dialog);
                  Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(hal.device, 0);
    EXPECT_FALSE(hal.windowedEnabled);
    EXPECT_FALSE(hal.windowedChecked);
    EXPECT_TRUE(hal.fullscreenChecked);
    EXPECT_TRUE(hal.modesEnabled);
    ExpectChoice(Stored(), 0, 0, scene->adapters[0].devices[0].currentMode, FALSE, 0);
}

TEST_F(DeviceDialogTest, WindowSettingRebuildsTheMultisampleListForItsFormat) {
    standIn.Adapter("Card").StandardModes().Ref();
    // The list of sample types depends on the window setting and the format, so this rule makes
    // each switch visible as a different list.
    standIn.MultiSampleTypeRule(SampleRule);
    std::vector<View> views;
    // A view is taken on opening and after each action, so views[n] shows the state after n
    // actions.
    EXPECT_EQ(Open([&](HWND dialog) {
                  views.push_back(Look(dialog));
                  Pick(dialog, IdcMultiSampleList, 2);  // "4 samples"
                  views.push_back(Look(dialog));
                  Click(dialog, IdcFullscreenRadio);    // fullscreen in 640 x 480 X8R8G8B8
                  views.push_back(Look(dialog));
                  // R5G6B5 (23) sorts before X8R8G8B8 (22), so entry 0 is the 16-bit 640 x 480
                  // mode.
                  Pick(dialog, IdcFullscreenModeList, 0);  // 640 x 480 R5G6B5
                  views.push_back(Look(dialog));
                  Click(dialog, IdcWindowedRadio);
                  views.push_back(Look(dialog));
                  Click(dialog, IDOK);
              }),
              IDOK);
    ASSERT_EQ(views.size(), 5u);
    const std::vector<std::string> windowedTypes{"none", "2 samples", "4 samples", "8 samples"};
    EXPECT_EQ(views[0].samples, windowedTypes);
    EXPECT_TRUE(views[0].samplesEnabled);
    EXPECT_EQ(views[1].sample, 2);
    // Fullscreen in X8R8G8B8 offers 2 samples only: 4 falls back to "none".
    EXPECT_EQ(views[2].samples, (std::vector<std::string>{"none", "2 samples"}));
    EXPECT_EQ(views[2].sample, 0);
    EXPECT_TRUE(views[2].modesEnabled);
    EXPECT_TRUE(views[2].fullscreenChecked);
    EXPECT_FALSE(views[2].windowedChecked);
    // R5G6B5 offers nothing but "none", disabled.
    EXPECT_EQ(views[3].samples, (std::vector<std::string>{"none"}));
    EXPECT_FALSE(views[3].samplesEnabled);
    // Back in the window: the list is rebuilt; the dropped type stays dropped.
    EXPECT_EQ(views[4].samples, windowedTypes);
    // 4 samples are on offer again, but the dialog does not remember the earlier pick once it has
    // fallen back to "none".
    EXPECT_EQ(views[4].sample, 0);
    EXPECT_FALSE(views[4].modesEnabled);
    // The mode picked for fullscreen is kept with the windowed choice.
    ExpectChoice(Stored(), 0, 0, 0, TRUE, 0);
}

// The mode list shows the stored mode when the dialog opens and the user's pick from
// then on, through every rebuild of the lists (a sample type, the window setting,
// another device and back), and the next opening shows what OK stored.
TEST_F(DeviceDialogTest, TheModeListShowsTheStoredModeThenTheUsersPick) {
    StandardAdapter("Card");
    standIn.MultiSampleTypeRule(SampleRule);
    BuildCatalogue();
    // The reference stays valid over both openings, because neither builds the catalogue again.
    DeviceRecord& hal = scene->adapters[0].devices[0];
    hal.currentMode = 5;  // 1024 x 768 x 32, not the default (the 16-bit modes sort first)
    // Starts in fullscreen, so the mode list can be used at once.
    hal.windowed = FALSE;
    std::vector<int> shown;  // the mode list's selection after each step
    EXPECT_EQ(Open([&](HWND dialog) {
                  shown.push_back(Look(dialog).mode);
                  Pick(dialog, IdcFullscreenModeList, 1);  // 800 x 600 x 16
                  shown.push_back(Look(dialog).mode);
                  Pick(dialog, IdcMultiSampleList, 1);     // 2 samples
                  shown.push_back(Look(dialog).mode);
                  Click(dialog, IdcWindowedRadio);
                  Click(dialog, IdcFullscreenRadio);
                  shown.push_back(Look(dialog).mode);
                  // Changing the device drops the unsaved pick of entry 1. Coming back to HAL
                  // therefore shows the stored 5 and not 1, since records are written only by OK.
                  Pick(dialog, IdcDeviceList, 1);          // REF brings its own stored mode
                  shown.push_back(Look(dialog).mode);
                  Pick(dialog, IdcDeviceList, 0);          // and HAL its stored one again
                  shown.push_back(Look(dialog).mode);
                  Pick(dialog, IdcFullscreenModeList, 2);  // 1024 x 768 x 16
                  Click(dialog, IDOK);
              }),
              IDOK);
    const int referenceMode = static_cast<int>(scene->adapters[0].devices[1].currentMode);
    EXPECT_EQ(shown, (std::vector<int>{5, 1, 1, 1, referenceMode, 5}));
    // Only the last pick before OK counts; the earlier entry 1 leaves no trace.
    EXPECT_EQ(hal.currentMode, 2u);
    View again{};
    Open([&](HWND dialog) {
        again = Look(dialog);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(again.mode, 2);
    EXPECT_EQ(again.modes[static_cast<size_t>(again.mode)], "1024 x 768 x 16");
}

TEST_F(DeviceDialogTest, OffersEveryTypeFromTwoUpButNeverOneSample) {
    standIn.Adapter("Card").StandardModes().Ref();
    // The rule grants one sample too, so its absence from the list is the dialog's own doing.
    standIn.MultiSampleTypeRule([](const MultiSampleQuery&) { return D3D_OK; });
    View seen{};
    Open([&](HWND dialog) {
        seen = Look(dialog);
        Click(dialog, IDCANCEL);
    });
    std::vector<std::string> expected{"none"};
    // 2 to 16 give 15 entries, 16 together with "none".
    for (int t = 2; t <= 16; ++t) expected.push_back(std::to_string(t) + " samples");
    EXPECT_EQ(seen.samples, expected);
}

TEST_F(DeviceDialogTest, ChosenSampleTypeIsCommittedAndKeptForTheNextOpening) {
    standIn.Adapter("Card").StandardModes().Ref();
    standIn.MultiSampleTypeRule(SampleRule);
    EXPECT_EQ(Open([&](HWND dialog) {
                  // Entry 0 is "none" and one sample is not listed, so entry 3 is the third
                  // granted type, 8 samples.
                  Pick(dialog, IdcMultiSampleList, 3);  // "8 samples"
                  Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(Stored().multiSampleType, D3DMULTISAMPLE_8_SAMPLES);
    View again{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  again = Look(dialog);
                  Click(dialog, IDOK);
              }),
              IDCANCEL);
    EXPECT_EQ(again.sample, 3);
}

TEST_F(DeviceDialogTest, NoConfirmedSampleTypeLeavesNoneDisabledAndTypeZero) {
    standIn.Adapter("Card").StandardModes().Ref();
    // Even type 0 is refused. The dialog still shows "none" so that the list is not empty.
    standIn.MultiSampleTypeRule([](const MultiSampleQuery&) { return D3DERR_NOTAVAILABLE; });
    BuildCatalogue();
    // With 2 samples stored, falling back to type 0 is a change, which is why OK commits below.
    scene->adapters[0].devices[0].multiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    View seen{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  seen = Look(dialog);
                  Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(seen.samples, (std::vector<std::string>{"none"}));
    EXPECT_EQ(seen.sample, 0);
    EXPECT_FALSE(seen.samplesEnabled);
    EXPECT_EQ(Stored().multiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceDialogTest, WithoutNoneOnOfferAnUnsupportedTypeFallsToTheFirstOfferedOne) {
    standIn.Adapter("Card").StandardModes().Ref();
    standIn.MultiSampleTypeRule([](const MultiSampleQuery& q) {
        // Refuses type 0 while granting others, so the list has real entries but no "none" to fall
        // back on.
        return q.samples == 2 || q.samples == 4 ? D3D_OK : D3DERR_NOTAVAILABLE;
    });
    BuildCatalogue();
    scene->adapters[0].devices[0].multiSampleType = D3DMULTISAMPLE_8_SAMPLES;
    View seen{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  seen = Look(dialog);
                  Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(seen.samples, (std::vector<std::string>{"2 samples", "4 samples"}));
    // The stored 8 samples are not in the list, so the selection moves to entry 0, which here
    // means 2 samples.
    EXPECT_EQ(seen.sample, 0);
    EXPECT_EQ(Stored().multiSampleType, D3DMULTISAMPLE_2_SAMPLES);
}

TEST_F(DeviceDialogTest, AnotherAdapterBringsItsOwnStoredDeviceModeAndWindowSetting) {
    StandardAdapter("Card A");
    StandardAdapter("Card B");
    BuildCatalogue();
    // Adapter 1 gets choices that all differ from the defaults, so values carried over from
    // adapter 0 would show.
    scene->adapters[1].currentDevice = 1;
    scene->adapters[1].devices[1].currentMode = 2;
    scene->adapters[1].devices[1].windowed = FALSE;
    View seen{};
    EXPECT_EQ(Open([&](HWND dialog) {
                  // One pick is enough: device, mode and window setting follow from the records of
                  // the second adapter.
                  Pick(dialog, IdcAdapterList, 1);
                  seen = Look(dialog);
                  Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(seen.adapter, 1);
    EXPECT_EQ(seen.device, 1);
    EXPECT_EQ(seen.mode, 2);
    EXPECT_TRUE(seen.fullscreenChecked);
    ExpectChoice(Stored(), 1, 1, 2, FALSE, 0);
    // The other adapter's records are untouched.
    EXPECT_EQ(scene->adapters[0].currentDevice, 0u);
    EXPECT_TRUE(scene->adapters[0].devices[0].windowed);
}

TEST_F(DeviceDialogTest, CancelWritesNothing) {
    StandardAdapter("Card A");
    StandardAdapter("Card B");
    BuildCatalogue();
    EXPECT_EQ(Open([&](HWND dialog) {
                  // The steps change adapter, device, window setting and mode, so that a value
                  // written before OK would show up in one of the records checked below.
                  Pick(dialog, IdcAdapterList, 1);
                  Pick(dialog, IdcDeviceList, 1);
                  Click(dialog, IdcFullscreenRadio);
                  Pick(dialog, IdcFullscreenModeList, 1);
                  Click(dialog, IDCANCEL);
              }),
              IDCANCEL);
    ExpectChoice(Stored(), 0, 0, scene->adapters[0].devices[0].currentMode, TRUE, 0);
    // The picks were made on the second adapter, so its own records must be unchanged as well, not
    // only the scene's current adapter.
    EXPECT_EQ(scene->adapters[1].currentDevice, 0u);
    EXPECT_TRUE(scene->adapters[1].devices[1].windowed);
}

TEST_F(DeviceDialogTest, MultisampleQuestionsGoToTheAdaptersOwnOrdinal) {
    // This adapter has ordinal 0 but is left out for lack of modes, so the next card is catalogue
    // entry 0 with ordinal 1. The two numbers differ, which shows which one the dialog passes on.
    standIn.Adapter("Skipped").NoModes().Ref();
    standIn.Adapter("Card").StandardModes().Ref();
    BuildCatalogue();
    ASSERT_EQ(scene->adapterCount, 1u);
    // Drops the calls made while building, so that only the questions asked by the dialog are
    // counted.
    recorder.Clear();
    Open([&](HWND dialog) { Click(dialog, IDCANCEL); });
    const auto checks = recorder.Calls("CheckDeviceMultiSampleType");
    ASSERT_EQ(checks.size(), 16u);  // 0 and 2 to 16
    // The first argument of the call is the adapter, and it must be the ordinal 1 rather than the
    // catalogue index 0.
    for (const auto& call : checks) EXPECT_EQ(call.Int(0), 1) << call.text;
}

}  // namespace
