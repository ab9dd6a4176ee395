// The probe's geometry drawn as the tool draws it (a vertex buffer of 64 x 64 squares
// of edge 1/8 pixel under an orthographic projection, added in one colour): every
// sample holds exactly what the squares that contain its position add, where a
// square [x0, x1) x [y0, y1) contains its left and top edges but not the others.
#include <cstring>

#include "ref_fixture.h"

namespace reftest {
namespace {

struct Offset {
    int x, y;
};

std::vector<Offset> Pattern(int samples) {
    switch (samples) {
    case 4: return {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
    case 16:
        return {{1, 1},  {-1, -3}, {-3, 2}, {4, -1}, {-5, -2}, {2, 5},  {5, 3},  {3, -5},
                {-2, 6}, {0, -7},  {-4, -6}, {-6, 4}, {-8, 0}, {7, -4}, {6, 7}, {-7, -8}};
    default: return {{0, 0}};
    }
}

struct Position {
    float x, y, z;
};

class ProbeGeometry : public RefDeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProbeGeometry, EverySampleHoldsWhatTheSquaresAroundItAdd) {
    // A power-of-two size keeps the projection exact, as the tool's 512 x 384 does.
    constexpr int kGrid = 64, kSize = 128;
    Create(kSize, kSize, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_TYPE(GetParam()));
    const std::vector<Offset> pattern = Pattern(GetParam());

    // The cells as the probe lays them out, six vertices each.
    struct Square {
        float x0, y0, x1, y1;
    };
    std::vector<Square> squares;
    std::vector<Position> vertices;
    const float h = 1.0f / 16;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const float cx = float(i + double(i) / kGrid + 0.53125), cy = float(j + double(j) / kGrid + 0.53125);
            squares.push_back({cx - h, cy - h, cx + h, cy + h});
            const Position six[6] = {{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx - h, cy + h, 0},
                                     {cx + h, cy + h, 0}, {cx - h, cy + h, 0}, {cx + h, cy - h, 0}};
            vertices.insert(vertices.end(), six, six + 6);
        }
    }
    IDirect3DVertexBuffer8* vb = nullptr;
    const UINT bytes = UINT(vertices.size() * sizeof(Position));
    ASSERT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    vb->Unlock();

    // One unit one pixel, tile point (0, 0) on pixel position (0, 0), y down.
    D3DMATRIX proj{};
    proj._11 = 2.0f / kSize;
    proj._22 = -2.0f / kSize;
    proj._33 = 1;
    proj._41 = -1;
    proj._42 = 1;
    proj._44 = 1;
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff303030);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetVertexShader(D3DFVF_XYZ);
    device->SetStreamSource(0, vb, sizeof(Position));
    Clear(0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * kGrid * kGrid), D3D_OK);
    device->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(vb->Release(), 0u);

    // Count, for every sample, the squares that contain its position.
    const size_t n = pattern.size();
    std::vector<int> hits(size_t(kSize) * kSize * n, 0);
    for (const Square& q : squares) {
        for (int py = int(q.y0) - 1; py <= int(q.y1) + 1; ++py) {
            for (int px = int(q.x0) - 1; px <= int(q.x1) + 1; ++px) {
                if (px < 0 || py < 0 || px >= kSize || py >= kSize) continue;
                for (size_t s = 0; s < n; ++s) {
                    const double sx = px + pattern[s].x / 16.0, sy = py + pattern[s].y / 16.0;
                    if (sx >= q.x0 && sx < q.x1 && sy >= q.y0 && sy < q.y1) ++hits[(size_t(py) * kSize + px) * n + s];
                }
            }
        }
    }
    int lit = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const std::vector<D3DCOLOR> got = Samples(x, y);
            for (size_t s = 0; s < n; ++s) {
                const int k = hits[(size_t(y) * kSize + x) * n + s];
                ASSERT_LE(k, 1) << "squares overlap at a sample";
                ASSERT_EQ(got[s], k ? 0xff303030u : 0xff000000u) << "pixel (" << x << ", " << y << ") sample " << s;
                lit += k;
            }
        }
    }
    // Each sample position lies in an 8 x 8 block of squares: 64 hits per sample
    // (fewer only where a block runs off the grid, as for offset -8).
    EXPECT_GE(lit, int(n) * 40);
}

INSTANTIATE_TEST_SUITE_P(Counts, ProbeGeometry, ::testing::Values(0, 4, 16),
                         [](const auto& info) { return "Samples" + std::to_string(info.param); });

}  // namespace
}  // namespace reftest
