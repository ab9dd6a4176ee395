// The hardware device as the program meets it: an OpenGL context the driver loses is
// a lost device that Reset brings back, and on each API (OpenGL, and Vulkan under
// the validation layer) failures of the device's creation, of the scene's resources
// and of Reset take the program's paths (the reference fallback, the fatal report),
// forced through the recording layer; so does a failing hardware device chosen on
// any further adapter. Skipped where the API has no usable device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/device_dialog.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/inspect.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"
#include "tests/support/probe_fixture.h"
#include "tests/support/test_windows.h"

namespace probe_test {
namespace {

#define REQUIRE_DRIVER()                          \
    if (!platform::d3d8::gl::Driver(0))           \
    GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason()

struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
};

TEST(HalDevice, LostContextIsALostDeviceUntilReset) {
    REQUIRE_DRIVER();
    tessary::testing::HeadlessSession session(tessary::testing::Hardware::Driver);
    tessary::testing::TestWindows windows;
    tessary::testing::CountingDirect3D direct3d;
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    params.hDeviceWindow = windows.knownWindow;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(platform::d3d8::gl::CreateDevice(0, &direct3d, 0, windows.knownWindow,
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, windows, &device),
              D3D_OK);
    ASSERT_TRUE(platform::d3d8::gl::IsHardwareDevice(device));
    const auto draw = [&] {
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        const ScreenVertex triangle[3] = {{10, 10, 0, 1, 0xff00ff00}, {100, 10, 0, 1, 0xff00ff00},
                                          {10, 100, 0, 1, 0xff00ff00}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
    };
    draw();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(windows.lastImage.pixels[20 * 320 + 20], 0x00ff00u);

    ASSERT_TRUE(platform::d3d8::gl::LoseContext(device));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Reset makes a new context; the device draws again as before.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    draw();
    windows.lastImage = {};
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(windows.lastImage.pixels.size(), size_t(320) * 200);
    EXPECT_EQ(windows.lastImage.pixels[20 * 320 + 20], 0x00ff00u);
    EXPECT_EQ(windows.lastImage.pixels[150 * 320 + 150], 0u);
    EXPECT_EQ(device->Release(), 0u);
}

// The program with the recording layer that fails its calls on a hardware device.
class HardwareFaults : public ProbeFixture {
protected:
    bool AnyBoxSays(const std::string& words) const {
        for (const std::string& text : MessageBoxTexts())
            if (text.find(words) != std::string::npos) return true;
        return false;
    }
    // The recorder's number of the hardware device made last; 0 before there is one.
    uint32_t HardwareDevice() const {
        uint32_t number = 0;
        for (const platform::d3d8::Call& call : recorder.Calls("CreateDevice"))
            if (call.Int(1) == D3DDEVTYPE_HAL && call.created != 0) number = call.created;
        return number;
    }
    // The count the hardware device's last Release returned: 0 once nothing holds it.
    int64_t HardwareDeviceLastCount() const {
        int64_t count = -1;
        const uint32_t device = HardwareDevice();
        for (const platform::d3d8::Call& call : recorder.Calls("Release"))
            if (device != 0 && call.object == device) count = call.result;
        return count;
    }
    // The warning of the fallback is the one message box, and the program runs on the
    // reference device of adapter 0.
    void ExpectTheFallback(const char* warningStart) {
        EXPECT_EQ(app->currentAdapter, 0u);
        EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
        ASSERT_EQ(MessageBoxTexts().size(), 1u);
        EXPECT_EQ(MessageBoxTexts()[0].rfind(warningStart, 0), 0u) << MessageBoxTexts()[0];
        EXPECT_TRUE(AnyBoxSays("Switching to the reference rasterizer")) << "the warning names the fallback";
    }
};

// The program on the first hardware adapter of each API (the session offers that
// API alone, so its first adapter is adapter 0, where the program starts).
class HalFaults : public HardwareFaults, public ::testing::WithParamInterface<tessary::testing::Hardware> {
protected:
    void SetUp() override {
        hardware = GetParam();
        ProbeFixture::SetUp();
    }
    // Why the API has no usable device here; empty when it has one.
    static std::string Unavailable() {
        if (GetParam() == tessary::testing::Hardware::Vulkan) {
            if (platform::d3d8::vk::DeviceCount() > 0) return "";
            return "no usable Vulkan device: " + platform::d3d8::vk::UnavailableReason();
        }
        if (platform::d3d8::gl::DriverCount() > 0) return "";
        return "no usable OpenGL driver: " + platform::d3d8::gl::DriverUnavailableReason();
    }
};

#define REQUIRE_HARDWARE()                       \
    if (const std::string why = Unavailable(); !why.empty()) GTEST_SKIP() << why

// What fails at start-up on the hardware device, and whether the program falls back
// to the reference device with the warning: it does when the device cannot be made
// or the probe's resources cannot, and the overlay font's resources are optional.
struct StartFault {
    const char* name;
    const char* method;
    HRESULT result;
    int64_t pool;    // the pool a failing CreateVertexBuffer asks for; -1: any
    uint32_t after;  // calls of the method let through first
    bool fallsBack;
    const char* warning;  // the start of the warning's text
};

TEST_P(HalFaults, FailuresAtStartUpFallBackToTheReferenceDeviceWithTheWarning) {
    REQUIRE_HARDWARE();
    const StartFault faults[] = {
        {"the device is not available", "CreateDevice", D3DERR_NOTAVAILABLE, -1, 0, true, ""},
        {"no video memory for the device", "CreateDevice", D3DERR_OUTOFVIDEOMEMORY, -1, 0, true,
         "Not enough video memory."},
        // The font's atlas is the device's first texture, the probe's point and overlay textures follow.
        {"the probe's point texture", "CreateTexture", E_OUTOFMEMORY, -1, 1, true, ""},
        {"the probe's overlay texture", "CreateTexture", D3DERR_OUTOFVIDEOMEMORY, -1, 2, true, ""},
        {"the probe's vertex buffers", "CreateVertexBuffer", E_OUTOFMEMORY, D3DPOOL_MANAGED, 0, true, ""},
        {"the font's atlas", "CreateTexture", E_OUTOFMEMORY, -1, 0, false, ""},
        {"the font's vertex buffer", "CreateVertexBuffer", E_OUTOFMEMORY, D3DPOOL_DEFAULT, 0, false, ""},
    };
    for (const StartFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TearDown();
        SetUp();
        recorder.ClearFaults();
        // Only the hardware device's calls fail: its creation by its type, resources while it is the device.
        platform::d3d8::Fault& f = recorder.Fail(fault.method, fault.result).After(fault.after).Times(1);
        if (std::string(fault.method) == "CreateDevice") {
            f.WhenArg(1, D3DDEVTYPE_HAL);
        } else {
            f.When([this](const platform::d3d8::Call& call) { return call.object == HardwareDevice(); });
            if (fault.pool >= 0) f.WhenArg(3, fault.pool);
        }
        ASSERT_EQ(Start(), S_OK);
        EXPECT_EQ(f.Fired(), 1u) << "the fault met its call";
        if (fault.fallsBack) {
            ExpectTheFallback(fault.warning);
            if (std::string(fault.method) != "CreateDevice") {
                EXPECT_EQ(HardwareDeviceLastCount(), 0) << "the failed hardware device was left with references";
            }
        } else {
            EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
            EXPECT_TRUE(MessageBoxTexts().empty());
        }
        const platform::display::Image frame = Frame();
        EXPECT_EQ(frame.width, 512u);
    }
}

TEST_P(HalFaults, WithoutFaultsTheHardwareDeviceRunsWithoutAWarning) {
    REQUIRE_HARDWARE();
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    // The status line names the device, its driver and the API.
    const std::string description = app->adapters[0].identifier.Description;
    const std::string api = GetParam() == tessary::testing::Hardware::Vulkan ? ", Vulkan 1." : ", OpenGL ";
    EXPECT_NE(description.find(api), std::string::npos) << description;
    EXPECT_NE(std::string(app->deviceStats).find("HAL (hw vp): " + description.substr(0, 40)), std::string::npos)
        << app->deviceStats;
}

TEST_P(HalFaults, AFailedResetGoingFullscreenIsReported) {
    REQUIRE_HARDWARE();
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    recorder.Fail("Reset", D3DERR_INVALIDCALL);
    Press(VK_RETURN, platform::display::ModAlt);
    EXPECT_FALSE(MessageBoxTexts().empty()) << "the failed switch is reported";
}

INSTANTIATE_TEST_SUITE_P(Apis, HalFaults,
                         ::testing::Values(tessary::testing::Hardware::Driver, tessary::testing::Hardware::Vulkan),
                         [](const ::testing::TestParamInfo<tessary::testing::Hardware>& info) {
                             return info.param == tessary::testing::Hardware::Vulkan ? "Vulkan" : "OpenGL";
                         });

// Every hardware adapter of the machine, Vulkan's first, as the program offers them.
class HalFaultsOnEveryAdapter : public HardwareFaults {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::All;
        ProbeFixture::SetUp();
    }
    // Picks the hardware device of `adapter` in a window without multisampling in
    // "Select Device" and presses OK; false (and Cancel) when it is not offered.
    bool ChooseHardwareDevice(UINT adapter) {
        bool offered = false;
        display().SetDialogResponder([&](platform::display::HeadlessDisplay& d, HWND dialog) {
            const auto pick = [&](int id, const std::string& item) {
                for (const auto& control : platform::win::DialogControls(dialog)) {
                    if (control.id != id) continue;
                    for (size_t i = 0; i < control.items.size(); ++i)
                        if (control.items[i] == item) return d.PickComboItem(dialog, id, static_cast<int>(i));
                }
                return false;
            };
            offered = d.PickComboItem(dialog, IdcAdapterList, static_cast<int>(adapter)) &&
                      pick(IdcDeviceList, "HAL") && d.ClickButton(dialog, IdcWindowedRadio) &&
                      pick(IdcMultiSampleList, "none");
            d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
        });
        Press(VK_F2);
        display().SetDialogResponder(nullptr);
        return offered;
    }
};

// The hardware device of an adapter past the first fails as at start-up when the user
// chooses it: the warning, and the reference device of adapter 0 (the program's
// start on adapter 0 is FailuresAtStartUp above, on each API).
TEST_F(HalFaultsOnEveryAdapter, AChosenHardwareDeviceThatFailsFallsBackToTheReferenceDeviceOfAdapter0) {
    ASSERT_EQ(Start(), S_OK);
    if (CurrentDeviceType() != D3DDEVTYPE_HAL) GTEST_SKIP() << "no hardware device here";
    const UINT adapters = app->adapterCount;
    if (adapters < 2) GTEST_SKIP() << "one hardware adapter here";
    for (UINT adapter = 1; adapter < adapters; ++adapter) {
        if (app->adapters[adapter].devices[0].deviceType != D3DDEVTYPE_HAL) continue;
        for (const bool creation : {true, false}) {
            SCOPED_TRACE(testing::Message() << "adapter " << adapter << ": "
                                            << (creation ? "CreateDevice" : "the probe's point texture"));
            TearDown();
            SetUp();
            recorder.ClearFaults();
            ASSERT_EQ(Start(), S_OK);
            const uint32_t startDevice = HardwareDevice();
            platform::d3d8::Fault& f = creation ? recorder.Fail("CreateDevice", D3DERR_NOTAVAILABLE)
                                                      .WhenArg(0, adapter)
                                                      .WhenArg(1, D3DDEVTYPE_HAL)
                                                : recorder.Fail("CreateTexture", E_OUTOFMEMORY).After(1).Times(1);
            if (!creation) {
                f.When([this, startDevice](const platform::d3d8::Call& call) {
                    return call.object == HardwareDevice() && call.object != startDevice;
                });
            }
            ASSERT_TRUE(ChooseHardwareDevice(adapter));
            EXPECT_EQ(f.Fired(), 1u) << "the fault met its call";
            ExpectTheFallback("");
            if (!creation) {
                EXPECT_EQ(HardwareDeviceLastCount(), 0) << "the failed hardware device was left with references";
            }
            EXPECT_EQ(Frame().width, 512u);
        }
    }
}

}  // namespace
}  // namespace probe_test
