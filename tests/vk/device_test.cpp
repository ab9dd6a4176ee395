// The Vulkan device under the validation layer: it draws, keeps one pipeline per
// state combination, follows its textures' contents, borders as the stage says, and
// a device the driver loses is a lost device that Reset brings back. (The program's
// paths when the device fails are tested on every API in tests/hal/device_test.cpp,
// and a device out of memory in memory_test.cpp.) Skipped without a usable Vulkan
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/device_calls.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_windows.h"
#include "tests/vk/vulkan_device_fixture.h"

namespace probe_test {
namespace {

using tessary::testing::ScreenVertex;

TEST_F(VulkanDevice, DrawsAndKeepsOnePipelinePerStateCombination) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Create(D3DMULTISAMPLE_NONE), D3D_OK);
    ASSERT_TRUE(platform::d3d8::vk::IsVulkanDevice(device));
    DrawTriangle();
    EXPECT_EQ(Shown(20, 20), 0x00ff00u);
    EXPECT_EQ(Shown(150, 150), 0u);
    const size_t pipelines = platform::d3d8::vk::PipelineCount(device);
    EXPECT_EQ(pipelines, 1u);
    DrawTriangle();
    EXPECT_EQ(platform::d3d8::vk::PipelineCount(device), pipelines) << "the same states reuse their pipeline";
}

TEST_F(VulkanDevice, LostDeviceIsLostUntilResetMakesANewOne) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Create(D3DMULTISAMPLE_4_SAMPLES), D3D_OK);
    DrawTriangle();
    EXPECT_EQ(Shown(20, 20), 0x00ff00u);

    ASSERT_TRUE(platform::d3d8::vk::LoseDevice(device));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Reset makes a new logical device; the device draws again as before.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DrawTriangle();
    EXPECT_EQ(Shown(20, 20), 0x00ff00u);
    EXPECT_EQ(Shown(150, 150), 0u);
}

// A texture is uploaded when a draw first samples it and again after each change of
// its contents, from a vertex buffer as from the application's memory.
TEST_F(VulkanDevice, TexturedDrawsFollowTheirTexturesContents) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Create(D3DMULTISAMPLE_NONE), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    const auto fill = [&](uint32_t colour) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    using tessary::testing::TexturedVertex;
    const TexturedVertex quad[4] = {{0, 0, 0, 1, 0xffffffff, 0, 0}, {64, 0, 0, 1, 0xffffffff, 1, 0},
                                    {0, 64, 0, 1, 0xffffffff, 0, 1}, {64, 64, 0, 1, 0xffffffff, 1, 1}};
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, tessary::testing::kTexturedFvf, D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    const auto draw = [&](bool fromBuffer) {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(tessary::testing::kTexturedFvf);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        if (fromBuffer) {
            device->SetStreamSource(0, buffer, sizeof(TexturedVertex));
            EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        } else {
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        }
        EXPECT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    for (const bool fromBuffer : {true, false}) {
        SCOPED_TRACE(fromBuffer ? "from a vertex buffer" : "from the application's memory");
        fill(0xffff0000);
        draw(fromBuffer);
        EXPECT_EQ(Shown(20, 20), 0xff0000u);
        fill(0xff0000ff);
        draw(fromBuffer);
        EXPECT_EQ(Shown(20, 20), 0x0000ffu);
        EXPECT_EQ(Shown(100, 100), 0u);
    }
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
}

// Border addressing takes the stage's border colour outside the texture: any colour
// where the driver has custom border colours, Vulkan's three fixed ones everywhere.
TEST_F(VulkanDevice, BorderAddressingTakesTheBorderColour) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Create(D3DMULTISAMPLE_NONE), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xff00ff00;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    using tessary::testing::TexturedVertex;
    // u and v run from -1 to 2 over 96 pixels: the texture covers pixels 32 to 63.
    const TexturedVertex quad[4] = {{0, 0, 0, 1, 0xffffffff, -1, -1}, {96, 0, 0, 1, 0xffffffff, 2, -1},
                                    {0, 96, 0, 1, 0xffffffff, -1, 2}, {96, 96, 0, 1, 0xffffffff, 2, 2}};
    std::vector<D3DCOLOR> borders = {0xff000000, 0xffffffff};
    if (platform::d3d8::vk::Identity(0).customBorderColours) borders.push_back(0xff336699);
    for (const D3DCOLOR border : borders) {
        SCOPED_TRACE(border);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(tessary::testing::kTexturedFvf);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
        device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, border);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(Shown(48, 48), 0x00ff00u);
        EXPECT_EQ(Shown(10, 48), border & 0xffffffu);
        EXPECT_EQ(Shown(80, 80), border & 0xffffffu);
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
}  // namespace probe_test
