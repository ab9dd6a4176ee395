// The Vulkan devices as adapters of the Direct3D object: one per device and API, named
// by both, with the caps and sample counts the driver really gives; none while Vulkan
// is switched off.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/d3d8/vk/switches.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/headless_session.h"

namespace {

using tessary_test::ComRef;
using tessary::testing::Hardware;
using tessary::testing::HeadlessSession;

// The zeroed id gives an empty string if the call fails without filling it. The failed check is
// recorded and the caller's own comparison still runs.
std::string Description(IDirect3D8* d3d, UINT adapter) {
    D3DADAPTER_IDENTIFIER8 id{};
    EXPECT_EQ(d3d->GetAdapterIdentifier(adapter, 0, &id), D3D_OK);
    return id.Description;
}

TEST(VulkanAdapters, EachDeviceIsAnAdapterNamedByDeviceAndApiWithTheDriversCaps) {
    HeadlessSession session(Hardware::Vulkan);
    const uint32_t devices = platform::d3d8::vk::DeviceCount();
    if (devices == 0) GTEST_SKIP() << "no usable Vulkan device: " << platform::d3d8::vk::UnavailableReason();
    ComRef<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    // Adapter n stands for Vulkan device n, so the loop can put one index to both the Direct3D
    // object and the Vulkan functions.
    ASSERT_EQ(d3d->GetAdapterCount(), devices);
    for (UINT adapter = 0; adapter < devices; ++adapter) {
        SCOPED_TRACE(adapter);
        const platform::d3d8::vk::DeviceIdentity device = platform::d3d8::vk::Identity(adapter);
        EXPECT_EQ(Description(d3d.get(), adapter), device.name + ", " + device.apiName);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the name begins with this text. The minor version is left open.
        EXPECT_EQ(device.apiName.rfind("Vulkan 1.", 0), 0u) << device.apiName;
        D3DCAPS8 caps{};
        ASSERT_EQ(d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps), D3D_OK);
        EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
        EXPECT_GE(caps.MaxTextureWidth, 4096u) << "Vulkan guarantees 4096";
        EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
        // The counts offered are exactly those the driver renders the format with.
        for (int samples : {0, 2, 4, 8, 16}) {
            // The enumerator's number is its sample count: 4 becomes D3DMULTISAMPLE_4_SAMPLES and
            // 0 becomes D3DMULTISAMPLE_NONE.
            const auto type = D3DMULTISAMPLE_TYPE(samples);
            // Comparing two truth values catches a count that is offered but cannot be rendered as
            // well as one that can be rendered but is withheld.
            EXPECT_EQ(SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type)),
                      platform::d3d8::vk::IsMultiSampleType(adapter, D3DFMT_X8R8G8B8, type))
                << samples;
        }
        // For 0 the loop asks just that both answers agree, which two refusals would satisfy; here
        // the single-sampled target must be accepted.
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                  D3DMULTISAMPLE_NONE),
                  D3D_OK);
        EXPECT_EQ(d3d->CheckDeviceType(adapter, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK);
    }
    // The loop above proves agreement, not particular counts. For this driver the counts are known
    // beforehand, so they are checked as fixed values, on adapter 0 alone.
    if (platform::d3d8::vk::Identity(0).name.rfind("llvmpipe", 0) == 0) {
        // Mesa's lavapipe: 4 samples only.
        for (int refused : {2, 8, 16})
            EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                      D3DMULTISAMPLE_TYPE(refused)),
                      D3DERR_NOTAVAILABLE)
                << refused;
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES),
                  D3D_OK);
    }
}

TEST(VulkanAdapters, TheSameDeviceThroughBothApisIsTwoAdaptersVulkanFirst) {
    HeadlessSession session(Hardware::All);
    const uint32_t devices = platform::d3d8::vk::DeviceCount();
    const platform::d3d8::gl::DriverFacts* gl = platform::d3d8::gl::Driver(0);
    if (devices == 0 || !gl) GTEST_SKIP() << "this machine lacks a Vulkan device or the OpenGL driver";
    ComRef<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
    // The Vulkan adapters take indices 0 to devices - 1 and the OpenGL ones follow: with one
    // Vulkan device, adapter 1 is the first OpenGL driver, the one gl describes.
    ASSERT_EQ(d3d->GetAdapterCount(), devices + platform::d3d8::gl::DriverCount());
    EXPECT_NE(Description(d3d.get(), 0).find(", Vulkan 1."), std::string::npos);
    EXPECT_EQ(Description(d3d.get(), devices).rfind(gl->renderer + ", OpenGL ", 0), 0u) << Description(d3d.get(), devices);
    D3DADAPTER_IDENTIFIER8 first{}, last{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &first), D3D_OK);
    ASSERT_EQ(d3d->GetAdapterIdentifier(devices, 0, &last), D3D_OK);
    // A difference in the first field is enough to make the two GUIDs differ, so a program that
    // stores the identifier can tell the adapters apart.
    EXPECT_NE(first.DeviceIdentifier.Data1, last.DeviceIdentifier.Data1);
    D3DCAPS8 caps{};
    EXPECT_EQ(d3d->GetDeviceCaps(devices, D3DDEVTYPE_HAL, &caps), D3D_OK);
}

TEST(VulkanAdapters, SwitchedOffThereIsNoVulkanAdapter) {
    HeadlessSession session(Hardware::Vulkan);
    // Declared before d3d, so it is in force when the Direct3D object is created and is destroyed
    // after it.
    platform::d3d8::vk::ScopedVulkanOff off;
    EXPECT_EQ(platform::d3d8::vk::DeviceCount(), 0u);
    EXPECT_EQ(platform::d3d8::vk::UnavailableReason(), "Vulkan is switched off");
    ComRef<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
    // One adapter with the reference device alone, as on a machine without Vulkan.
    ASSERT_EQ(d3d->GetAdapterCount(), 1u);
    EXPECT_EQ(Description(d3d.get(), 0).rfind("Tessary adapter 0: ", 0), 0u);
    D3DCAPS8 caps{};
    // The adapter exists but refuses the hardware device type, while the reference type on the
    // same adapter still answers.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
}

}  // namespace
