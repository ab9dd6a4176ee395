// The stand-in Direct3D object: what a test configures is what it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/doubles/standin.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_window.h"

namespace {

using platform::d3d8::DeviceTypeQuery;
using platform::d3d8::MultiSampleQuery;
using platform::d3d8::StandIn;
using platform::d3d8::StandInAdapter;
using platform::d3d8::StandInDevice;
using tessary_test::ComRef;

TEST(StandIn, ReportsItsAdaptersIdentifiersAndModesAsConfigured) {
    StandIn standIn;
    // A list of rates makes one mode for each rate, in the order given, and a call without a list
    // makes one mode at 60 Hz. The two Mode calls therefore give three modes: 60 and 75 Hz in 16
    // bits, then 60 Hz in 32 bits.
    standIn.Adapter("First card")
        .Desktop(1280, 1024, D3DFMT_X8R8G8B8, 85)
        .Mode(640, 480, D3DFMT_R5G6B5, {60, 75})
        .Mode(640, 480, D3DFMT_X8R8G8B8)
        .Ref();
    standIn.Adapter("Card without modes").NoModes().Ref();
    ComRef<IDirect3D8> d3d(standIn.Create());

    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Card without modes");
    EXPECT_STREQ(id.Driver, "tessary-standin");
    // Adapters count from 0, so with two of them index 2 is the first invalid one.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);

    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    // The desktop mode is kept apart from the mode list: 85 Hz is reported here, yet the list
    // below has three entries and none of them is the 1280 by 1024 desktop.
    EXPECT_EQ(mode.RefreshRate, 85u);
    ASSERT_EQ(d3d->GetAdapterModeCount(0), 3u);
    const UINT rates[] = {60, 75, 60};
    const D3DFORMAT formats[] = {D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    for (UINT i = 0; i < 3; ++i) {
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Width, 640u);
        EXPECT_EQ(mode.RefreshRate, rates[i]);
        EXPECT_EQ(mode.Format, formats[i]);
    }
    EXPECT_EQ(d3d->EnumAdapterModes(0, 3, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 0u);
    // The count has no error code to return, so an adapter that does not exist answers 0, just
    // like the one configured without modes.
    EXPECT_EQ(d3d->GetAdapterModeCount(2), 0u);
}

TEST(StandIn, HoldsMoreModesThanTheCatalogueKeepsAndALongDescriptionCut) {
    StandIn standIn;
    // The name is longer than the identifier's 512-byte Description field, so it has to be cut.
    StandInAdapter& adapter = standIn.Adapter(std::string(700, 'x'));
    // The widths run from 640 to 2232 in steps of 8, which makes 200 modes. The last has index 199
    // and width 640 + 1592 = 2232.
    for (UINT width = 640; width < 640 + 200 * 8; width += 8) adapter.Mode(width, 480, D3DFMT_X8R8G8B8);
    ComRef<IDirect3D8> d3d(standIn.Create());
    EXPECT_EQ(d3d->GetAdapterModeCount(0), 200u);
    D3DDISPLAYMODE last{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, 199, &last), D3D_OK);
    EXPECT_EQ(last.Width, 640u + 199 * 8);
    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    // A length of exactly one less than the field shows both that the name fills it and that the
    // terminating zero is kept.
    EXPECT_EQ(std::strlen(id.Description), sizeof id.Description - 1);
}

TEST(StandIn, CapsPerDeviceTypePresentOrAbsent) {
    StandIn standIn;
    // The first adapter changes the hardware defaults in three ways and the second changes none,
    // so the same bits read from both show what each setting does.
    standIn.Adapter("Card")
        .StandardModes()
        .Hal(StandInDevice::Hardware().TransformAndLight().Pure().Windowed(false))
        .Ref();
    standIn.Adapter("Plain card").StandardModes().Hal();
    ComRef<IDirect3D8> d3d(standIn.Create());

    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE, 0u);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);

    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    // Without further settings a hardware device has neither hardware transform nor the pure
    // device bit, but it can render in a window.
    EXPECT_EQ(caps.DevCaps & (D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE), 0u);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);

    // Caps belong to the device type and not to the adapter: the reference device lacks hardware
    // transform although the hardware device of the same card has it.
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);

    // The structure is filled with a non-zero pattern first, so that finding it all zero
    // afterwards proves the failing call cleared it.
    std::memset(&caps, 0x5a, sizeof caps);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    const D3DCAPS8 zero{};
    EXPECT_EQ(std::memcmp(&caps, &zero, sizeof caps), 0);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
    // An adapter that exists but lacks the device type answers D3DERR_NOTAVAILABLE; an index past
    // the last adapter answers D3DERR_INVALIDCALL.
    EXPECT_EQ(d3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);

    // The object made earlier reads the live configuration, so a device type removed now is gone
    // from its next answer.
    standIn.At(0).Without(D3DDEVTYPE_HAL);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
}

