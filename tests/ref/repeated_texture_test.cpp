// Point-sampled textures whose texels move by a texel or more from pixel to pixel
// along a row, and whose rows or columns hold one value throughout, so that the
// fast path shades at once a stretch that reads only such texels: a texture
// repeated many times over an upright quad, as the probe's texture tiles draw
// theirs, and a texture of two halves across a quad turned so that both
// coordinates move along a row, as the overlay's vertical strip draws its own;
// and the square on a texture half as tall as it is wide, wrapped both ways.
// Under every addressing mode of each axis, with and without blending and
// multisampling, the fast path must leave what the scalar path leaves in every
// sample.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "ref_fixture.h"
#include "tests/support/release_device.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

constexpr UINT kWidth = 48, kHeight = 24;
constexpr UINT kSide = 16;
constexpr uint16_t kTransparent = 0x0fff, kGreen = 0xf0f0, kWhite = 0xffff;

enum class Picture {
    // Rows of one value (transparent, and two opaque green rows), and four rows
    // through a white square, over an upright quad.
    Square,
    // Columns of one value: white, green, transparent by halves and quarters, over
    // a turned quad.
    Halves,
};

uint16_t Texel(Picture picture, UINT row, UINT column) {
    if (picture == Picture::Halves) return column < kSide / 2 ? kWhite : column < 3 * kSide / 4 ? kGreen : kTransparent;
    if (row == 4 || row == 5) return kGreen;
    if (row >= 6 && row < 10 && column >= 6 && column < 10) return kWhite;
    return kTransparent;
}

struct Case {
    Picture picture;
    D3DTEXTUREADDRESS u, v;
    D3DMULTISAMPLE_TYPE samples;
    bool blend;
    UINT rows = kSide;  // the texture's height
};

class RepeatedTexture : public RefDeviceTest {
protected:
    ~RepeatedTexture() override {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }

    std::vector<D3DCOLOR> Draw(RasterPath path, const Case& c) {
        SetRasterPath(path);
        SetThreadCount(path == RasterPath::Fast ? 2 : 1);
        Create(kWidth, kHeight, D3DFMT_X8R8G8B8, c.samples);
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(kSide, c.rows, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT r = 0; r < c.rows; ++r)
            for (UINT col = 0; col < kSide; ++col) {
                const uint16_t t = Texel(c.picture, r, col);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + r * locked.Pitch + col * 2, &t, 2);
            }
        texture->UnlockRect(0);
        device->SetTexture(0, texture);

        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 0x80);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffc08040);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.u);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.v);
        device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xffff0000);  // opaque: it passes the test
        Clear(0xff202020);

        // About four texels to a pixel along the row and one and a half texel rows
        // down the column, reaching past both ends of the texture on each axis; the
        // corners sit off the pixel grid so that the edges cut pixels.
        // For the turned quad, u and v each move by about a texel a pixel along a
        // row, and a little down a column.
        const float u0 = -2.3f, u1 = 9.1f, v0 = -0.6f, v1 = 1.7f;
        const bool turned = c.picture == Picture::Halves;
        const float x0 = 0.3f, y0 = 0.6f, x1 = kWidth - 0.4f, y1 = kHeight - 0.7f;
        const TexturedVertex quad[4] = {
            {x0, y0, 0.5f, 1, 0xffffffff, turned ? 1.4f : u0, turned ? -0.3f : v0},
            {x1, y0, 0.5f, 1, 0xffffffff, turned ? -1.6f : u1, turned ? 2.6f : v0},
            {x0, y1, 0.5f, 1, 0xffffffff, turned ? 1.9f : u0, turned ? -0.1f : v1},
            {x1, y1, 0.5f, 1, 0xffffffff, turned ? -1.1f : u1, turned ? 2.8f : v1},
        };
        device->SetVertexShader(kTexturedFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        // A second, blended draw over the first reads what it left.
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);

        const std::vector<D3DCOLOR> out = AllSamples(kWidth, kHeight);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(texture->Release(), 0u);
        tessary::testing::ReleaseTestDevice(&device, d3d);
        return out;
    }
};

