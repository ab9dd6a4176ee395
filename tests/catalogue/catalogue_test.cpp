#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/compare_modes.h"
#include "tests/support/shell_scene.h"

namespace {

using platform::d3d8::DeviceTypeQuery;
using platform::d3d8::StandInAdapter;
using platform::d3d8::StandInDevice;
using tessary_test::ShellTest;

class CatalogueTest : public ShellTest {
protected:
    // HookDirect3D has to run before Direct3DCreate8, so that the scene gets the interface backed
    // by the cards the test described. The result is returned rather than asserted here because
    // some tests expect an error code. A null interface becomes E_FAIL, which those comparisons
    // report as a plain mismatch.
    HRESULT Build() {
        HookDirect3D();
        scene->direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (scene->direct3d == nullptr) return E_FAIL;
        return scene->BuildDeviceCatalogue();
    }
    // Both numbers are positions in the catalogue, not Direct3D ordinals: an adapter that is left
    // out moves the later ones down. Nothing checks the range, so a test should know the counts
    // before it indexes.
    const DeviceRecord& Device(UINT adapter, UINT device) { return scene->adapters[adapter].devices[device]; }
    // Turns a record's modes into text in catalogue order, so that one vector comparison covers
    // count, order and content. The format appears as its numeric code: 640 by 400 in
    // D3DFMT_X8R8G8B8, code 22, reads "640x400/22".
    std::vector<std::string> ModeList(const DeviceRecord& record) {
        std::vector<std::string> modes;
        for (UINT i = 0; i < record.modeCount; ++i)
            modes.push_back(std::to_string(record.modes[i].width) + "x" + std::to_string(record.modes[i].height) +
                            "/" + std::to_string(record.modes[i].format));
        return modes;
    }
};

// The modes sit on both sides of each limit: 639x480 fails by width alone and 640x399 by height
// alone, while 640x400 meets both limits exactly and stays.
TEST_F(CatalogueTest, KeepsModesOfAtLeast640x400OnceEachWhateverTheirRefreshRates) {
    standIn.Adapter("Card")
        .Mode(640, 400, D3DFMT_X8R8G8B8)
        .Mode(639, 480, D3DFMT_X8R8G8B8)
        .Mode(640, 399, D3DFMT_X8R8G8B8)
        .Mode(320, 240, D3DFMT_X8R8G8B8)
        .Mode(400, 300, D3DFMT_X8R8G8B8)
        .Mode(512, 384, D3DFMT_X8R8G8B8)
        .Mode(800, 600, D3DFMT_X8R8G8B8, {60, 75, 85})
        .Hal();
    ASSERT_EQ(Build(), S_OK);
    ASSERT_EQ(scene->adapterCount, 1u);
    ASSERT_EQ(scene->adapters[0].deviceCount, 1u);
    // The 800x600 mode is reported at 60, 75 and 85 Hz but may appear only once, so nine reported
    // modes shrink to two.
    EXPECT_EQ(ModeList(Device(0, 0)), (std::vector<std::string>{"640x400/22", "800x600/22"}));
}

TEST_F(CatalogueTest, SortsModesByFormatCodeDescendingThenWidthThenHeight) {
    // The modes are added out of order, and the device is given all five formats explicitly so
    // that none of the eight modes drops out for lack of device support.
    standIn.Adapter("Card")
        .Mode(800, 600, D3DFMT_X8R8G8B8)
        .Mode(640, 480, D3DFMT_A8R8G8B8)
        .Mode(1024, 768, D3DFMT_R5G6B5)
        .Mode(640, 480, D3DFMT_X8R8G8B8)
        .Mode(800, 600, D3DFMT_X1R5G5B5)
        .Mode(640, 480, D3DFMT_A1R5G5B5)
        .Mode(800, 480, D3DFMT_X8R8G8B8)
        .Mode(640, 480, D3DFMT_R5G6B5)
        .Hal(StandInDevice::Hardware().Formats(
            {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5}));
    ASSERT_EQ(Build(), S_OK);
    // The codes are 25 for A1R5G5B5, 24 for X1R5G5B5, 23 for R5G6B5, 22 for X8R8G8B8 and 21 for
    // A8R8G8B8, so 16-bit modes come before 32-bit ones. Within code 22 the width puts 640x480
    // first, and only the height separates 800x480 from 800x600.
    EXPECT_EQ(ModeList(Device(0, 0)),
              (std::vector<std::string>{"640x480/25", "800x600/24", "640x480/23", "1024x768/23", "640x480/22",
                                        "800x480/22", "800x600/22", "640x480/21"}));
}

// Calls the comparison directly, without a catalogue, and expects exactly -1, 0 or 1 rather than
// just a sign.
TEST(CompareModes, OrdersByFormatThenWidthThenHeightIgnoringRefreshRate) {
    struct Case {
        D3DDISPLAYMODE a, b;
        int expected;
    };
    // The fields are width, height, refresh rate and format. R5G6B5 (23) comes before X8R8G8B8
    // (22) because the higher code sorts first, which gives -1. Width outranks height: 640x480
    // precedes 800x400 although it is taller. In the last row a signed comparison would take the
    // huge width for a negative number and give -1 instead of 1.
    const Case cases[] = {
        {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}, -1},
        {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}, 1},
        {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 400, 60, D3DFMT_X8R8G8B8}, -1},
        {{800, 400, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}, 1},
        {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 400, 60, D3DFMT_X8R8G8B8}, 1},
        {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 85, D3DFMT_X8R8G8B8}, 0},
        {{0x80000000u, 480, 0, D3DFMT_X8R8G8B8}, {640, 480, 0, D3DFMT_X8R8G8B8}, 1},  // widths are unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareModes(&c.a, &c.b), c.expected)
            << c.a.Width << "x" << c.a.Height << "/" << c.a.Format << " vs " << c.b.Width << "x" << c.b.Height
            << "/" << c.b.Format;
}