TEST(StandIn, DefaultDeviceTypeCheckFollowsFormatsModesAndDesktop) {
    // A 24-bit desktop on hardware that renders only 16 and 32 bits.
    StandIn standIn;
    // The list holds an 800 by 600 mode in 24 bits on purpose: the fullscreen 24-bit case then
    // fails because of the device's formats and not for want of a mode.
    standIn.Adapter("Card")
        .Desktop(1024, 768, D3DFMT_R8G8B8)
        .Mode(640, 480, D3DFMT_R5G6B5)
        .Mode(640, 480, D3DFMT_X8R8G8B8)
        .Mode(800, 600, D3DFMT_R8G8B8)
        .Hal(StandInDevice::Hardware().Formats({D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
    ComRef<IDirect3D8> d3d(standIn.Create());
    struct Case {
        D3DDEVTYPE type;
        D3DFORMAT display, backBuffer;
        BOOL windowed;
        HRESULT expected;
    };
    const HRESULT ok = D3D_OK, no = D3DERR_NOTAVAILABLE;
    // Fullscreen needs a listed mode in the display format and a back buffer that the device
    // renders and that matches the display. A8R8G8B8 passes over X8R8G8B8, from which it differs
    // only in alpha, while X8R8G8B8 over R5G6B5 does not. A windowed check needs the desktop
    // format as well, and since this desktop is 24 bits, no windowed case here can pass.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE, no},  // the device does not render 24 bits
        {D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_R8G8B8, TRUE, no},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, ok},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, ok},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, no},  // not the desktop format
        {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, ok},
        {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE, no},
        {D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, no},  // no reference device here
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d->CheckDeviceType(0, c.type, c.display, c.backBuffer, c.windowed), c.expected)
            << "type " << c.type << " display " << c.display << " back buffer " << c.backBuffer << " windowed "
            << c.windowed;
    // These formats pass fullscreen on adapter 0, so only the missing adapter 1 can cause the
    // refusal.
    EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_INVALIDCALL);
}

TEST(StandIn, TableEntriesDecideBeforeTheRuleAndTheRuleBeforeTheDefault) {
    StandIn standIn;
    standIn.Adapter("Card").StandardModes().Hal().Ref();
    ComRef<IDirect3D8> d3d(standIn.Create());
    // A table entry is keyed by all five arguments of the call, the windowed flag included.
    const DeviceTypeQuery desktopHal{0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE};
    // With no entry and no rule yet, the default check accepts this query; the same call is
    // repeated below as each layer is added.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);

    int ruleCalls = 0;
    // The rule refuses the hardware query that the default has just accepted, and its counter
    // shows whether it was consulted at all.
    standIn.CheckDeviceTypeRule([&](const DeviceTypeQuery& q) {
        ++ruleCalls;
        return q.type == D3DDEVTYPE_REF ? D3D_OK : D3DERR_NOTAVAILABLE;
    });
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    // The rule's answer is final: the call succeeds although the display and back buffer formats
    // do not match.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_R8G8B8, D3DFMT_R5G6B5, TRUE), D3D_OK);
    EXPECT_EQ(ruleCalls, 2);

    // The entry wins because of what it is and not because it was set last; the rule stays
    // installed beneath it.
    standIn.CheckDeviceTypeResult(desktopHal, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE),
              D3DERR_OUTOFVIDEOMEMORY);
    // Only the windowed flag differs from the entry's key, so this query misses the table and
    // falls to the rule. That raises the count from 2 to 3, while the call answered by the table
    // left it alone.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(ruleCalls, 3);
}