TEST_F(RepeatedTexture, EveryAddressingLeavesTheScalarPathsSamples) {
    constexpr D3DTEXTUREADDRESS kModes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP,
                                            D3DTADDRESS_BORDER};
    auto check = [&](const Case& c) {
        const std::vector<D3DCOLOR> scalar = Draw(RasterPath::Scalar, c);
        const std::vector<D3DCOLOR> fast = Draw(RasterPath::Fast, c);
        EXPECT_EQ(fast, scalar) << (c.picture == Picture::Square ? "square" : "halves") << " of " << c.rows
                                << " rows, addressing " << c.u << " by " << c.v << ", " << c.samples << " samples, "
                                << (c.blend ? "blended" : "written");
    };
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        for (bool blend : {false, true}) {
            for (Picture picture : {Picture::Square, Picture::Halves})
                for (D3DTEXTUREADDRESS u : kModes)
                    for (D3DTEXTUREADDRESS v : kModes) check({picture, u, v, samples, blend});
            // Wrapped both ways over a texture half as tall as it is wide: each axis
            // wraps at its own size.
            check({Picture::Square, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, samples, blend, kSide / 2});
        }
    }
}

// One texel a pixel, every pixel centre on a texel's corner: which of the four
// texels around it a centre reads is decided by rounding, and the fast path must
// read the one the scalar path reads, or one that holds the same bits. The texels
// come in pairs along a row, and in the upper half in two-by-two blocks, so that
// some centres have four equal texels around them, some two equal and two not.
class TexelEdges : public RefDeviceTest {
protected:
    ~TexelEdges() override {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }

    static constexpr UINT kSize = 16, kPixels = 32;

    static uint32_t TexelValue(UINT i, UINT j) {
        const UINT row = j < kSize / 2 ? j / 2 : j;
        const uint32_t h = (i / 2 * 2654435761u) ^ (row * 40503u + 977u);
        return 0xff000000u | (h * 2246822519u) >> 8;
    }

    std::vector<D3DCOLOR> Draw(RasterPath path, D3DMULTISAMPLE_TYPE samples, bool turned) {
        SetRasterPath(path);
        SetThreadCount(path == RasterPath::Fast ? 2 : 1);
        Create(kPixels, kPixels, D3DFMT_X8R8G8B8, samples);
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT j = 0; j < kSize; ++j)
            for (UINT i = 0; i < kSize; ++i) {
                const uint32_t t = TexelValue(i, j);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + j * locked.Pitch + i * 4, &t, 4);
            }
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The texture as it is, as the overlay's strip draws it.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        Clear(0xff202020);
        // Pixel (x, y) has its centre at texel coordinates (x, y), or (y, x) on the
        // turned quad: the corners of the target at half a texel before and after.
        const float lo = -0.5f, hi = kPixels - 0.5f, t0 = lo / kSize, t1 = hi / kSize;
        const TexturedVertex quad[4] = {
            {lo, lo, 0.5f, 1, 0xffffffff, t0, t0},
            {hi, lo, 0.5f, 1, 0xffffffff, turned ? t0 : t1, turned ? t1 : t0},
            {lo, hi, 0.5f, 1, 0xffffffff, turned ? t1 : t0, turned ? t0 : t1},
            {hi, hi, 0.5f, 1, 0xffffffff, t1, t1},
        };
        device->SetVertexShader(kTexturedFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        const std::vector<D3DCOLOR> out = AllSamples(kPixels, kPixels);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(texture->Release(), 0u);
        tessary::testing::ReleaseTestDevice(&device, d3d);
        return out;
    }
};

TEST_F(TexelEdges, CentresOnTexelCornersReadTheScalarPathsTexels) {
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES})
        for (bool turned : {false, true}) {
            const std::vector<D3DCOLOR> scalar = Draw(RasterPath::Scalar, samples, turned);
            const std::vector<D3DCOLOR> fast = Draw(RasterPath::Fast, samples, turned);
            EXPECT_EQ(fast, scalar) << samples << " samples" << (turned ? ", turned" : "");
        }
}

}  // namespace
}  // namespace reftest
