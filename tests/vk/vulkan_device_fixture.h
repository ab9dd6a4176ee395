// A device on the first Vulkan device, presenting into a known test window, under
// the validation layer (the session asks for it and fails the test on any message).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/device_calls.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_windows.h"

namespace probe_test {
// Skips a test when no Vulkan device is usable, and otherwise lets it create a device, draw a
// known picture and read back single pixels. Create fills params and device, DrawTriangle presents
// a frame through that device, and Shown reads the image the frame left in windows. GTEST_SKIP
// returns from the enclosing function, so the macro belongs in the test body itself.
#define REQUIRE_VULKAN()                        \
    if (platform::d3d8::vk::DeviceCount() == 0) \
    GTEST_SKIP() << "no usable Vulkan device: " << platform::d3d8::vk::UnavailableReason()

class VulkanDevice : public ::testing::Test {
protected:
    HRESULT Create(D3DMULTISAMPLE_TYPE samples) {
        // Kept in a member so that a test can pass the same parameters to Reset.
        params = tessary::testing::PresentParams(TRUE, 0, 0, D3DFMT_X8R8G8B8, samples, windows.knownWindow);
        return platform::d3d8::vk::CreateDevice(0, &direct3d, 0, windows.knownWindow,
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, windows, &device);
    }
    void TearDown() override {
        if (device) {
            // Zero means the test left no reference behind; a test that releases the device itself
            // must null the pointer first.
            EXPECT_EQ(device->Release(), 0u);
        }
    }
    // A green triangle over the top left on black, then Present.
    void DrawTriangle() {
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(tessary::testing::kScreenFvf);
        tessary::testing::UseVertexColour(device);
        // The slanted edge is x + y = 110, so (20, 20) is green and (150, 150) stays black.
        const tessary::testing::ScreenVertex triangle[3] = {{10, 10, 0, 1, 0xff00ff00}, {100, 10, 0, 1, 0xff00ff00},
                                          {10, 100, 0, 1, 0xff00ff00}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        // Emptied first, so that Shown cannot read an earlier frame's picture.
        windows.lastImage = {};
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    uint32_t Shown(uint32_t x, uint32_t y) const {
        const platform::display::Image& image = windows.lastImage;
        // Outside the image the answer has a non-zero top byte, so it equals no 0xRRGGBB colour a
        // test expects.
        return x < image.width && y < image.height ? image.pixels[size_t(y) * image.width + x] : 0xdeadbeefu;
    }

    // Declared first, so it is destroyed after the windows and the Direct3D object.
    tessary::testing::HeadlessSession session{tessary::testing::Hardware::Vulkan};
    tessary::testing::TestWindows windows;
    tessary::testing::CountingDirect3D direct3d;
    D3DPRESENT_PARAMETERS params{};
    IDirect3DDevice8* device = nullptr;
};

}  // namespace probe_test