TEST(StandIn, MultisampleChecksByDeviceDefaultsTablesAndRules) {
    StandIn standIn;
    // The hardware device's list has 6 samples but not 4, and the reference default has 4 but not
    // 6, so an answer taken from the wrong device type shows up in the loop.
    standIn.Adapter("Card")
        .StandardModes()
        .Hal(StandInDevice::Hardware().MultiSample({D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                    D3DMULTISAMPLE_6_SAMPLES}))
        .Ref();
    ComRef<IDirect3D8> d3d(standIn.Create());
    auto check = [&](D3DDEVTYPE type, D3DFORMAT format, int samples) {
        return d3d->CheckDeviceMultiSampleType(0, type, format, TRUE, static_cast<D3DMULTISAMPLE_TYPE>(samples));
    };
    // The loop also covers counts that neither device offers, such as 1 and 3, which have to be
    // refused and not rounded to a neighbour.
    for (int samples = 0; samples <= 16; ++samples) {
        const bool hal = samples == 0 || samples == 2 || samples == 6;
        const bool ref = samples == 0 || samples == 2 || samples == 4 || samples == 8 || samples == 16;
        EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, samples), hal ? D3D_OK : D3DERR_NOTAVAILABLE) << samples;
        EXPECT_EQ(check(D3DDEVTYPE_REF, D3DFMT_R5G6B5, samples), ref ? D3D_OK : D3DERR_NOTAVAILABLE) << samples;
    }
    EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 2), D3D_OK);  // pairs with X8R8G8B8
    // A format the device does not render is refused even without multisampling.
    EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_R8G8B8, 0), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, 0), D3DERR_NOTAVAILABLE);

    // The rule turns the defaults round: it refuses no multisampling, which both devices offered,
    // and accepts every other count.
    standIn.MultiSampleTypeRule([](const MultiSampleQuery& q) {
        return q.samples == D3DMULTISAMPLE_NONE ? D3DERR_NOTAVAILABLE : D3D_OK;
    });
    standIn.MultiSampleResult({0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES},
                              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0), D3DERR_NOTAVAILABLE);
    // The rule allows 3 samples although the device's own list lacks them; the next check, for 4,
    // is refused by the table entry although the rule would allow it.
    EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 3), D3D_OK);
    EXPECT_EQ(check(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 4), D3DERR_NOTAVAILABLE);
    // The rule would answer D3DERR_NOTAVAILABLE to this query, so D3DERR_INVALIDCALL shows that
    // the adapter index is checked before the rule is asked.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(5, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE),
              D3DERR_INVALIDCALL);
}

TEST(StandIn, ChangesMadeAfterCreationShowInTheNextCall) {
    StandIn standIn;
    standIn.Adapter("Card").Desktop(1024, 768, D3DFMT_X8R8G8B8).Ref();
    ComRef<IDirect3D8> d3d(standIn.Create());
    // A second Desktop call replaces the first, and the adapter added on the next line raises the
    // count, both without a new Create.
    standIn.At(0).Desktop(800, 600, D3DFMT_R5G6B5, 72);
    standIn.Adapter("Second card");
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
}

// The device window is not set here; the test below fills in hDeviceWindow on its copy of each
// case.
D3DPRESENT_PARAMETERS Params(BOOL windowed, UINT width, UINT height, D3DFORMAT format) {
    return tessary::testing::PresentParams(windowed, width, height, format);
}

