// Texture sampling: texel choice, addressing, format expansion, the alpha test.
#include <cstring>
#include <random>

#include "ref_fixture.h"

namespace reftest {
namespace {

class Texturing : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(32, 32);
        UseVertexColour();
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        Clear(0);
    }
    void TearDown() override {
        device->SetTexture(0, nullptr);
        if (texture) {
            EXPECT_EQ(texture->Release(), 0u);
        }
        RefDeviceTest::TearDown();
    }

    // A managed texture whose texels (16 or 32 bits each, row by row) are `texels`.
    void MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::vector<uint32_t>& texels) {
        ASSERT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT r;
        ASSERT_EQ(texture->LockRect(0, &r, nullptr, 0), D3D_OK);
        const size_t bytes = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                std::memcpy(static_cast<uint8_t*>(r.pBits) + y * r.Pitch + x * bytes, &texels[y * w + x], bytes);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    }

    // A screen rectangle [x0, x1) x [y0, y1) of pixel edges with texture corners (u0, v0)-(u1, v1).
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              D3DCOLOR colour = 0xffffffff) {
        const TexturedVertex v[4] = {
            {x0, y0, 0.5f, 1, colour, u0, v0},
            {x1, y0, 0.5f, 1, colour, u1, v0},
            {x0, y1, 0.5f, 1, colour, u0, v1},
            {x1, y1, 0.5f, 1, colour, u1, v1},
        };
        ASSERT_EQ(device->SetVertexShader(kTexturedFvf), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
    }

    IDirect3DTexture8* texture = nullptr;
};

TEST_F(Texturing, PointSamplingTakesFloorOfUTimesWidthWithWrapAndClamp) {
    // Eight texels along u, each its own red level.
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 8; ++i) texels.push_back(0xff000000u | (i * 16 + 5) << 16);
    MakeTexture(8, 1, D3DFMT_A8R8G8B8, texels);
    struct Case {
        D3DTEXTUREADDRESS mode;
        float u;
        uint32_t texel;
    };
    const Case cases[] = {
        {D3DTADDRESS_WRAP, 0.0f, 0},      {D3DTADDRESS_WRAP, 0.124f, 0},  {D3DTADDRESS_WRAP, 0.125f, 1},
        {D3DTADDRESS_WRAP, 0.999f, 7},    {D3DTADDRESS_WRAP, 1.0f, 0},    {D3DTADDRESS_WRAP, 1.3f, 2},
        {D3DTADDRESS_WRAP, -0.01f, 7},    {D3DTADDRESS_WRAP, -1.5f, 4},   {D3DTADDRESS_CLAMP, 1.5f, 7},
        {D3DTADDRESS_CLAMP, -0.5f, 0},    {D3DTADDRESS_CLAMP, 0.5f, 4},   {D3DTADDRESS_MIRROR, 1.1f, 7},
        {D3DTADDRESS_MIRROR, -0.01f, 0},  {D3DTADDRESS_WRAP, 1e30f, 0},   {D3DTADDRESS_CLAMP, -1e30f, 0},
    };
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        Clear(0);
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, c.u, 0.5f, c.u, 0.5f);
        EXPECT_EQ(Pixel(1, 1), (c.texel * 16 + 5) << 16) << "mode " << c.mode << " u " << c.u;
    }
}

TEST_F(Texturing, HalfPixelShiftedQuadMapsTexelForTexel) {
    std::mt19937 rng(3);
    std::vector<uint32_t> texels(16 * 12);
    for (uint32_t& t : texels) t = rng() | 0xff000000u;
    MakeTexture(16, 12, D3DFMT_X8R8G8B8, texels);
    // The font's way: corners at x - 0.5 and x + w - 0.5, texture coordinates 0..1.
    Quad(5 - 0.5f, 7 - 0.5f, 21 - 0.5f, 19 - 0.5f, 0, 0, 1, 1);
    const Image frame = Frame();
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 5 && x < 21 && y >= 7 && y < 19;
            const uint32_t want = inside ? texels[(y - 7) * 16 + (x - 5)] & 0xffffffu : 0;
            ASSERT_EQ(frame.pixels[y * 32 + x], want) << x << ", " << y;
        }
    }
}

