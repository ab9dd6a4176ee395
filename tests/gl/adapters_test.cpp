// The OpenGL drivers as adapters of the Direct3D object: one per usable EGL device
// (or the default display where EGL cannot enumerate), named by renderer and API,
// each with a hardware device that draws what the reference device draws.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/d3d8/adapters.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/inspect.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/device_calls.h"
#include "tests/support/headless_session.h"
#include "tests/support/test_window.h"

namespace {

using tessary::testing::Hardware;
using tessary::testing::HeadlessSession;
using tessary_test::ComRef;

// The drivers as EGL enumerates its devices, and as where it cannot.
enum class Finding { Enumerated, DefaultDisplay };

// Each test runs once for each Finding. SetUp fixes how drivers are found first and creates the
// Direct3D object second, so the adapters under test come from the same driver list that
// DriverCount and Driver report.
class OpenGlAdapters : public ::testing::TestWithParam<Finding> {
protected:
    void SetUp() override {
        // This has to come before the first driver query and before Direct3DCreate8; set later,
        // the adapters would not be those of the default display alone.
        if (GetParam() == Finding::DefaultDisplay) enumerationOff_.emplace();
        if (platform::d3d8::gl::DriverCount() == 0)
            GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason();
        d3d_.Reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
    }

    // A windowed 32 x 32 picture of a few triangles with edges through pixel centres
    // and samples, drawn by `type` on `adapter`.
    platform::display::Image Draw(UINT adapter, D3DDEVTYPE type, D3DMULTISAMPLE_TYPE samples) {
        // Returned without pixels when the device cannot be created. The caller's check for 32 *
        // 32 pixels then fails, so a missing device is not taken for a matching picture.
        platform::display::Image image;
        const HWND window = tessary_test::CreateTestWindow(32, 32);
        EXPECT_NE(window, nullptr);
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.MultiSampleType = samples;
        params.hDeviceWindow = window;
        const DWORD behaviour =
            type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        ComRef<IDirect3DDevice8> device;
        EXPECT_EQ(d3d_->CreateDevice(adapter, type, window, behaviour, &params, device.out()), D3D_OK);
        if (!device) return image;
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR colour;
        };
        // Positions are already in screen space, where Direct3D 8 puts pixel centres at whole
        // coordinates: the corner (16, 4) lies exactly on one. The three corners of a triangle
        // share one colour, so interpolation cannot make the pictures differ and the comparison is
        // about coverage, drawing order and the resolve.
        const Vertex triangles[9] = {
            {2.5f, 1.5f, 0, 1, 0xff00ffff},    {29.25f, 6.5f, 0, 1, 0xff00ffff},   {6.5f, 27.75f, 0, 1, 0xff00ffff},
            {16, 4, 0, 1, 0xffff00ff},         {30.5f, 30.5f, 0, 1, 0xffff00ff},   {4.125f, 30, 0, 1, 0xffff00ff},
            {10.0625f, 10, 0, 1, 0xffffffff},  {12, 10.0625f, 0, 1, 0xffffffff},   {10, 21.5f, 0, 1, 0xffffffff},
        };
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        tessary::testing::UseVertexColour(device.get());
        // The format must match Vertex field for field: four floats for the position with rhw,
        // then the diffuse colour.
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, triangles, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        EXPECT_EQ(platform::d3d8::ReadBackBuffer(device.get(), &image), D3D_OK);
        // A count other than zero means that something still holds the device. It is released
        // before its window is destroyed.
        EXPECT_EQ(device.Release(), 0u);
        DestroyWindow(window);
        return image;
    }

    // Members are destroyed in reverse order: the Direct3D object goes first, then the enumeration
    // scope, then the session, so neither is withdrawn while the object still exists.
    HeadlessSession session_{Hardware::Driver};
    std::optional<platform::d3d8::gl::ScopedDeviceEnumerationOff> enumerationOff_;
    ComRef<IDirect3D8> d3d_;
};

