// The hardware device's GL copies of textures: keyed so that a texture made where
// a released one lay never draws with the old one's copy, and dropped when their
// texture goes. Skipped without a usable driver.
#include <gtest/gtest.h>

#include <new>

#include "platform/d3d8/core/device.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/gl/texture_cache.h"
#include "tests/support/headless_session.h"
#include "tests/support/test_windows.h"

namespace platform::d3d8::gl {
namespace {

#define REQUIRE_DRIVER() \
    if (!Driver(0))      \
    GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason()

// A hardware device, whose context is current on this thread once it is made.
struct HalDevice {
    tessary::testing::HeadlessSession session{tessary::testing::Hardware::Driver};
    tessary::testing::TestWindows windows;
    tessary::testing::CountingDirect3D direct3d;
    IDirect3DDevice8* device = nullptr;

    HalDevice() {
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.hDeviceWindow = windows.knownWindow;
        EXPECT_EQ(CreateDevice(0, &direct3d, 0, windows.knownWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                               windows, &device),
                  D3D_OK);
    }
    ~HalDevice() {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
    }
};

TEST(TextureCache, ATextureWhereAReleasedOneLayHasACopyOfItsOwn) {
    REQUIRE_DRIVER();
    HalDevice hal;
    ASSERT_NE(hal.device, nullptr);
    Device* device = dynamic_cast<Device*>(hal.device);
    ASSERT_NE(device, nullptr);
    TextureCache cache;
    // Two textures in turn at one address, both at version 0, of different sizes.
    alignas(Texture) unsigned char slot[sizeof(Texture)];
    Texture* first = new (slot) Texture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const GlTexture* firstCopy = &cache.CopyOf(*first);
    EXPECT_EQ(firstCopy->Width(), 4u);
    first->~Texture();
    Texture* second = new (slot) Texture(device, 16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(slot));
    ASSERT_EQ(second->LevelVersion(0), 0u);
    const GlTexture& secondCopy = cache.CopyOf(*second);
    EXPECT_NE(&secondCopy, firstCopy) << "the new texture draws with the released one's copy";
    EXPECT_EQ(secondCopy.Width(), 16u);
    EXPECT_EQ(secondCopy.Height(), 8u);
    second->~Texture();
    cache.Clear(true);
}

TEST(TextureCache, ACopyGoesWithItsTexture) {
    REQUIRE_DRIVER();
    struct ScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    const ScreenVertex quad[4] = {{0, 0, 0, 1, 0xffffffff, 0, 0},
                                  {64, 0, 0, 1, 0xffffffff, 1, 0},
                                  {0, 64, 0, 1, 0xffffffff, 0, 1},
                                  {64, 64, 0, 1, 0xffffffff, 1, 1}};
    // Released while unbound, the copy goes at the Release; released while set on a
    // stage, it goes when the stage lets it go.
    for (const bool boundAtRelease : {false, true}) {
        SCOPED_TRACE(boundAtRelease ? "released while bound" : "released after unbinding");
        HalDevice hal;
        ASSERT_NE(hal.device, nullptr);
        IDirect3DDevice8* device = hal.device;
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetTexture(0, texture);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(TextureCopyCount(device), 1u);
        if (!boundAtRelease) device->SetTexture(0, nullptr);
        texture->Release();
        EXPECT_EQ(TextureCopyCount(device), boundAtRelease ? 1u : 0u);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(TextureCopyCount(device), 0u) << "the copy outlives its texture";
    }
}

}  // namespace
}  // namespace platform::d3d8::gl
