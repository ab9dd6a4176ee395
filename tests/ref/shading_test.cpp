// Interpolated and flat colours, the choice between the magnification and the
// minification filter, border addressing, and blend operations.
#include <cstring>

#include "ref_fixture.h"

namespace reftest {
namespace {

class Shading : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(32, 8);
        UseVertexColour();
        Clear(0);
    }
};

TEST_F(Shading, GouraudInterpolatesAndFlatTakesTheFirstVertex) {
    // A horizontal ramp from red 0 at x = -0.5 to red 255 at x = 31.5: pixel x's
    // centre lies (x + 0.5) / 32 of the way, so red = 255 * (x + 0.5) / 32, rounded.
    const D3DCOLOR left = 0xff000000, right = 0xffff0000;
    const std::vector<ScreenVertex> strip = {{-0.5f, -0.5f, 0.5f, 1, left},
                                             {31.5f, -0.5f, 0.5f, 1, right},
                                             {-0.5f, 7.5f, 0.5f, 1, left},
                                             {31.5f, 7.5f, 0.5f, 1, right}};
    DrawScreen(D3DPT_TRIANGLESTRIP, strip);
    for (uint32_t x : {0u, 7u, 16u, 31u}) EXPECT_EQ(Pixel(x, 3) >> 16, uint32_t(255.0 * (x + 0.5) / 32 + 0.5)) << x;

    // Flat: the first triangle (0, 1, 2) takes vertex 0's black, the second
    // (2, 1, 3 as drawn) takes vertex 1's red.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Clear(0);
    DrawScreen(D3DPT_TRIANGLESTRIP, strip);
    EXPECT_EQ(Pixel(2, 1), 0x000000u);   // above the diagonal: triangle 0
    EXPECT_EQ(Pixel(29, 6), 0xff0000u);  // below it: triangle 1
}

// Flat shading in lists and fans: a list triangle takes its first vertex, fan
// triangle k its vertex k + 1 (the first after the centre), whatever the others say.
TEST_F(Shading, FlatShadingVertexOfListsAndFans) {
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    const D3DCOLOR red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff, white = 0xffffffff;
    // Two list triangles over pixels 0..7 and 16..23, each first vertex its own colour.
    DrawScreen(D3DPT_TRIANGLELIST, {{-0.5f, -0.5f, 0.5f, 1, red},    {7.5f, -0.5f, 0.5f, 1, white},
                                    {-0.5f, 7.5f, 0.5f, 1, white},   {15.5f, -0.5f, 0.5f, 1, green},
                                    {23.5f, -0.5f, 0.5f, 1, blue},   {15.5f, 7.5f, 0.5f, 1, blue}});
    EXPECT_EQ(Pixel(1, 1), 0xff0000u);
    EXPECT_EQ(Pixel(17, 1), 0x00ff00u);

    // A fan around (24, 3.5): triangles (0, 1, 2) over the top half and (0, 2, 3) over
    // the bottom half of pixels 24..31; the centre's white is never taken.
    Clear(0);
    DrawScreen(D3DPT_TRIANGLEFAN, {{23.5f, 3.5f, 0.5f, 1, white},
                                   {23.5f, -0.5f, 0.5f, 1, red},
                                   {31.5f, 3.5f, 0.5f, 1, green},
                                   {23.5f, 7.5f, 0.5f, 1, blue}});
    EXPECT_EQ(Pixel(25, 1), 0xff0000u);  // triangle 0: vertex 1
    EXPECT_EQ(Pixel(25, 6), 0x00ff00u);  // triangle 1: vertex 2
}

TEST_F(Shading, FilterFollowsTheTexelFootprint) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT r;
    tex->LockRect(0, &r, nullptr, 0);
    const uint32_t texels[4] = {0xff000000, 0xffffffff, 0xff000000, 0xffffffff};
    std::memcpy(r.pBits, texels, sizeof texels);
    tex->UnlockRect(0);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetVertexShader(kTexturedFvf);
    auto draw = [&](float u1) {
        const TexturedVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, ~0u, 0, 0},
                                     {31.5f, -0.5f, 0.5f, 1, ~0u, u1, 0},
                                     {-0.5f, 7.5f, 0.5f, 1, ~0u, 0, 1},
                                     {31.5f, 7.5f, 0.5f, 1, ~0u, u1, 1}};
        Clear(0);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    };
    // Magnified (4 texels over 32 pixels): linear. At pixel x, u * 4 - 0.5 is
    // (x + 0.5) / 8 - 0.5: pixel 3 lies 0.9375 of the way from (wrapped) white texel 3
    // to black texel 0, pixel 7 0.4375 of the way from texel 0 to white texel 1.
    draw(1.0f);
    EXPECT_EQ(Pixel(3, 4), 0x101010u);  // 255 * 0.0625 = 15.9
    EXPECT_EQ(Pixel(7, 4), 0x707070u);  // 255 * 0.4375 = 111.6
    // Minified (32 repeats of 4 texels over 32 pixels): point, so only black or white.
    draw(32.0f);
    for (uint32_t x = 0; x < 32; ++x) {
        const uint32_t p = Pixel(x, 4);
        EXPECT_TRUE(p == 0 || p == 0xffffffu) << x;
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(Shading, BorderAddressingAndBlendOperations) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT r;
    tex->LockRect(0, &r, nullptr, 0);
    *static_cast<uint32_t*>(r.pBits) = 0xff808080;
    tex->UnlockRect(0);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
    device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xff00ff00);
    device->SetVertexShader(kTexturedFvf);
    auto pixelAt = [&](float u) {
        const TexturedVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, ~0u, u, 0.5f},
                                     {2.5f, -0.5f, 0.5f, 1, ~0u, u, 0.5f},
                                     {-0.5f, 2.5f, 0.5f, 1, ~0u, u, 0.5f}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
        return Pixel(0, 0);
    };
    EXPECT_EQ(pixelAt(0.5f), 0x808080u);
    EXPECT_EQ(pixelAt(1.5f), 0x00ff00u);
    EXPECT_EQ(pixelAt(-0.25f), 0x00ff00u);

    // Blend operations on destination 0x606060 with source 0x808080 (ONE / ONE).
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    struct Case {
        DWORD op;
        uint32_t result;
    };
    const Case cases[] = {{1, 0xe0e0e0}, {2, 0x202020}, {3, 0x000000}, {4, 0x606060}, {5, 0x808080}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_BLENDOP, c.op);
        Clear(0xff606060);
        EXPECT_EQ(pixelAt(0.5f), c.result) << "operation " << c.op;
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(tex->Release(), 0u);
}

}  // namespace
}  // namespace reftest
