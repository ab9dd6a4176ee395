
// The Direct3D object over the display's monitors: adapters, identifiers, modes,
// the device types it offers and the checks CreateDevice makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_window.h"

namespace {

using platform::display::DisplayMode;
using platform::display::Monitor;
using tessary_test::ComRef;

// Sets name, desktop mode and mode list and leaves the other fields of Monitor, such as bounds, at
// their defaults; the test that needs monitor positions fills in bounds itself.
Monitor MakeMonitor(std::string name, DisplayMode desktop, std::vector<DisplayMode> modes) {
    Monitor monitor;
    monitor.name = std::move(name);
    monitor.desktop = desktop;
    monitor.modes = std::move(modes);
    return monitor;
}

// Two monitors: a 32-bit desktop whose 640 x 480 comes at two refresh rates, and a
// 16-bit desktop with a 15-bit mode.
std::vector<Monitor> TwoMonitors() {
    // The place in this list is the adapter number, and the place in a mode list is the index
    // given to EnumAdapterModes, so reordering either breaks the tests. The expectations also lean
    // on the gaps: the left panel has R5G6B5 at 640 x 480 but not at 800 x 600, and X1R5G5B5
    // appears on the right panel alone.
    return {
            MakeMonitor("Left panel", {1280, 1024, 60, D3DFMT_X8R8G8B8},
                        {{640, 480, 60, D3DFMT_X8R8G8B8},
                         {640, 480, 75, D3DFMT_X8R8G8B8},
                         {800, 600, 60, D3DFMT_X8R8G8B8},
                         {640, 480, 60, D3DFMT_R5G6B5},
                         {1280, 1024, 60, D3DFMT_X8R8G8B8}}),
            MakeMonitor("Right panel", {1024, 768, 75, D3DFMT_R5G6B5},
                        {{1024, 768, 75, D3DFMT_R5G6B5}, {640, 400, 60, D3DFMT_X1R5G5B5}}),
    };
}

// Each test gets a fresh two-monitor session and one Direct3D object over it. Tests change the
// monitors through session_.display and then ask d3d_, which is expected to answer from the
// display as it is at that moment.
class Direct3DObject : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset takes over the reference that Direct3DCreate8 returns, so the object is released
        // when the fixture goes. A failed assertion here keeps the test body from running with a
        // null object.
        d3d_.Reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
    }

    // Declared before d3d_ because members are destroyed in reverse order: the Direct3D object is
    // released while the session it was created in still exists.
    tessary::testing::HeadlessSession session_{TwoMonitors()};
    ComRef<IDirect3D8> d3d_;
};

