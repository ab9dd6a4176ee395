/*
 * Sets up the device that each parameterised test runs on, tears it down, and reads results back
 * from it. SetUp builds a backend just to learn whether it is available and drops it; creation
 * then builds another, because ownership moves into the device. TearDown releases the device
 * before it checks for Vulkan messages, so those raised by the release are covered as well.
 */
#include "device_fixture.h"

#include "platform/d3d8/core/create_device.h"
#include "platform/d3d8/inspect.h"
#include "tests/support/release_device.h"
#include "tests/support/vulkan_validation.h"

namespace devicetest {

void DeviceTest::SetUp() {
    std::string why;
    if (!GetParam().make(&why)) GTEST_SKIP() << "the " << GetParam().name << " backend is not available here: " << why;
    SetUpDevice();
}

void DeviceTest::TearDown() {
    tessary::testing::ReleaseTestDevice(&device, d3d);
    tessary::testing::ExpectNoVulkanMessages();
}

HRESULT DeviceTest::CreateCompleting(HWND focus, D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out,
                                     DWORD flags, Refusal* refusal) {
    std::string why;
    std::unique_ptr<platform::d3d8::Backend> backend = GetParam().make(&why);
    if (!backend) {
        ADD_FAILURE() << "the " << GetParam().name << " backend went away: " << why;
        return D3DERR_NOTAVAILABLE;
    }
    return platform::d3d8::CreateDeviceWithBackend(std::move(backend), &d3d, adapter, focus, flags, params, windows, out,
                                                   refusal);
}

void DeviceTest::Create(UINT width, UINT height) {
    // A failed ASSERT returns from this function, which keeps BeginScene off a device that was not
    // made.
    ASSERT_EQ(CreateWith(nullptr, WindowedParams(width, height), &device), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

Refusal DeviceTest::LastRefusal() const { return platform::d3d8::LastRefusal(device); }

std::string DeviceTest::Describe(Refusal reason) const {
    return std::string(platform::d3d8::RefusalName(reason)) + " (" + platform::d3d8::RefusalMessage(reason) + ")";
}

Image DeviceTest::Frame() {
    Image image;
    EXPECT_EQ(platform::d3d8::ReadBackBuffer(device, &image), D3D_OK);
    return image;
}

int DeviceTest::LitPixels() {
    int lit = 0;
    // Each nonzero pixel adds one, whichever of its channels are set.
    for (uint32_t p : Frame().pixels) lit += p != 0;
    return lit;
}

std::string BackendName(const ::testing::TestParamInfo<BackendEntry>& info) { return info.param.name; }

}  // namespace devicetest
