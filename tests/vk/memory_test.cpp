// The Vulkan device out of device memory, under the validation layer: the driver
// refuses the memory of the back buffer, of a texture's copy or of a draw's vertices
// (ScopedMemoryFailure), at each allocation in turn. Creation and Reset answer
// D3DERR_OUTOFVIDEOMEMORY, and a Reset without the failure brings the device back; a
// draw answers D3DERR_OUTOFVIDEOMEMORY, draws nothing, and the device draws the next
// frame right. Whatever was made before the failure is destroyed with the device
// (the layer reports any object left). The program falls back to the reference
// device with the warning when the hardware device cannot get its back buffer at
// start-up or when it is made anew back in the window, and a switch to fullscreen
// that cannot reset the device is fatal.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/d3d8/vk/hal_device.h"
#include "platform/d3d8/vk/switches.h"
#include "probe/probe_app.h"
#include "tests/support/device_calls.h"
#include "tests/support/probe_fixture.h"
#include "tests/vk/vulkan_device_fixture.h"

namespace probe_test {
namespace {

using platform::d3d8::vk::MemoryUse;
using platform::d3d8::vk::ScopedMemoryFailure;
using tessary::testing::TexturedVertex;

// Enough allocations to pass every one the device makes for one use.
constexpr uint32_t kMostSteps = 16;

TEST_F(VulkanDevice, CreationAndResetWithoutMemoryForTheBackBuffer) {
    REQUIRE_VULKAN();
    for (const D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        if (!platform::d3d8::vk::IsMultiSampleType(0, D3DFMT_X8R8G8B8, samples)) continue;
        // The first `after` allocations of the back buffer succeed, the next one fails.
        uint32_t failedSteps = 0;
        for (uint32_t after = 0; after < kMostSteps; ++after) {
            SCOPED_TRACE(testing::Message() << "after " << after << " allocations");
            HRESULT hr;
            {
                ScopedMemoryFailure failure(MemoryUse::Target, after);
                hr = Create(samples);
                if (failure.Failed() == 0) {
                    ASSERT_EQ(hr, D3D_OK);
                    break;
                }
            }
            ++failedSteps;
            EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(direct3d.refs, 1u) << "a failed creation keeps a reference to the Direct3D object";
        }
        EXPECT_GE(failedSteps, 2u) << "the back buffer has an image and a read-back buffer";
        ASSERT_NE(device, nullptr);
        DrawTriangle();
        EXPECT_EQ(Shown(20, 20), 0x00ff00u);

        for (uint32_t after = 0; after < kMostSteps; ++after) {
            SCOPED_TRACE(testing::Message() << "Reset, after " << after << " allocations");
            HRESULT hr;
            {
                ScopedMemoryFailure failure(MemoryUse::Target, after);
                hr = device->Reset(&params);
                if (failure.Failed() == 0) {
                    ASSERT_EQ(hr, D3D_OK);
                    break;
                }
            }
            EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
            EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
            ASSERT_EQ(device->Reset(&params), D3D_OK) << "a Reset with memory brings the device back";
            EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
            DrawTriangle();
            EXPECT_EQ(Shown(20, 20), 0x00ff00u);
            EXPECT_EQ(Shown(150, 150), 0u);
        }
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
    }
}

// What a draw needs copied to the device, and whether a good frame comes first (so
// that what fails is the copy of changed contents).
struct CopyCase {
    const char* name;
    MemoryUse use;
    bool textured;    // the colour comes from a texture, else from the vertices
    bool fromBuffer;  // the vertices come from a vertex buffer, else from the application's memory
    bool drawnBefore;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

constexpr CopyCase kCopyCases[] = {
    {"a texture's first copy", MemoryUse::Texture, true, false, false},
    {"a texture's changed contents", MemoryUse::Texture, true, true, true},
    {"a vertex buffer's first copy", MemoryUse::Vertices, false, true, false},
    {"a vertex buffer's changed contents", MemoryUse::Vertices, false, true, true},
    {"vertices from the application's memory", MemoryUse::Vertices, true, false, false},
};

// A 64 x 64 quad at the top left in one colour, from the case's texture or vertices.
class VulkanCopies : public VulkanDevice, public ::testing::WithParamInterface<CopyCase> {
protected:
    void TearDown() override {
        if (device) {
            device->SetTexture(0, nullptr);
            device->SetStreamSource(0, nullptr, 0);
        }
        if (texture) {
            EXPECT_EQ(texture->Release(), 0u);
        }
        if (buffer) {
            EXPECT_EQ(buffer->Release(), 0u);
        }
        texture = nullptr;
        buffer = nullptr;
        VulkanDevice::TearDown();
        device = nullptr;
    }