TEST_P(OpenGlAdapters, EachDriverIsAnAdapterNamedByRendererAndApi) {
    const uint32_t drivers = platform::d3d8::gl::DriverCount();
    ASSERT_EQ(d3d_->GetAdapterCount(), drivers);
    // Only Data1 of each identifier goes into the set, so that field alone has to tell the
    // adapters apart. A duplicate leaves the set smaller than the driver count.
    std::set<uint32_t> identities;
    for (UINT adapter = 0; adapter < drivers; ++adapter) {
        // The adapter number is also the driver index, and the loop stays below DriverCount.
        const platform::d3d8::gl::DriverFacts& facts = *platform::d3d8::gl::Driver(adapter);
        SCOPED_TRACE(facts.place);
        D3DADAPTER_IDENTIFIER8 id{};
        ASSERT_EQ(d3d_->GetAdapterIdentifier(adapter, 0, &id), D3D_OK);
        uint32_t api[3] = {};
        // Only the first two numbers enter the description: a version parsed as 4, 5, 0 gives the
        // renderer's name followed by ", OpenGL 4.5".
        ASSERT_TRUE(platform::d3d8::ParseVersion(facts.version, api)) << facts.version;
        EXPECT_EQ(std::string(id.Description),
                  facts.renderer + ", OpenGL " + std::to_string(api[0]) + "." + std::to_string(api[1]));
        EXPECT_EQ(std::string(id.Driver), facts.vendor);
        identities.insert(id.DeviceIdentifier.Data1);
        D3DCAPS8 caps{};
        ASSERT_EQ(d3d_->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps), D3D_OK);
        EXPECT_EQ(caps.MaxTextureWidth, facts.maxTextureSize);
        // Both answers must agree, refusals included, so a count the driver lacks must be rejected
        // by the Direct3D object too. Zero asks for a target without multisampling.
        for (int samples : {0, 2, 4, 8, 16}) {
            EXPECT_EQ(SUCCEEDED(d3d_->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                                 D3DMULTISAMPLE_TYPE(samples))),
                      facts.OffersSamples(D3DFMT_X8R8G8B8, uint32_t(samples)))
                << samples;
        }
    }
    EXPECT_EQ(identities.size(), drivers) << "no two adapters look alike";
    if (GetParam() == Finding::DefaultDisplay) {
        EXPECT_EQ(drivers, 1u) << "the default display is the one driver";
    }
}

TEST_P(OpenGlAdapters, EachAdaptersHardwareDeviceDrawsTheReferenceDevicesPicture) {
    for (UINT adapter = 0; adapter < d3d_->GetAdapterCount(); ++adapter) {
        const platform::d3d8::gl::DriverFacts& facts = *platform::d3d8::gl::Driver(adapter);
        SCOPED_TRACE(facts.place);
        for (uint32_t samples : {0u, 4u}) {
            // A driver without 4-sample targets is still compared without multisampling.
            if (!facts.OffersSamples(D3DFMT_X8R8G8B8, samples)) continue;
            SCOPED_TRACE(samples);
            const platform::display::Image ref = Draw(adapter, D3DDEVTYPE_REF, D3DMULTISAMPLE_TYPE(samples));
            const platform::display::Image hal = Draw(adapter, D3DDEVTYPE_HAL, D3DMULTISAMPLE_TYPE(samples));
            // Stops before the pixel lookup below if the reference picture is empty; two empty
            // pictures would otherwise compare equal.
            ASSERT_EQ(ref.pixels.size(), 32u * 32u);
            EXPECT_EQ(hal.pixels, ref.pixels);
            // Pixel (20, 10) lies inside the first triangle, whose right edge crosses row 10 near
            // x = 25.5, and outside the other two. It guards against both devices agreeing on a
            // blank picture.
            EXPECT_NE(ref.pixels[10 * 32 + 20], 0u) << "the triangles cover the middle";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Found, OpenGlAdapters, ::testing::Values(Finding::Enumerated, Finding::DefaultDisplay),
                         [](const ::testing::TestParamInfo<Finding>& info) {
                             return info.param == Finding::Enumerated ? "EnumeratedDevices" : "DefaultDisplayOnly";
                         });

}  // namespace
