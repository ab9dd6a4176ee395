// Vertex processing and clipping: transforms, the viewport mapping, culling, near
// and far planes, the guard band, vertex buffers drawn with a stride.
#include <cmath>
#include <cstring>

#include "ref_fixture.h"

namespace reftest {
namespace {

struct Position {
    float x, y, z;
};

// The projection the tool draws with: one unit one pixel, y down, z 0..1 to depth 0..1.
D3DMATRIX OrthoOffCenter(float left, float right, float bottom, float top, float zn, float zf) {
    D3DMATRIX m{};
    m._11 = 2 / (right - left);
    m._22 = 2 / (top - bottom);
    m._33 = 1 / (zf - zn);
    m._41 = -(left + right) / (right - left);
    m._42 = -(top + bottom) / (top - bottom);
    m._43 = -zn / (zf - zn);
    m._44 = 1;
    return m;
}

class TransformClip : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(64, 48);
        UseVertexColour();
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffffffff);
        Clear(0);
    }
    void Draw(D3DPRIMITIVETYPE type, UINT count, const std::vector<Position>& p) {
        ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(type, count, p.data(), sizeof(Position)), D3D_OK);
    }
    std::vector<uint32_t> LitRows(uint32_t x) {
        std::vector<uint32_t> rows;
        const Image f = Frame();
        for (uint32_t y = 0; y < f.height; ++y)
            if (f.pixels[y * f.width + x]) rows.push_back(y);
        return rows;
    }
};

TEST_F(TransformClip, TileProjectionPutsTilePointsOnPixelCentres) {
    // The probe's mapping for a 64 x 48 viewport: hw = 32, hh = 24 and a tile centre
    // (cx, cy) = (5, 7): tile point (X, Y) lands on pixel position (X - 5 + 32, Y - 7 + 24).
    const D3DMATRIX proj = OrthoOffCenter(5 - 32, 5 + 32, 7 + 24, 7 - 24, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // A square around tile point (10.5, 9.5) of edge 1/8: around pixel (37.5, 26.5),
    // which is the corner between four pixels, so it lights the one below right.
    const float c = 10.5f, d = 9.5f, h = 1 / 16.0f;
    Draw(D3DPT_TRIANGLESTRIP, 2, {{c - h, d - h, 0}, {c + h, d - h, 0}, {c - h, d + h, 0}, {c + h, d + h, 0}});
    EXPECT_EQ(LitPixels(), 0) << "no sample centre lies inside";
    // Moved by half a pixel right and down it covers pixel (38, 27)'s centre.
    const float e = c + 0.5f, f = d + 0.5f;
    Draw(D3DPT_TRIANGLESTRIP, 2, {{e - h, f - h, 0}, {e + h, f - h, 0}, {e - h, f + h, 0}, {e + h, f + h, 0}});
    EXPECT_EQ(LitPixels(), 1);
    EXPECT_NE(Pixel(38, 27), 0u);
}

TEST_F(TransformClip, WorldViewAndProjectionMultiplyAsRowVectors) {
    D3DMATRIX world{}, view{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = 20;  // translate x by 20 first
    view._12 = 1;    // then swap x and y
    view._21 = 1;
    view._33 = view._44 = 1;
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // The square (-0.5..3.5, 1.5..5.5) moves to x 19.5..23.5 and, swapped, covers the
    // centres of pixels x 2..5, y 20..23.
    Draw(D3DPT_TRIANGLESTRIP, 2, {{-0.5f, 1.5f, 0}, {3.5f, 1.5f, 0}, {-0.5f, 5.5f, 0}, {3.5f, 5.5f, 0}});
    EXPECT_EQ(LitPixels(), 16);
    EXPECT_NE(Pixel(2, 20), 0u);
    EXPECT_NE(Pixel(5, 23), 0u);
}

TEST_F(TransformClip, CullModesUseTheScreenWinding) {
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // Clockwise on the y-down screen: right along the top, then down to the left.
    const std::vector<Position> clockwise = {{2, 2, 0}, {12, 2, 0}, {2, 12, 0}};
    const std::vector<Position> counter = {{2, 2, 0}, {2, 12, 0}, {12, 2, 0}};
    struct Case {
        D3DCULL cull;
        bool clockwiseDrawn, counterDrawn;
    };
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        Clear(0);
        Draw(D3DPT_TRIANGLELIST, 1, clockwise);
        EXPECT_EQ(LitPixels() > 0, c.clockwiseDrawn) << c.cull;
        Clear(0);
        Draw(D3DPT_TRIANGLELIST, 1, counter);
        EXPECT_EQ(LitPixels() > 0, c.counterDrawn) << c.cull;
    }
    // A strip keeps the first triangle's winding for every triangle.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Clear(0);
    Draw(D3DPT_TRIANGLESTRIP, 4, {{-0.5f, -0.5f, 0}, {19.5f, -0.5f, 0}, {-0.5f, 9.5f, 0}, {19.5f, 9.5f, 0},
                                  {-0.5f, 19.5f, 0}, {19.5f, 19.5f, 0}});
    EXPECT_EQ(LitPixels(), 20 * 20);
}

TEST_F(TransformClip, NearAndFarPlanesCutDepth) {
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // A band from z = -1 at its top edge to z = 2 at its bottom edge: only the middle
    // third (0 <= z <= 1) remains, rows 16..31 of a band over rows 0..47.
    Draw(D3DPT_TRIANGLESTRIP, 2, {{9.5f, -0.5f, -1}, {10.5f, -0.5f, -1}, {9.5f, 47.5f, 2}, {10.5f, 47.5f, 2}});
    const std::vector<uint32_t> rows = LitRows(10);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 16u);
    EXPECT_EQ(rows.back(), 31u);
    EXPECT_EQ(rows.size(), 16u);
    // Wholly beyond the far plane: nothing.
    Clear(0);
    Draw(D3DPT_TRIANGLELIST, 1, {{0, 0, 1.5f}, {30, 0, 1.5f}, {0, 30, 1.5f}});
    EXPECT_EQ(LitPixels(), 0);
}