// The default is found in the sorted list, so the order in which a row adds its modes does not
// decide it. In the first row the sorted list starts with 800x600 in R5G6B5 (code 23), ahead of
// the X8R8G8B8 mode (22). With only 16-bit choices, X1R5G5B5 (24) sorts before R5G6B5 (23), so the
// latter is the last 640x480 entry and wins.
TEST_F(CatalogueTest, DefaultFullscreenModeIs640x480PreferablyIn32Bits) {
    struct Case {
        const char* name;
        std::vector<D3DDISPLAYMODE> modes;
        // Only width, height and format are compared; the refresh rate in this field is just a
        // filler.
        D3DDISPLAYMODE expected;
    };
    const std::vector<Case> cases = {
        {"no 640x480: the first sorted mode",
         {{1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_R5G6B5}},
         {800, 600, 0, D3DFMT_R5G6B5}},
        {"16 and 32 bits: the X8R8G8B8 one",
         {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}},
         {640, 480, 0, D3DFMT_X8R8G8B8}},
        {"X8R8G8B8 before A8R8G8B8", {{640, 480, 60, D3DFMT_A8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}},
         {640, 480, 0, D3DFMT_X8R8G8B8}},
        {"only A8R8G8B8 among the 32-bit ones", {{640, 480, 60, D3DFMT_A8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}},
         {640, 480, 0, D3DFMT_A8R8G8B8}},
        {"only 16 bits: the one that sorts last", {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X1R5G5B5}},
         {640, 480, 0, D3DFMT_R5G6B5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::d3d8::StandIn local;
        // The desktop takes the format of the row's first mode, which is among the formats given
        // to the device below. A desktop format that no device can use would make the build return
        // an error instead of S_OK.
        StandInAdapter& adapter = local.Adapter("Card").Desktop(1024, 768, c.modes[0].Format);
        for (const D3DDISPLAYMODE& m : c.modes) adapter.Mode(m.Width, m.Height, m.Format);
        adapter.Hal(StandInDevice::Hardware().Formats(
            {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}));
        tessary_test::RecordingScene app;
        app.direct3d = local.Create();
        ASSERT_EQ(app.BuildDeviceCatalogue(), S_OK);
        const DeviceRecord& record = app.adapters[0].devices[0];
        // The default is stored as an index into the sorted modes, so it is meaningful only
        // together with this record's list.
        const ModeRecord& mode = record.modes[record.currentMode];
        EXPECT_EQ(mode.width, c.expected.Width);
        EXPECT_EQ(mode.height, c.expected.Height);
        EXPECT_EQ(mode.format, c.expected.Format);
        app.direct3d->Release();
        app.direct3d = nullptr;
    }
}