TEST(Direct3DCreate, OnlyVersion120GivesAnObjectWithRealReferenceCounts) {
    tessary::testing::HeadlessSession session;
    // The neighbours 119 and 121 show that the version is compared for equality and not as a
    // minimum or maximum; 0 and 0xffffffff are the ends of the range.
    for (UINT version : {0u, 119u, 121u, 220u, 0xffffffffu}) EXPECT_EQ(Direct3DCreate8(version), nullptr) << version;

    // Raw pointers instead of ComRef, because the test checks the count after each step and gives
    // up the last reference itself. The first object goes 1, 2, 1, 0; the second still falls from
    // 1 to 0 on its single Release, so the two share no count.
    IDirect3D8* first = Direct3DCreate8(120);
    IDirect3D8* second = Direct3DCreate8(120);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(Direct3DObject, HasOneAdapterPerMonitorNamedAfterIt) {
    ASSERT_EQ(d3d_->GetAdapterCount(), 2u);
    const char* names[] = {"Tessary adapter 0: Left panel", "Tessary adapter 1: Right panel"};
    D3DADAPTER_IDENTIFIER8 ids[2];
    for (UINT adapter = 0; adapter < 2; ++adapter) {
        // The junk fill makes the zero checks below mean something: a VendorId or WHQLLevel of 0
        // must have been written by the call and cannot be left over from an empty struct.
        std::memset(&ids[adapter], 0x5a, sizeof ids[adapter]);
        ASSERT_EQ(d3d_->GetAdapterIdentifier(adapter, 0, &ids[adapter]), D3D_OK);
        EXPECT_STREQ(ids[adapter].Driver, "tessary-ref");
        EXPECT_STREQ(ids[adapter].Description, names[adapter]);
        EXPECT_EQ(ids[adapter].VendorId, 0u);
        EXPECT_EQ(ids[adapter].WHQLLevel, 0u);
    }
    // The two adapters share a driver name, so the GUID has to differ for a program that tells
    // adapters apart by it.
    EXPECT_NE(std::memcmp(&ids[0].DeviceIdentifier, &ids[1].DeviceIdentifier, sizeof(GUID)), 0);

    D3DADAPTER_IDENTIFIER8 id{};
    // Adapter 2 is one past the last of two. The next two calls keep a valid adapter and fail on
    // the null pointer and on the flag 0x100 instead.
    EXPECT_EQ(d3d_->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterIdentifier(0, 0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterIdentifier(0, 0x100, &id), D3DERR_INVALIDCALL);
}

TEST_F(Direct3DObject, LongMonitorNameIsCutToFitTheDescription) {
    // Replaces both monitors with one whose name alone is longer than the description field. The
    // existing d3d_ must pick it up, since no new object is created.
    session_.display.SetMonitors({MakeMonitor(std::string(2000, 'm'), {800, 600, 60, D3DFMT_X8R8G8B8}, {})});
    D3DADAPTER_IDENTIFIER8 id;
    std::memset(&id, 0x5a, sizeof id);
    ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    // A length of one less than the field means that the text fills it and the terminator sits in
    // the last byte. The 0x5a fill holds no zero byte, so a missing terminator could not pass
    // unnoticed as an old zero.
    EXPECT_EQ(std::strlen(id.Description), sizeof id.Description - 1);
    // A search with rfind from position 0 can match at the start of the string alone, so this is a
    // starts-with test: the cut takes the end of the name and keeps the adapter number.
    EXPECT_EQ(std::string(id.Description).rfind("Tessary adapter 0: mmm", 0), 0u);
}

TEST_F(Direct3DObject, ReportsTheMonitorsModesAndDesktopAsTheyStand) {
    // The left panel's list, in the same order and with nothing merged: 640 x 480 appears three
    // times, at 60 and 75 Hz in 32 bits and once more in 16 bits.
    const std::vector<D3DDISPLAYMODE> expected = {{640, 480, 60, D3DFMT_X8R8G8B8},
                                                  {640, 480, 75, D3DFMT_X8R8G8B8},
                                                  {800, 600, 60, D3DFMT_X8R8G8B8},
                                                  {640, 480, 60, D3DFMT_R5G6B5},
                                                  {1280, 1024, 60, D3DFMT_X8R8G8B8}};
    // Stops the test on a wrong count, as the loop below takes its indices from the expected list.
    ASSERT_EQ(d3d_->GetAdapterModeCount(0), expected.size());
    for (UINT i = 0; i < expected.size(); ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d_->EnumAdapterModes(0, i, &mode), D3D_OK);
        // The mode is four 32-bit fields without padding, so comparing the bytes compares width,
        // height, refresh rate and format at once.
        EXPECT_EQ(std::memcmp(&mode, &expected[i], sizeof mode), 0) << "mode " << i;
    }
    D3DDISPLAYMODE mode{};
    // The left panel has five modes with indices 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(d3d_->EnumAdapterModes(0, 5, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->EnumAdapterModes(0, 0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->EnumAdapterModes(2, 0, &mode), D3DERR_INVALIDCALL);
    // The method returns a count and has no room for an error code, so an adapter that does not
    // exist reports 0 modes where the other methods return D3DERR_INVALIDCALL.
    EXPECT_EQ(d3d_->GetAdapterModeCount(2), 0u);

    // The right panel's desktop differs from the left one's in all four fields, so an answer for
    // the wrong adapter fails each check below.
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    EXPECT_EQ(mode.RefreshRate, 75u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d_->GetAdapterDisplayMode(2, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterDisplayMode(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Direct3DObject, DesktopChangesShowInTheNextCall) {
    // d3d_ was created over two monitors with a 32-bit desktop on adapter 0. Expecting R5G6B5 and
    // a count of 1 afterwards means that neither the modes nor the number of adapters may be kept
    // from creation.
    session_.display.SetMonitors({MakeMonitor("Left panel", {800, 600, 60, D3DFMT_R5G6B5}, {})});
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
}

// Both types are valid values that this object does not provide, so the answer is
// D3DERR_NOTAVAILABLE. D3DERR_INVALIDCALL is kept for values that are no device type, which the
// caps, type check and CreateDevice tests cover.
TEST_F(Direct3DObject, OffersNoHardwareOrSoftwareDevice) {
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(d3d_->CheckDeviceType(0, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
        EXPECT_EQ(d3d_->CheckDeviceType(0, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
        EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, type, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE),
                  D3DERR_NOTAVAILABLE);
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, type, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
                  D3DERR_NOTAVAILABLE);
        D3DCAPS8 caps;
        // A refused caps query must still clear the struct: the fill would survive if the call
        // returned early without writing, and the comparison with a zeroed D3DCAPS8 would fail.
        std::memset(&caps, 0x5a, sizeof caps);
        EXPECT_EQ(d3d_->GetDeviceCaps(0, type, &caps), D3DERR_NOTAVAILABLE);
        const D3DCAPS8 zero{};
        EXPECT_EQ(std::memcmp(&caps, &zero, sizeof caps), 0);

        // The size and format are those of a mode that adapter 0 offers, so neither of them is the
        // reason for the refusal.
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // Starts as a non-null address that is never dereferenced, so the null check after the
        // call proves that CreateDevice cleared the out-pointer on failure.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&params);
        EXPECT_EQ(d3d_->CreateDevice(0, type, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3DERR_NOTAVAILABLE);
        EXPECT_EQ(device, nullptr);
    }
}

TEST_F(Direct3DObject, ReferenceCapsAreHonest) {
    D3DCAPS8 caps{};
    // Adapter 1 is asked because an AdapterOrdinal of 1 cannot be confused with a field left at
    // zero.
    ASSERT_EQ(d3d_->GetDeviceCaps(1, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    // Has to agree with CreateDevice, which refuses D3DCREATE_HARDWARE_VERTEXPROCESSING for the
    // reference device in a later test. If this bit were set, a program would ask for a device it
    // cannot get.
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);

    EXPECT_EQ(d3d_->GetDeviceCaps(2, D3DDEVTYPE_REF, &caps), D3DERR_INVALIDCALL);
    // The value 9 is cast in because it names no device type. That makes it an invalid call,
    // unlike the valid but missing types of the test above.
    EXPECT_EQ(d3d_->GetDeviceCaps(0, static_cast<D3DDEVTYPE>(9), &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, nullptr), D3DERR_INVALIDCALL);
}

// The expected answer depends on three things: whether the display format is in use on that
// adapter, whether the device can render it, and whether the back buffer matches it. A back buffer
// may differ from the display format by having alpha, so A8R8G8B8 goes with X8R8G8B8, but R5G6B5
// does not.
TEST_F(Direct3DObject, ReferenceDeviceTypeCheckPairsFormatsWithTheAdaptersModes) {
    struct Case {
        UINT adapter;
        D3DFORMAT display, backBuffer;
        BOOL windowed;
        HRESULT expected;
    };
    const HRESULT ok = D3D_OK, no = D3DERR_NOTAVAILABLE;
    // Windowed and fullscreen answers can differ for the same formats. R5G6B5 on adapter 0 passes
    // fullscreen through its 640 x 480 mode and fails windowed because that desktop is X8R8G8B8;
    // X1R5G5B5 does the same on adapter 1, whose desktop is R5G6B5.
    const Case cases[] = {
        // fullscreen: the display format must be a format of the adapter's modes
        {0, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, ok},
        {0, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, ok},
        {0, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, ok},
        {0, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE, no},
        {0, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE, no},
        {0, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE, no},  // no 15-bit mode on adapter 0
        {1, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE, ok},
        {1, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, no},
        {0, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE, no},      // not a format the device renders
        {0, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE, no},  // not a display format
        {0, D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8, FALSE, no},
        // windowed: the display format must be the desktop format
        {0, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, ok},
        {0, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE, ok},
        {0, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE, no},
        {1, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE, ok},
        {1, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, TRUE, no},
        // bad adapter
        {2, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d_->CheckDeviceType(c.adapter, D3DDEVTYPE_REF, c.display, c.backBuffer, c.windowed), c.expected)
            << "adapter " << c.adapter << " display " << c.display << " back buffer " << c.backBuffer
            << " windowed " << c.windowed;
    // Zero is no device type, so this is an invalid call even though the formats and the adapter
    // would pass.
    EXPECT_EQ(d3d_->CheckDeviceType(0, static_cast<D3DDEVTYPE>(0), D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE),
              D3DERR_INVALIDCALL);
}

TEST_F(Direct3DObject, ReferenceMultisamplingOffersTwoFourEightAndSixteenSamples) {
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        // The enum value equals the number of samples, so the loop counter can be cast to it, with
        // 0 standing for no multisampling. The range includes 1 and 17 to cover the values next to
        // the offered ones.
        for (int samples = 0; samples <= 17; ++samples) {
            const bool offered = samples == 0 || samples == 2 || samples == 4 || samples == 8 || samples == 16;
            // This check does not look at the adapter's modes or desktop: R5G6B5 windowed and
            // X1R5G5B5 are accepted on adapter 0 here, though CheckDeviceType refuses both there.
            for (BOOL windowed : {FALSE, TRUE})
                EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, format, windowed,
                                                           static_cast<D3DMULTISAMPLE_TYPE>(samples)),
                          offered ? D3D_OK : D3DERR_NOTAVAILABLE)
                    << "format " << format << " samples " << samples;
        }
    }
    // A format the device cannot render is refused even without multisampling. The call after it
    // has a good format and a bad adapter, which gives the other error.
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_R8G8B8, FALSE, D3DMULTISAMPLE_NONE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(3, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_NONE),
              D3DERR_INVALIDCALL);
}

// A8R8G8B8 shows how usage and resource type decide the answer: it is accepted as a plain texture,
// and refused as a render target or as a volume texture. D3DUSAGE_DYNAMIC does not stand in the
// way of a texture format.
TEST_F(Direct3DObject, ReferenceTextureFormatsAreForSamplingOnly) {
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_D16, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_VERTEXBUFFER, D3DFMT_VERTEXDATA, D3D_OK},
        {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
            << "usage " << c.usage << " type " << c.type << " format " << c.format;
    // The texture format is one accepted above; the call fails because of R8G8B8 as the adapter
    // format.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
}

// A fullscreen 640 x 480 X8R8G8B8 device on adapter 0, to be spoilt one field at a time.
D3DPRESENT_PARAMETERS Fullscreen640x480() { return tessary::testing::PresentParams(FALSE, 640, 480); }

TEST_F(Direct3DObject, CreateDeviceRefusesWhatTheAdapterCannotDo) {
    // Each case starts from working parameters and goes wrong in one respect. Where the adapter,
    // type or flags are at fault, the spoil function is empty. It is a plain function pointer, so
    // the lambdas must not capture anything.
    struct Case {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        DWORD flags;
        void (*spoil)(D3DPRESENT_PARAMETERS&);
        HRESULT expected;
    };
    // Exactly one kind of vertex processing has to be asked for. The cases below use this flag as
    // the valid choice, and fail when it is missing or joined by a second kind.
    const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const Case cases[] = {
        {"bad adapter", 2, D3DDEVTYPE_REF, sw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"unknown type", 0, static_cast<D3DDEVTYPE>(7), sw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"hardware", 0, D3DDEVTYPE_HAL, sw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_NOTAVAILABLE},
        {"no vertex processing", 0, D3DDEVTYPE_REF, 0, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"two kinds of vertex processing", 0, D3DDEVTYPE_REF, sw | D3DCREATE_MIXED_VERTEXPROCESSING,
         [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"hardware vertex processing without the caps", 0, D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING,
         [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"pure software device", 0, D3DDEVTYPE_REF, sw | D3DCREATE_PUREDEVICE, [](D3DPRESENT_PARAMETERS&) {},
         D3DERR_INVALIDCALL},
        {"size of no mode", 0, D3DDEVTYPE_REF, sw, [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 1000; },
         D3DERR_INVALIDCALL},
        {"format of no mode at that size", 0, D3DDEVTYPE_REF, sw,
         [](D3DPRESENT_PARAMETERS& p) {
             // Adapter 0 has 800 x 600 and it has R5G6B5, but not together. The case fails if size
             // and format are looked up separately instead of in the same mode.
             p.BackBufferWidth = 800;
             p.BackBufferHeight = 600;
             p.BackBufferFormat = D3DFMT_R5G6B5;
         },
         D3DERR_INVALIDCALL},
        {"refresh rate the mode lacks", 0, D3DDEVTYPE_REF, sw,
         [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 85; }, D3DERR_INVALIDCALL},
        {"mode of the other adapter", 1, D3DDEVTYPE_REF, sw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL},
        {"windowed format that is not the desktop's", 0, D3DDEVTYPE_REF, sw,
         [](D3DPRESENT_PARAMETERS& p) {
             // R5G6B5 would be a good fullscreen format at this size; windowed, it is compared
             // with the X8R8G8B8 desktop and refused.
             p.Windowed = TRUE;
             p.BackBufferFormat = D3DFMT_R5G6B5;
         },
         D3DERR_INVALIDCALL},
        {"sample count not offered", 0, D3DDEVTYPE_REF, sw,
         [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES; }, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so what one spoil function changed does not carry over into
        // the next.
        D3DPRESENT_PARAMETERS params = Fullscreen640x480();
        c.spoil(params);
        // A non-null junk address again, so that the null check after each refusal shows a write
        // by the call.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&params);
        EXPECT_EQ(d3d_->CreateDevice(c.adapter, c.type, nullptr, c.flags, &params, &device), c.expected) << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }

    // With unspoilt parameters, the missing out-pointer is what fails here, and the missing
    // parameters are what fail in the call below. Neither null may be dereferenced.
    D3DPRESENT_PARAMETERS params = Fullscreen640x480();
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, nullptr, sw, &params, nullptr), D3DERR_INVALIDCALL);
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, nullptr, sw, nullptr, &device), D3DERR_INVALIDCALL);
}

TEST_F(Direct3DObject, CreateDeviceMakesAReferenceDeviceFullscreenAtAnyRateOfTheModeOrWindowed) {
    struct Case {
        BOOL windowed;
        UINT rate;
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE samples;
        UINT expectedWidth, expectedHeight;
    };
    // Rate 0 leaves the choice to the device, while 60 and 75 are the two rates that adapter 0
    // lists for 640 x 480 in X8R8G8B8. The A8R8G8B8 case runs in that same mode, since the alpha
    // channel belongs to the back buffer and not to the display format.
    const Case cases[] = {
        {FALSE, 0, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 640, 480},
        {FALSE, 60, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 640, 480},
        {FALSE, 75, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_16_SAMPLES, 640, 480},
        {TRUE, 0, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES, 320, 200},  // sized by the client area
    };
    for (const Case& c : cases) {
        const HWND window = tessary_test::CreateTestWindow(320, 200);
        ASSERT_NE(window, nullptr);
        D3DPRESENT_PARAMETERS params = Fullscreen640x480();
        params.Windowed = c.windowed;
        // Zero sizes ask a windowed device to take the client area of its window, here 320 x 200.
        // Fullscreen sizes have to name a mode, so they stay at 640 x 480.
        if (c.windowed) params.BackBufferWidth = params.BackBufferHeight = 0;
        params.BackBufferFormat = c.format;
        params.FullScreen_RefreshRateInHz = c.rate;
        params.MultiSampleType = c.samples;
        params.hDeviceWindow = window;
        ComRef<IDirect3DDevice8> device;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                     device.out()),
                  D3D_OK)
            << "windowed " << c.windowed << " rate " << c.rate;
        ComRef<IDirect3DSurface8> backBuffer;
        ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out()), D3D_OK);
        // The description comes from the real back buffer and not from the parameters, so it shows
        // that size, format and sample count reached the surface.
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.expectedWidth);
        EXPECT_EQ(desc.Height, c.expectedHeight);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.MultiSampleType, c.samples);
        // The surface is given back before the device's last Release, so that a reference taken by
        // the test cannot be the cause of a count above zero there.
        backBuffer.Reset();
        ComRef<IDirect3D8> owner;
        ASSERT_EQ(device->GetDirect3D(owner.out()), D3D_OK);
        // The device hands out the very object that created it, with a reference of its own that
        // the test has to drop.
        EXPECT_EQ(owner.get(), d3d_.get());
        owner.Reset();
        EXPECT_EQ(device.Release(), 0u);
    }
}

}  // namespace