// The vertices that clipping makes carry the attributes of their place on the cut
// edge: a band from z = -1 at its top to z = 2 at its bottom keeps rows 16..31, and
// their colour (green, from the vertices) and texture coordinate (red, from a ramp
// texture of 256 texels) go on as in the whole band: row y lies (y + 0.5) / 48 of the
// way down.
TEST_F(TransformClip, VerticesMadeByClippingCarryTheirInterpolatedAttributes) {
    IDirect3DTexture8* ramp = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &ramp), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(ramp->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (uint32_t i = 0; i < 256; ++i) static_cast<uint32_t*>(r.pBits)[i] = 0xff000000u | i << 16;
    ramp->UnlockRect(0);
    device->SetTexture(0, ramp);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
        float u, v;
    };
    const D3DCOLOR top = 0xff00ff00, bottom = 0xff000000;
    const Vertex band[4] = {{-0.5f, -0.5f, -1, top, 0, 0.5f},
                            {63.5f, -0.5f, -1, top, 0, 0.5f},
                            {-0.5f, 47.5f, 2, bottom, 1, 0.5f},
                            {63.5f, 47.5f, 2, bottom, 1, 0.5f}};
    ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(Vertex)), D3D_OK);
    const Image f = Frame();
    for (uint32_t y = 0; y < 48; ++y) {
        const uint32_t pixel = f.pixels[y * f.width + 20];
        if (y < 16 || y > 31) {
            EXPECT_EQ(pixel, 0u) << "row " << y;
            continue;
        }
        const double down = (y + 0.5) / 48.0;
        const int red = static_cast<int>(pixel >> 16), green = static_cast<int>((pixel >> 8) & 0xff);
        EXPECT_NEAR(red, std::floor(256 * down), 1) << "row " << y;
        EXPECT_NEAR(green, 255 * (1 - down), 1) << "row " << y;
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(ramp->Release(), 0u);
}

