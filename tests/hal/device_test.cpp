// The hardware device as the program meets it: a context the driver loses is a lost
// device that Reset brings back, and failures of its creation, of the scene's
// resources and of Reset take the program's paths (the reference fallback, the
// fatal report), forced through the recording layer. Skipped without a usable driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/inspect.h"
#include "probe/probe_app.h"
#include "tests/support/probe_fixture.h"
#include "tests/support/test_windows.h"

namespace probe_test {
namespace {

#define REQUIRE_DRIVER()                          \
    if (!platform::d3d8::gl::Driver())            \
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
    ASSERT_EQ(platform::d3d8::gl::CreateDevice(&direct3d, 0, windows.knownWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                               &params, windows, &device),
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

class HalFaults : public ProbeFixture {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::Driver;
        ProbeFixture::SetUp();
    }
    D3DDEVTYPE CurrentDeviceType() const {
        const AdapterRecord& adapter = app->adapters[app->currentAdapter];
        return adapter.devices[adapter.currentDevice].deviceType;
    }
    bool AnyBoxSays(const std::string& words) const {
        for (const std::string& text : MessageBoxTexts())
            if (text.find(words) != std::string::npos) return true;
        return false;
    }
};

// What fails at start-up on the hardware device; each leads to the warning and the
// reference device of adapter 0.
struct StartFault {
    const char* method;
    HRESULT result;
};

TEST_F(HalFaults, FailuresAtStartUpFallBackToTheReferenceDeviceWithTheWarning) {
    REQUIRE_DRIVER();
    const StartFault faults[] = {
        {"CreateDevice", D3DERR_NOTAVAILABLE},
        {"CreateDevice", D3DERR_OUTOFVIDEOMEMORY},
        {"CreateTexture", E_OUTOFMEMORY},
    };
    for (const StartFault& fault : faults) {
        SCOPED_TRACE(fault.method);
        TearDown();
        SetUp();
        // Only the hardware device's calls fail: creation by its type, resources while it is the device.
        if (std::string(fault.method) == "CreateDevice") {
            recorder.Fail(fault.method, fault.result).WhenArg(1, D3DDEVTYPE_HAL);
        } else {
            recorder.Fail(fault.method, fault.result).Times(1);
        }
        ASSERT_EQ(Start(), S_OK);
        EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
        EXPECT_TRUE(AnyBoxSays("reference rasterizer")) << "the warning names the fallback";
        const platform::display::Image frame = Frame();
        EXPECT_EQ(frame.width, 512u);
    }
}

TEST_F(HalFaults, WithoutFaultsTheHardwareDeviceRunsWithoutAWarning) {
    REQUIRE_DRIVER();
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    // The status line names the device and the driver.
    EXPECT_NE(std::string(app->deviceStats).find("HAL (hw vp): " + platform::d3d8::gl::Driver()->renderer.substr(0, 20)),
              std::string::npos)
        << app->deviceStats;
}

TEST_F(HalFaults, AFailedResetGoingFullscreenIsReported) {
    REQUIRE_DRIVER();
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    recorder.Fail("Reset", D3DERR_INVALIDCALL);
    Press(VK_RETURN, platform::display::ModAlt);
    EXPECT_FALSE(MessageBoxTexts().empty()) << "the failed switch is reported";
}

}  // namespace
}  // namespace probe_test