namespace {

// Our fullscreen stands in for a mode switch: while a fullscreen device is active its
// mode is its adapter's display mode, for every Direct3D object that asks; the
// desktop mode comes back while its window is minimised, after a reset to windowed
// and when the device goes. The other adapter keeps its desktop throughout.
TEST_F(Direct3DObject, AFullscreenDeviceHoldsItsAdaptersDisplayModeWhileActive) {
    // Both desktops repeat what TwoMonitors sets up and must be changed together with it.
    const D3DDISPLAYMODE desktop{1280, 1024, 60, D3DFMT_X8R8G8B8};
    const D3DDISPLAYMODE otherDesktop{1024, 768, 75, D3DFMT_R5G6B5};
    const HWND window = tessary_test::CreateTestWindow(320, 200);
    ASSERT_NE(window, nullptr);
    // A second, unrelated object over the same display. It never creates a device, so a fullscreen
    // mode it reports must come from shared state and not from the object that made the device.
    ComRef<IDirect3D8> other(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_TRUE(other);
    // Asks both objects about both adapters. An ASSERT inside the lambda leaves the lambda alone,
    // so the test goes on to its next step; the trace text tells which step a failure belongs to.
    auto expectModes = [&](const char* when, const D3DDISPLAYMODE& expected) {
        SCOPED_TRACE(when);
        for (IDirect3D8* d3d : {d3d_.get(), other.get()}) {
            D3DDISPLAYMODE mode{};
            ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
            EXPECT_EQ(mode.Width, expected.Width);
            EXPECT_EQ(mode.Height, expected.Height);
            EXPECT_EQ(mode.RefreshRate, expected.RefreshRate);
            EXPECT_EQ(mode.Format, expected.Format);
            ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
            EXPECT_EQ(mode.Width, otherDesktop.Width);
            EXPECT_EQ(mode.Format, otherDesktop.Format);
        }
    };

    expectModes("before any device", desktop);
    D3DPRESENT_PARAMETERS params = tessary::testing::PresentParams(FALSE, 640, 480, D3DFMT_R5G6B5);
    params.hDeviceWindow = window;
    ComRef<IDirect3DDevice8> device;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                 device.out()),
              D3D_OK);
    // The default refresh rate is the monitor's.
    expectModes("fullscreen in 640 x 480 R5G6B5", {640, 480, 60, D3DFMT_R5G6B5});