TEST(StandIn, CreateDeviceFailsAsConfiguredOrMakesAReferenceDeviceUnderneath) {
    // A monitor for each of the first two adapters; the third has none.
    using platform::display::HeadlessDisplay;
    tessary::testing::HeadlessSession session(
        {HeadlessDisplay::MakeMonitor(0, 1024, 768), HeadlessDisplay::MakeMonitor(1, 1024, 768, 22, 60, {1024, 0})});
    const HWND window = tessary_test::CreateTestWindow();
    ASSERT_NE(window, nullptr);
    StandIn standIn;
    // The reference device is present on this card but fails on creation with the given error,
    // which differs from the answer for a device type that is absent.
    standIn.Adapter("Card")
        .Desktop(1024, 768, D3DFMT_X8R8G8B8)
        .StandardModes()
        .Hal(StandInDevice::Hardware().TransformAndLight().Pure())
        .Ref(StandInDevice::Reference().FailCreate(D3DERR_OUTOFVIDEOMEMORY));
    standIn.Adapter("Fullscreen-only card").StandardModes().Hal(StandInDevice::Hardware().Windowed(false));
    standIn.Adapter("Card without a monitor").StandardModes().Hal();
    ComRef<IDirect3D8> d3d(standIn.Create());

    struct Case {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        DWORD flags;
        D3DPRESENT_PARAMETERS params;
        HRESULT expected;
    };
    const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING, hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // The cases work in pairs. 512 by 384 succeeds in a window but not fullscreen, where the size
    // must be that of a listed mode. 640 by 480 fullscreen succeeds on adapter 1 and fails on
    // adapter 2, which has no monitor. Adapter 1 takes software vertex processing but refuses
    // hardware processing, for which its caps lack hardware transform.
    const Case cases[] = {
        {"pure hardware, windowed", 0, D3DDEVTYPE_HAL, hw | D3DCREATE_PUREDEVICE,
         Params(TRUE, 512, 384, D3DFMT_X8R8G8B8), D3D_OK},
        {"hardware vertex processing, fullscreen 16-bit", 0, D3DDEVTYPE_HAL, hw,
         Params(FALSE, 800, 600, D3DFMT_R5G6B5), D3D_OK},
        {"mixed vertex processing", 0, D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING,
         Params(TRUE, 512, 384, D3DFMT_X8R8G8B8), D3D_OK},
        {"configured failure", 0, D3DDEVTYPE_REF, sw, Params(TRUE, 512, 384, D3DFMT_X8R8G8B8),
         D3DERR_OUTOFVIDEOMEMORY},
        {"no such device type", 0, D3DDEVTYPE_SW, sw, Params(TRUE, 512, 384, D3DFMT_X8R8G8B8), D3DERR_NOTAVAILABLE},
        {"windowed on a fullscreen-only device", 1, D3DDEVTYPE_HAL, sw, Params(TRUE, 512, 384, D3DFMT_X8R8G8B8),
         D3DERR_NOTAVAILABLE},
        {"fullscreen on a fullscreen-only device", 1, D3DDEVTYPE_HAL, sw, Params(FALSE, 640, 480, D3DFMT_X8R8G8B8),
         D3D_OK},
        {"hardware vertex processing without the caps", 1, D3DDEVTYPE_HAL, hw,
         Params(FALSE, 640, 480, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL},
        {"fullscreen size of no mode", 0, D3DDEVTYPE_HAL, sw, Params(FALSE, 512, 384, D3DFMT_X8R8G8B8),
         D3DERR_INVALIDCALL},
        {"windowed where the adapter has no monitor", 2, D3DDEVTYPE_HAL, sw, Params(TRUE, 512, 384, D3DFMT_X8R8G8B8),
         D3D_OK},
        {"fullscreen where the adapter has no monitor", 2, D3DDEVTYPE_HAL, sw,
         Params(FALSE, 640, 480, D3DFMT_X8R8G8B8), D3DERR_NOTAVAILABLE},
        {"bad adapter", 3, D3DDEVTYPE_HAL, sw, Params(TRUE, 512, 384, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL},
    };
    // Each case is copied because CreateDevice takes the parameters through a non-const pointer
    // and the table is const.
    for (Case c : cases) {
        // The pointer starts as a non-null address that is never followed, so a null after a
        // failure proves that CreateDevice cleared it.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&c);
        c.params.hDeviceWindow = window;
        EXPECT_EQ(d3d->CreateDevice(c.adapter, c.type, window, c.flags, &c.params, &device), c.expected) << c.what;
        if (c.expected != D3D_OK) {
            EXPECT_EQ(device, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(device, nullptr) << c.what;
        ComRef<IDirect3D8> owner;
        // The device has to lead back to the very object that created it, not to another Direct3D
        // object underneath.
        ASSERT_EQ(device->GetDirect3D(owner.out()), D3D_OK);
        EXPECT_EQ(owner.get(), d3d.get()) << c.what;
        owner.Reset();
        // The device is held in a raw pointer so that the count returned by Release can be
        // checked: 0 means nothing else still holds it, and the next case starts without a
        // leftover device.
        EXPECT_EQ(device->Release(), 0u) << c.what;
    }
}

}  // namespace
