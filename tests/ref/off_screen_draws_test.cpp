// Draws wholly past one edge of the screen (off_screen.h): the fast path leaves such
// a draw out before its front end, and must leave out no draw that reaches the
// screen. Each case draws a block of 128 small triangles from a vertex buffer with a
// world transform that puts it near or past an edge, on both paths, and compares
// every sample. The fast path looks at a run of vertices from its fourth draw in a
// row on, so the block is drawn three times first; whether its fourth draw was left
// out shows in the flushes (a flush with nothing queued draws nothing and is not
// counted).
//
// Clip x from -1 to 1 maps onto screen x 0 to 64 (pixel centres at whole numbers);
// with the reject margin of one pixel a vertex lies past the right edge beyond
// screen x 64.5, clip x 1 + 1/64.
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "ref_fixture.h"

namespace reftest {
namespace {

using platform::d3d8::ref::DrawTimes;
using platform::d3d8::ref::RasterPath;

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr UINT kSquares = 8;  // a side of the block: 8 x 8 squares of two triangles

struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
};

struct OffScreenCase {
    const char* name;
    D3DMATRIX world;
    bool leftOut;       // the fast path leaves the draw out
    bool notFinite = false;  // one vertex of the block has a NaN x
};

// x' = a x + c y + tx, y' = b x + d y + ty.
D3DMATRIX World(float a, float b, float c, float d, float tx, float ty) {
    D3DMATRIX m{};
    m._11 = a, m._12 = b, m._21 = c, m._22 = d, m._33 = 1, m._44 = 1;
    m._41 = tx, m._42 = ty;
    return m;
}

std::vector<OffScreenCase> Cases() {
    constexpr float kPast = 1.0f + 1.0f / 64;  // clip x of the right reject line
    D3DMATRIX projective = World(1, 0, 0, 1, 1.5f, 0);
    projective._34 = 0.5f;  // w = 1 + z / 2: not a transform that keeps w = 1
    return {
        {"OnTheScreen", World(1, 0, 0, 1, -0.1f, -0.1f), false},
        {"PastTheRightEdge", World(1, 0, 0, 1, 1.2f, 0), true},
        {"PastTheLeftEdge", World(1, 0, 0, 1, -1.3f, 0), true},
        {"PastTheTopEdge", World(1, 0, 0, 1, 0, 1.2f), true},
        {"PastTheBottomEdge", World(1, 0, 0, 1, 0, -1.3f), true},
        // The block's left side lies on the reject line: not past it.
        {"OnTheRejectLine", World(1, 0, 0, 1, kPast, 0), false},
        {"JustPastTheRejectLine", World(1, 0, 0, 1, kPast + 1.0f / 1024, 0), true},
        // Mirrored in x: the block's greatest object x gives its least clip x, which
        // lies on the screen.
        {"MirroredAcrossTheRightEdge", World(-1, 0, 0, 1, 1.1f, 0), false},
        {"MirroredPastTheLeftEdge", World(-1, 0, 0, 1, -1.05f, 0), true},
        // Turned a quarter: object y becomes clip -x, object x clip y.
        {"TurnedAcrossTheLeftEdge", World(0, 1, -1, 0, -0.9f, 0), false},
        {"TurnedPastTheBottomEdge", World(0, 1, -1, 0, 0, -1.25f), true},
        {"Sheared", World(1, 0, 2, 1, 0.9f, 0), false},
        // Clip x falls with object y: its least value is at the block's corner of
        // least x and greatest y, which lies on the screen; the corners of least and
        // of greatest x and y both lie past the edge.
        {"ShearedBackAcrossTheRightEdge", World(1, 0, -1, 1, 1.1f, 0), false},
        {"ShearedBackPastTheRightEdge", World(1, 0, -1, 1, 1.25f, 0), true},
        // Past the right edge, but the shortcut cannot tell: it declines.
        {"AProjectiveTransformDeclines", projective, false},
        {"ANonFinitePositionDeclines", World(1, 0, 0, 1, 1.2f, 0), false, true},
    };
}

class OffScreenDraws : public RefDeviceTest, public ::testing::WithParamInterface<OffScreenCase> {
protected:
    void TearDown() override {
        platform::d3d8::ref::SetRasterPath(RasterPath::Fast);
        if (buffer_ != nullptr) buffer_->Release();
        RefDeviceTest::TearDown();
    }

    // The block: squares 0.02 on a side, 0.025 apart, from the origin.
    void MakeBlock(bool notFinite) {
        std::vector<Vertex> v;
        for (UINT j = 0; j < kSquares; ++j)
            for (UINT i = 0; i < kSquares; ++i) {
                const float x0 = 0.025f * float(i), y0 = 0.025f * float(j), x1 = x0 + 0.02f, y1 = y0 + 0.02f;
                const D3DCOLOR c = 0xff000000u | (40u * i) << 16 | (30u * j) << 8 | 0x80u;
                for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {x0, y1}, {x1, y0}})
                    v.push_back({x, y, 0.5f, c});
            }
        if (notFinite) v[7].x = std::numeric_limits<float>::quiet_NaN();
        ASSERT_EQ(device->CreateVertexBuffer(UINT(v.size() * sizeof(Vertex)), 0, kFvf, D3DPOOL_MANAGED, &buffer_),
                  D3D_OK);
        BYTE* data = nullptr;
        ASSERT_EQ(buffer_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, v.data(), v.size() * sizeof(Vertex));
        buffer_->Unlock();
    }

    // Every sample after the block is drawn four times on `path`, and whether a flush
    // drew the fourth.
    std::vector<D3DCOLOR> Draw(RasterPath path, const D3DMATRIX& world, bool* flushed) {
        platform::d3d8::ref::SetRasterPath(path);
        Clear(0xff204060);
        const D3DMATRIX identity = World(1, 0, 0, 1, 0, 0);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, buffer_, sizeof(Vertex));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * kSquares * kSquares), D3D_OK);
        AllSamples(64, 48);
        DrawTimes before, after;
        EXPECT_EQ(platform::d3d8::ref::ReadDrawTimes(device, &before), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * kSquares * kSquares), D3D_OK);
        std::vector<D3DCOLOR> samples = AllSamples(64, 48);
        EXPECT_EQ(platform::d3d8::ref::ReadDrawTimes(device, &after), D3D_OK);
        *flushed = after.flushes > before.flushes;
        return samples;
    }

    IDirect3DVertexBuffer8* buffer_ = nullptr;
};

TEST_P(OffScreenDraws, GiveTheScalarPathsSamples) {
    const OffScreenCase& c = GetParam();
    Create(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
    UseVertexColour();
    MakeBlock(c.notFinite);
    bool flushed = false, scalarFlushed = false;
    const std::vector<D3DCOLOR> fast = Draw(RasterPath::Fast, c.world, &flushed);
    const std::vector<D3DCOLOR> scalar = Draw(RasterPath::Scalar, c.world, &scalarFlushed);
    EXPECT_EQ(fast, scalar);
    EXPECT_EQ(flushed, !c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffScreenDraws, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OffScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace reftest