    void MakeResources() {
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(TexturedVertex) * 4, 0, tessary::testing::kTexturedFvf,
                                             D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
    }

    // The quad in `colour`, from the case's texture or vertices.
    std::array<TexturedVertex, 4> Quad(D3DCOLOR colour) const {
        const D3DCOLOR c = GetParam().textured ? 0xffffffffu : colour;
        return {{{0, 0, 0, 1, c, 0, 0}, {64, 0, 0, 1, c, 1, 0}, {0, 64, 0, 1, c, 0, 1}, {64, 64, 0, 1, c, 1, 1}}};
    }

    // Writes `colour` where the case takes it from: the texture, or the vertex buffer.
    void Fill(D3DCOLOR colour) {
        const CopyCase& c = GetParam();
        if (c.textured) {
            D3DLOCKED_RECT locked{};
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
            EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        }
        if (c.fromBuffer) {
            const std::array<TexturedVertex, 4> quad = Quad(colour);
            BYTE* data = nullptr;
            EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
            std::memcpy(data, quad.data(), sizeof quad);
            EXPECT_EQ(buffer->Unlock(), D3D_OK);
        }
    }

    // Draws the quad as the case says (vertices from the application's memory in
    // `colour`) and presents; the draw's result.
    HRESULT DrawQuad(D3DCOLOR colour) {
        const CopyCase& c = GetParam();
        const std::array<TexturedVertex, 4> quad = Quad(colour);
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(tessary::testing::kTexturedFvf);
        tessary::testing::UseVertexColour(device);
        device->SetTexture(0, c.textured ? texture : nullptr);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
        HRESULT hr;
        if (c.fromBuffer) {
            device->SetStreamSource(0, buffer, sizeof(TexturedVertex));
            hr = device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        } else {
            hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof quad[0]);
        }
        EXPECT_EQ(device->EndScene(), D3D_OK);
        windows.lastImage = {};
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return hr;
    }

    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
};

TEST_P(VulkanCopies, ADrawWithoutMemoryForItsCopyDrawsNothingAndTheNextFrameIsRight) {
    REQUIRE_VULKAN();
    const CopyCase& c = GetParam();
    // A fresh device for each step, so that the allocation that fails is the
    // (after + 1)-th the draw makes for the case's use.
    uint32_t failedSteps = 0;
    for (uint32_t after = 0; after < kMostSteps; ++after) {
        SCOPED_TRACE(testing::Message() << "after " << after << " allocations");
        ASSERT_EQ(Create(D3DMULTISAMPLE_NONE), D3D_OK);
        MakeResources();
        if (c.drawnBefore) {
            Fill(0xffff0000);
            ASSERT_EQ(DrawQuad(0xffff0000), D3D_OK);
            ASSERT_EQ(Shown(20, 20), 0xff0000u);
        }
        Fill(0xff0000ff);
        HRESULT hr;
        bool failed;
        {
            ScopedMemoryFailure failure(c.use, after);
            hr = DrawQuad(0xff0000ff);
            failed = failure.Failed() > 0;
        }
        if (failed) {
            ++failedSteps;
            EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
            EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << "the device stays usable";
            EXPECT_EQ(Shown(20, 20), 0u) << "the failed draw drew nothing";
            // The same contents again: the copy that failed is made now.
            EXPECT_EQ(DrawQuad(0xff0000ff), D3D_OK);
        } else {
            EXPECT_EQ(hr, D3D_OK);
        }
        EXPECT_EQ(Shown(20, 20), 0x0000ffu) << "the draw shows the latest contents";
        EXPECT_EQ(Shown(100, 100), 0u);
        TearDown();
        if (!failed) break;
    }
    EXPECT_GE(failedSteps, 1u);
}

INSTANTIATE_TEST_SUITE_P(Copies, VulkanCopies, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// The program on the Vulkan device when the driver has no memory for the back buffer.
class VulkanProgramOutOfMemory : public ProbeFixture {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::Vulkan;
        ProbeFixture::SetUp();
    }
};

TEST_F(VulkanProgramOutOfMemory, AtStartUpFallsBackToTheReferenceDeviceWithTheWarning) {
    REQUIRE_VULKAN();
    {
        ScopedMemoryFailure failure(MemoryUse::Target);
        ASSERT_EQ(Start(), S_OK);
        EXPECT_GE(failure.Failed(), 1u);
    }
    EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    const std::string text = MessageBoxTexts()[0];
    EXPECT_EQ(text.rfind("Not enough video memory.", 0), 0u) << text;
    EXPECT_NE(text.find("Switching to the reference rasterizer"), std::string::npos) << text;
    EXPECT_EQ(Frame().width, 512u);
}

// Alt+Enter where the driver has no memory for the new back buffer: going fullscreen
// is fatal (the device cannot be reset), going back to the window re-creates the
// device, which falls back to the reference device with the warning.
TEST_F(VulkanProgramOutOfMemory, ASwitchOfWindowModeWithoutMemoryForTheBackBuffer) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    {
        ScopedMemoryFailure failure(MemoryUse::Target);
        Press(VK_RETURN, platform::display::ModAlt);
        EXPECT_GE(failure.Failed(), 1u);
    }
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0].rfind("Could not reset the Direct3D device.", 0), 0u) << MessageBoxTexts()[0];
    EXPECT_FALSE(IsWindow(app->mainWindow)) << "the fatal report closes the window";

    TearDown();
    SetUp();
    ASSERT_EQ(Start(), S_OK);
    Press(VK_RETURN, platform::display::ModAlt);
    ASSERT_FALSE(app->windowed);
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    {
        ScopedMemoryFailure failure(MemoryUse::Target);
        Press(VK_RETURN, platform::display::ModAlt);
        EXPECT_GE(failure.Failed(), 2u) << "the Reset and the new device both asked for memory";
    }
    EXPECT_TRUE(app->windowed);
    EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0].rfind("Not enough video memory.", 0), 0u) << MessageBoxTexts()[0];
    EXPECT_NE(MessageBoxTexts()[0].find("Switching to the reference rasterizer"), std::string::npos);
    EXPECT_EQ(Frame().width, 512u);
}

// A frame whose textures cannot be copied misses them; the next frame has them again.
TEST_F(VulkanProgramOutOfMemory, AFrameWithoutMemoryForTexturesIsFollowedByARightOne) {
    REQUIRE_VULKAN();
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    const platform::display::Image good = Frame();
    // A change of point size rewrites the probe's texture, so the frame uploads it.
    Command(CmdPoint16);
    Command(CmdPoint8);
    {
        ScopedMemoryFailure failure(MemoryUse::Texture);
        app->redrawWanted = 1;
        const platform::display::Image starved = Frame();
        EXPECT_GE(failure.Failed(), 1u);
        EXPECT_NE(starved.pixels, good.pixels) << "the frame drew its textures without memory for them";
    }
    EXPECT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    app->redrawWanted = 1;
    EXPECT_EQ(Frame().pixels, good.pixels);
}

}  // namespace
}  // namespace probe_test