// The flags are the D3DCREATE values: 0x20 for software, 0x40 for hardware and 0x10 for a pure
// device, so 0x50 is pure with hardware processing. Pure is used only on top of transform and
// lighting: the last row has pure caps without it and ends at 0x20 even though the scene would
// accept pure.
TEST_F(CatalogueTest, VertexProcessingIsTheFirstCandidateTheSceneAccepts) {
    struct Case {
        const char* name;
        StandInDevice hal;
        // Makes the scene turn down pure devices, so that the same hardware gives 0x40 with it and
        // 0x50 without it.
        bool refusePure;
        DWORD expected;
    };
    const std::vector<Case> cases = {
        {"no transform and lighting: software only", StandInDevice::Hardware(), true, 0x20},
        {"transform and lighting", StandInDevice::Hardware().TransformAndLight(), true, 0x40},
        {"pure device, refused by the scene", StandInDevice::Hardware().TransformAndLight().Pure(), true, 0x40},
        {"pure device, accepted", StandInDevice::Hardware().TransformAndLight().Pure(), false, 0x50},
        {"pure caps without transform and lighting", StandInDevice::Hardware().Pure(), false, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::d3d8::StandIn local;
        local.Adapter("Card").StandardModes().Hal(c.hal);
        tessary_test::RecordingScene app;
        app.refusePure = c.refusePure;
        app.direct3d = local.Create();
        ASSERT_EQ(app.BuildDeviceCatalogue(), S_OK);
        const DeviceRecord& record = app.adapters[0].devices[0];
        // With no modes the loop below would check nothing and the row would pass.
        ASSERT_GT(record.modeCount, 0u);
        // The flags are stored per mode; in these rows they must agree over the whole list.
        for (UINT i = 0; i < record.modeCount; ++i) EXPECT_EQ(record.modes[i].behaviorFlags, c.expected) << i;
        app.direct3d->Release();
        app.direct3d = nullptr;
    }
}

TEST_F(CatalogueTest, MixedProcessingIsTriedWhenHardwareProcessingIsRefused) {
    standIn.Adapter("Card").StandardModes().Hal(StandInDevice::Hardware().TransformAndLight());
    std::vector<DWORD> tried;
    // Flags are recorded for one format only. The candidates are tried again for other formats,
    // and without this filter their attempts would be mixed into the list.
    scene->accept = [&](const D3DCAPS8&, DWORD flags, D3DFORMAT format) {
        if (format == D3DFMT_X8R8G8B8) tried.push_back(flags);
        return flags == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : S_OK;
    };
    ASSERT_EQ(Build(), S_OK);
    // Hardware processing (0x40) is refused, then mixed (0x80) is accepted and the search stops,
    // so software (0x20) must not show up.
    EXPECT_EQ(tried, (std::vector<DWORD>{0x40, 0x80}));
    // The first mode is a 16-bit one, since those sort first, so this also shows the same fallback
    // in a format that was not recorded above.
    EXPECT_EQ(Device(0, 0).modes[0].behaviorFlags, 0x80u);
}

TEST_F(CatalogueTest, FormatsTheSceneRefusesEntirelyContributeNoModes) {
    standIn.Adapter("Card").StandardModes().Hal().Ref();
    // The refusal ignores the caps and the flags, so no kind of vertex processing can rescue
    // R5G6B5 on either device.
    scene->accept = [](const D3DCAPS8&, DWORD, D3DFORMAT format) {
        return format == D3DFMT_R5G6B5 ? E_FAIL : S_OK;
    };
    ASSERT_EQ(Build(), S_OK);
    for (UINT d = 0; d < 2; ++d)
        for (UINT i = 0; i < Device(0, d).modeCount; ++i) EXPECT_NE(Device(0, d).modes[i].format, D3DFMT_R5G6B5);
}

// Device 0 is the hardware device and device 1 the reference device. The scene starts with the
// first one that can render in a window, here the hardware device, so no warning about the
// reference device may appear.
TEST_F(CatalogueTest, HalPrecedesRefAndTheFirstWindowedDeviceIsChosen) {
    StandardAdapter("Card");
    ASSERT_EQ(Build(), S_OK);
    ASSERT_EQ(scene->adapters[0].deviceCount, 2u);
    EXPECT_EQ(Device(0, 0).deviceType, D3DDEVTYPE_HAL);
    EXPECT_STREQ(Device(0, 0).typeName, "HAL");
    EXPECT_EQ(Device(0, 1).deviceType, D3DDEVTYPE_REF);
    EXPECT_STREQ(Device(0, 1).typeName, "REF");
    EXPECT_EQ(scene->currentAdapter, 0u);
    EXPECT_EQ(scene->adapters[0].currentDevice, 0u);
    EXPECT_TRUE(scene->windowed);
    for (UINT d = 0; d < 2; ++d) {
        EXPECT_TRUE(Device(0, d).canDoWindowed);
        EXPECT_TRUE(Device(0, d).windowed);
        EXPECT_EQ(Device(0, d).multiSampleType, D3DMULTISAMPLE_NONE);
    }
    EXPECT_TRUE(MessageBoxTexts().empty());
}

// The first card has devices but no modes, the second has modes but no devices, and both are
// dropped. The third becomes entry 0 of the catalogue but keeps ordinal 2, the number by which
// Direct3D knows it.
TEST_F(CatalogueTest, AdaptersWithoutUsableDevicesAreLeftOutAndTheOthersKeepTheirOrdinals) {
    standIn.Adapter("No modes").NoModes().Hal().Ref();
    standIn.Adapter("No devices").StandardModes();
    StandardAdapter("Card C");
    ASSERT_EQ(Build(), S_OK);
    ASSERT_EQ(scene->adapterCount, 1u);
    EXPECT_STREQ(scene->adapters[0].identifier.Description, "Card C");
    EXPECT_EQ(scene->adapters[0].ordinal, 2u);
}

TEST_F(CatalogueTest, NoUsableDeviceAnywhereFailsWithAnEmptyCatalogue) {
    standIn.Adapter("No modes").NoModes().Hal().Ref();
    // A card whose devices have no modes counts as having no usable device, so the failure is
    // about the whole catalogue and not only that card.
    EXPECT_EQ(Build(), AppErrNoUsableDevice);
    EXPECT_EQ(scene->adapterCount, 0u);
    EXPECT_TRUE(MessageBoxTexts().empty());  // the caller reports it
}

TEST_F(CatalogueTest, DesktopFormatNoDeviceCanUseMakesEveryDeviceFullscreenOnly) {
    // A 24-bit desktop: neither the hardware nor the reference device renders in it.
    standIn.Adapter("Card").Desktop(1024, 768, D3DFMT_R8G8B8).StandardModes().Hal().Ref();
    // Unlike the case with no usable device, this error comes with a filled catalogue: both
    // devices are recorded with canDoWindowed false, and the hardware device still has modes for
    // fullscreen use.
    EXPECT_EQ(Build(), AppErrDesktopModeUnusable);
    ASSERT_EQ(scene->adapterCount, 1u);
    ASSERT_EQ(scene->adapters[0].deviceCount, 2u);
    EXPECT_FALSE(Device(0, 0).canDoWindowed);
    EXPECT_FALSE(Device(0, 1).canDoWindowed);
    EXPECT_GT(Device(0, 0).modeCount, 0u);
}

// The warning when the start device is the reference device: the first reason that
// applies, over the hardware devices of every adapter.
TEST_F(CatalogueTest, ReferenceStartDeviceWarnsWithTheFirstReasonThatApplies) {
    struct Case {
        const char* name;
        // Gets both objects, because some reasons come from what the device reports and others
        // from what the scene accepts.
        std::function<void(platform::d3d8::StandIn&, tessary_test::RecordingScene&)> setUp;
        HRESULT expected;
        // Null leaves the wording unchecked; the box must still show the text that belongs to the
        // expected code.
        const char* message;
    };
    // Each of the first five rows is arranged so that the reasons listed before it do not apply,
    // which makes the order of the checks visible. The reference device is present in all rows, so
    // the build always has something to start with.
    const std::vector<Case> cases = {
        {"no hardware device",
         [](auto& s, auto&) { s.Adapter("Card").StandardModes().Ref(); },
         AppErrNoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
        {"hardware device without modes the scene accepts",
         [](auto& s, auto& app) {
             s.Adapter("Card").StandardModes().Hal().Ref();
             // The hardware device is refused in all formats, which leaves it without modes, while
             // the reference device is accepted.
             app.accept = [](const D3DCAPS8& caps, DWORD, D3DFORMAT) {
                 return caps.DeviceType == D3DDEVTYPE_HAL ? E_FAIL : S_OK;
             };
         },
         AppErrHardwareLacksFeatures,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {"hardware device that cannot render windowed",
         [](auto& s, auto&) { s.Adapter("Card").StandardModes().Hal(StandInDevice::Hardware().Windowed(false)).Ref(); },
         AppErrHardwareCannotWindow,
         "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see "
         "a\nlist of available devices and modes."},
        {"hardware device that rejects the desktop format",
         [](auto& s, auto&) {
             s.Adapter("Card").StandardModes().Hal().Ref();
             // Only this query is made to fail. The device can still render in a window in
             // general, so the previous reason does not apply and the desktop format is to blame.
             s.CheckDeviceTypeResult(DeviceTypeQuery{0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE},
                                     D3DERR_NOTAVAILABLE);
         },
         AppErrHardwareCannotWindowOnDesktop,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
        {"scene refuses the hardware device in the desktop format",
         [](auto& s, auto& app) {
             s.Adapter("Card").StandardModes().Hal().Ref();
             // The hardware device is refused only in the desktop format. It keeps its R5G6B5
             // modes, so this is not the case of a device without any accepted mode.
             app.accept = [](const D3DCAPS8& caps, DWORD, D3DFORMAT format) {
                 return caps.DeviceType == D3DDEVTYPE_HAL && format == D3DFMT_X8R8G8B8 ? E_FAIL : S_OK;
             };
         },
         AppErrHardwareLacksFeaturesOnDesktop,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
         "current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
         "devices and modes."},
        {"a capable hardware device on a later adapter",
         [](auto& s, auto&) {
             // The scene starts on the first adapter, which has only a reference device, and does
             // not move on to the hardware of the second. That hardware fits none of the earlier
             // reasons, so the last one is reported.
             s.Adapter("Card A").StandardModes().Ref();
             s.Adapter("Card B").StandardModes().Hal();
         },
         AppErrHardwareLacksFeaturesOnDesktop, nullptr},
    };
    // This text follows each reason, since in all rows the scene goes on with the reference
    // device.
    const std::string fallback =
        "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
        "feature set, but runs very slowly.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display belongs to the fixture and keeps the boxes of earlier rows, so a row counts
        // from here and expects exactly one more.
        const size_t shown = display().MessageBoxes().size();
        platform::d3d8::StandIn local;
        tessary_test::RecordingScene app;
        c.setUp(local, app);
        app.direct3d = local.Create();
        // The warning does not make the build fail: the user is told in a message box and the
        // caller gets S_OK.
        EXPECT_EQ(app.BuildDeviceCatalogue(), S_OK);
        EXPECT_EQ(app.CurrentDeviceRecord().deviceType, D3DDEVTYPE_REF);
        EXPECT_TRUE(app.windowed);
        ASSERT_EQ(display().MessageBoxes().size(), shown + 1);
        const auto& box = display().MessageBoxes().back();
        EXPECT_EQ(box.text, std::string(ErrorMessageText(c.expected)) + fallback);
        if (c.message) {
            // The literal pins the wording itself; the comparison above would still hold if the
            // table of messages changed.
            EXPECT_EQ(std::string(ErrorMessageText(c.expected)), c.message);
        }
        EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(box.caption, "Tessary");
        EXPECT_EQ(box.owner, nullptr);
        app.direct3d->Release();
        app.direct3d = nullptr;
    }
}

TEST_F(CatalogueTest, ExcessAdaptersModesAndFormatsAreLeftOut) {
    for (int i = 0; i < 12; ++i) standIn.Adapter("Card " + std::to_string(i)).StandardModes().Ref();
    // After its standard modes (X8R8G8B8 and R5G6B5) the first adapter has one mode in
    // each of 25 more formats, then 130 distinct modes in X8R8G8B8.
    StandInAdapter& first = standIn.At(0);
    std::vector<D3DFORMAT> formats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // The codes 200 to 224 are made up by a cast, which gives more distinct formats than the
    // catalogue takes. Each gets one mode, well above the minimum size.
    for (int f = 0; f < 25; ++f) {
        const auto format = static_cast<D3DFORMAT>(200 + f);
        formats.push_back(format);
        first.Mode(2000, 1000, format);
    }
    // Widths run from 640 to 769. The first of them, 640x480, repeats a standard mode, so 129 are
    // new.
    for (UINT i = 0; i < 130; ++i) first.Mode(640 + i, 480, D3DFMT_X8R8G8B8);
    // Hal is called after Ref here, yet the hardware device is read below as device 0: the order
    // in the catalogue does not follow the order of these calls.
    first.Hal(StandInDevice::Hardware().Formats(formats));
    ASSERT_EQ(Build(), S_OK);
    EXPECT_EQ(scene->adapterCount, MaxAdapters);
    EXPECT_STREQ(scene->adapters[9].identifier.Description, "Card 9");
    // 20 formats at most (the desktop format first), 100 distinct modes at most.
    const DeviceRecord& hal = Device(0, 0);
    // All 100 places hold modes in the 20 kept formats: modes in the formats that were left out do
    // not use up any.
    EXPECT_EQ(hal.modeCount, 100u);
    std::vector<D3DFORMAT> seen;
    for (UINT i = 0; i < hal.modeCount; ++i)
        if (std::find(seen.begin(), seen.end(), hal.modes[i].format) == seen.end()) seen.push_back(hal.modes[i].format);
    EXPECT_EQ(seen.size(), 20u);
    // X8R8G8B8 and R5G6B5 take two of the 20 places, which leaves 18 for the codes 200 to 217. So
    // 217 is the last one in and 218 the first one out.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<D3DFORMAT>(217)), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<D3DFORMAT>(218)), 0);
}

}  // namespace