TEST_F(Texturing, NarrowFormatsExpandByBitReplication) {
    // A4R4G4B4: every 4-bit value v becomes v * 17 in each channel, alpha included.
    std::vector<uint32_t> texels;
    for (uint32_t v = 0; v < 16; ++v) texels.push_back(v << 12 | v << 8 | (15 - v) << 4 | v);
    MakeTexture(16, 1, D3DFMT_A4R4G4B4, texels);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Quad(-0.5f, -0.5f, 15.5f, 0.5f, 0, 0, 1, 1);
    for (uint32_t v = 0; v < 16; ++v)
        EXPECT_EQ(Pixel(v, 0), (v * 17) << 16 | ((15 - v) * 17) << 8 | v * 17) << v;
    texture->Release();
    texture = nullptr;

    // R5G6B5: 5 and 6 bits replicate their top bits into the low ones.
    MakeTexture(4, 1, D3DFMT_R5G6B5, {0xffff, 0x0000, 0x8410, 0x0821});
    Clear(0);
    Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(0, 0), 0xffffffu);
    EXPECT_EQ(Pixel(1, 0), 0x000000u);
    EXPECT_EQ(Pixel(2, 0), 0x848284u);  // 10000, 100000, 10000
    EXPECT_EQ(Pixel(3, 0), 0x080408u);  // 00001, 000001, 00001
}

TEST_F(Texturing, AlphaTestComparesWithTheReference) {
    // A4R4G4B4 texels of alpha 0xF (opaque white) and 0 (transparent black).
    MakeTexture(2, 1, D3DFMT_A4R4G4B4, {0xffff, 0x0000});
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffffffff);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    struct Case {
        D3DCMPFUNC func;
        DWORD ref;
        bool opaquePasses, clearPasses;
    };
    const Case cases[] = {
        {D3DCMP_GREATEREQUAL, 128, true, false}, {D3DCMP_GREATEREQUAL, 8, true, false},
        {D3DCMP_GREATEREQUAL, 0, true, true},    {D3DCMP_GREATER, 255, false, false},
        {D3DCMP_LESS, 128, false, true},         {D3DCMP_LESSEQUAL, 255, true, true},
        {D3DCMP_EQUAL, 255, true, false},        {D3DCMP_NOTEQUAL, 255, false, true},
        {D3DCMP_NEVER, 0, false, false},         {D3DCMP_ALWAYS, 0, true, true},
        {D3DCMP_EQUAL, 0x1ff, true, false},  // only the low eight bits of the reference count
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        Clear(0);
        Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0, 0, 1, 1);
        EXPECT_EQ(Pixel(0, 0) != 0, c.opaquePasses) << "func " << c.func << " ref " << c.ref;
        EXPECT_EQ(Pixel(1, 0) != 0, c.clearPasses) << "func " << c.func << " ref " << c.ref;
    }
}

TEST_F(Texturing, LinearFilterWeighsTheTwoNearestTexels) {
    MakeTexture(2, 1, D3DFMT_X8R8G8B8, {0xff000000, 0xffc8c8c8});
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    struct Case {
        float u;
        uint32_t level;
    };
    // Texel centres at u = 0.25 and 0.75; between them the weight runs linearly.
    const Case cases[] = {{0.25f, 0}, {0.75f, 200}, {0.5f, 100}, {0.375f, 50}, {0.1f, 0}, {0.9f, 200}, {0.3f, 20}};
    for (const Case& c : cases) {
        Clear(0);
        Quad(-0.5f, -0.5f, 1.5f, 1.5f, c.u, 0.5f, c.u, 0.5f);
        EXPECT_EQ(Pixel(0, 0), c.level * 0x010101u) << c.u;
    }
}

TEST_F(Texturing, PerspectiveCorrectCoordinates) {
    // A quad seen in perspective: the near edge (rhw 1) is four times as wide as the
    // far one (rhw 1/4). Halfway across the texture (u = 0.5) lies where the
    // perspective division puts it, not halfway across the screen.
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = i < 8 ? 0xff000000u : 0xffffffffu;
    MakeTexture(16, 1, D3DFMT_X8R8G8B8, texels);
    const float w = 4;
    const TexturedVertex v[4] = {
        {-0.5f, 0.5f, 0.5f, 1.0f, 0xffffffff, 0, 0},      // left edge near
        {31.5f, 0.5f, 0.5f, 1.0f / w, 0xffffffff, 1, 0},  // right edge far
        {-0.5f, 1.5f, 0.5f, 1.0f, 0xffffffff, 0, 1},
        {31.5f, 1.5f, 0.5f, 1.0f / w, 0xffffffff, 1, 1},
    };
    device->SetVertexShader(kTexturedFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
    // u(s) = (s / 4) / ((1 - s) + s / 4) for the screen fraction s; u = 0.5 at s = 0.8,
    // i.e. at x = -0.5 + 0.8 * 32 = 25.1.
    EXPECT_EQ(Pixel(25, 1), 0u);
    EXPECT_EQ(Pixel(26, 1), 0xffffffu);
}

}  // namespace
}  // namespace reftest