    // Minimising makes the fullscreen device lose the display. The mode then has to fall back to
    // the desktop although the device still exists.
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    expectModes("minimised: the device is lost", desktop);
    ShowWindow(window, SW_RESTORE);
    // The lost device gets its mode back through Reset, which is called after the window is
    // restored and reuses the same parameters.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    expectModes("restored and reset", {640, 480, 60, D3DFMT_R5G6B5});

    // The format must be that of the desktop, X8R8G8B8, for a windowed device; the earlier R5G6B5
    // would be refused. The zero sizes take the window's client area.
    D3DPRESENT_PARAMETERS windowed = tessary::testing::PresentParams(TRUE, 0, 0, D3DFMT_X8R8G8B8);
    windowed.hDeviceWindow = window;
    ASSERT_EQ(device->Reset(&windowed), D3D_OK);
    expectModes("reset to windowed", desktop);

    // Goes from windowed to a mode other than the first, so a mode remembered from the earlier
    // fullscreen phase would show up as 640 x 480.
    D3DPRESENT_PARAMETERS large = tessary::testing::PresentParams(FALSE, 800, 600, D3DFMT_X8R8G8B8);
    large.hDeviceWindow = window;
    large.FullScreen_RefreshRateInHz = 60;
    ASSERT_EQ(device->Reset(&large), D3D_OK);
    expectModes("reset to fullscreen in 800 x 600", {800, 600, 60, D3DFMT_X8R8G8B8});