TEST_F(TransformClip, HugeAndBrokenGeometryIsSafe) {
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // Far beyond the guard band on every side: clipped, and the viewport is filled once.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff202020);
    Draw(D3DPT_TRIANGLELIST, 2, {{-1e8f, -1e8f, 0.5f}, {1e8f, -1e8f, 0.5f}, {-1e8f, 1e8f, 0.5f},
                                 {1e8f, -1e8f, 0.5f}, {1e8f, 1e8f, 0.5f}, {-1e8f, 1e8f, 0.5f}});
    for (uint32_t p : Frame().pixels) ASSERT_EQ(p, 0x202020u);
    // Enormous values are clipped like any others.
    Draw(D3DPT_TRIANGLELIST, 1, {{3e38f, 3e38f, 0.5f}, {-3e38f, 3e38f, 0.5f}, {3e38f, -3e38f, 0.5f}});
    // NaN and infinite positions draw nothing.
    Clear(0);
    const float nan = std::nanf(""), inf = INFINITY;
    Draw(D3DPT_TRIANGLELIST, 2, {{nan, 0, 0.5f}, {10, 0, 0.5f}, {0, 10, 0.5f},
                                 {inf, 0, 0.5f}, {10, inf, 0.5f}, {0, 10, 0.5f}});
    EXPECT_EQ(LitPixels(), 0);
    // Screen-space vertices with a broken 1/w are dropped too.
    DrawScreen(D3DPT_TRIANGLELIST, {{0, 0, 0, 0, ~0u}, {10, 0, 0, 0, ~0u}, {0, 10, 0, 0, ~0u},
                                    {0, 0, 0, -1, ~0u}, {10, 0, 0, -1, ~0u}, {0, 10, 0, -1, ~0u}});
    EXPECT_EQ(LitPixels(), 0);
}

// A screen-space corner with an infinite 1/w sits at the eye point in clip space:
// clipping puts new corners onto it, which have no screen position. The fan's first
// triangle then spans only the segment between its other corners, and draws nothing;
// the second draws as it does alone.
TEST_F(TransformClip, CornersClippedOntoTheEyePointDrawWhatTheOthersSpan) {
    const float inf = INFINITY;
    const ScreenVertex a{4, 4, 0, 1, ~0u}, eye{50, 40, 0, inf, ~0u}, c{40, 8, 0, 1, ~0u}, d{8, 40, 0, 1, ~0u};
    DrawScreen(D3DPT_TRIANGLELIST, {a, c, d});
    const Image alone = Frame();
    ASSERT_GT(LitPixels(), 0);
    Clear(0);
    DrawScreen(D3DPT_TRIANGLEFAN, {a, eye, c, d});
    EXPECT_EQ(Frame().pixels, alone.pixels);
    Clear(0);
    DrawScreen(D3DPT_TRIANGLELIST, {eye, a, c, c, eye, d});
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(TransformClip, DrawsFromAVertexBufferWithAStartVertexAndStride) {
    const D3DMATRIX proj = OrthoOffCenter(0, 64, 48, 0, 0, 1);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    // Vertices of 16 bytes: a position and a word the format does not describe.
    struct Padded {
        Position p;
        uint32_t pad;
    };
    const Padded v[7] = {{{90, 90, 0}, 0},           {{-0.5f, -0.5f, 0}, 0}, {{3.5f, -0.5f, 0}, 0},
                         {{-0.5f, 1.5f, 0}, 0},      {{3.5f, -0.5f, 0}, 0},  {{3.5f, 1.5f, 0}, 0},
                         {{-0.5f, 1.5f, 0}, 0}};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    device->SetVertexShader(D3DFVF_XYZ);
    ASSERT_EQ(device->SetStreamSource(0, vb, sizeof(Padded)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3D_OK);
    EXPECT_EQ(LitPixels(), 8);
    // Drawing from user memory unsets stream 0.
    Draw(D3DPT_TRIANGLELIST, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(TransformClip, ViewportMapsAndScissors) {
    const D3DVIEWPORT8 vp{10, 8, 20, 16, 0, 1};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    // A square beyond clip space -1..1 lights exactly the viewport's pixels, 10..29 by 8..23.
    Draw(D3DPT_TRIANGLESTRIP, 2, {{-2, 2, 0.5f}, {2, 2, 0.5f}, {-2, -2, 0.5f}, {2, -2, 0.5f}});
    const Image f = Frame();
    for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x)
            ASSERT_EQ(f.pixels[y * f.width + x] != 0, x >= 10 && x < 30 && y >= 8 && y < 24) << x << ", " << y;
    // Clear keeps inside the viewport too.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
    EXPECT_EQ(LitPixels(), 0);
    const D3DRECT r{0, 0, 12, 9};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xffffffff, 1, 0), D3D_OK);
    EXPECT_EQ(LitPixels(), 2);
}

}  // namespace
}  // namespace reftest