    // Both Direct3D objects outlive the device here, so it is the end of the device that gives the
    // desktop mode back.
    EXPECT_EQ(device.Release(), 0u);
    expectModes("after the device", desktop);
}

TEST_F(Direct3DObject, AFullscreenDeviceCoversTheMonitorOfItsAdapter) {
    std::vector<Monitor> monitors = TwoMonitors();
    // Puts the right panel directly beside the left one: it starts at x = 1280 and ends at 1280 +
    // 1024 = 2304. Different left edges make it visible which monitor a window was moved to.
    monitors[0].bounds = {0, 0, 1280, 1024};
    monitors[1].bounds = {1280, 0, 2304, 768};
    session_.display.SetMonitors(monitors);
    for (UINT adapter : {1u, 0u}) {
        SCOPED_TRACE(adapter);
        const HWND window = tessary_test::CreateTestWindow(320, 200);
        ASSERT_NE(window, nullptr);
        // A mode each monitor offers.
        D3DPRESENT_PARAMETERS params = tessary::testing::PresentParams(FALSE, 640, adapter ? 400 : 480,
                                                                       adapter ? D3DFMT_X1R5G5B5 : D3DFMT_R5G6B5);
        params.hDeviceWindow = window;
        ComRef<IDirect3DDevice8> device;
        ASSERT_EQ(d3d_->CreateDevice(adapter, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                     device.out()),
                  D3D_OK);
        // The window takes its position from the monitor and its size from the mode. On adapter 1
        // a 640 x 400 device should give left 1280, top 0, right 1920 and bottom 400, not the full
        // 1024 x 768 of that desktop.
        RECT r{};
        ASSERT_TRUE(GetWindowRect(window, &r));
        EXPECT_EQ(r.left, monitors[adapter].bounds.left);
        EXPECT_EQ(r.top, monitors[adapter].bounds.top);
        EXPECT_EQ(r.right - r.left, 640);
        EXPECT_EQ(r.bottom - r.top, LONG(params.BackBufferHeight));
        // The device goes before the window it presents to is destroyed.
        EXPECT_EQ(device.Release(), 0u);
        DestroyWindow(window);
    }
}

}  // namespace
