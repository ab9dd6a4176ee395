// Frames drawn again: the fast path keeps what it binned for a batch whose draws
// are unchanged since the flush before, so a run of frames with some input changed
// between them must leave, frame by frame, the samples the scalar path leaves.
// Each case is a run of frames over vertex buffers of tiny and large triangles,
// drawn by several draws with their own world transforms: the even draws in their
// vertices' colours, the odd ones in one colour (the texture factor).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "ref_fixture.h"
#include "tests/support/device_calls.h"
#include "tests/support/release_device.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

constexpr UINT kWidth = 64, kHeight = 48;
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kPlainFvf = D3DFVF_XYZ;
constexpr uint32_t kDraws = 8, kTrianglesPerDraw = 400;
constexpr D3DCOLOR kTexel = 0xc0406080;

struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
};
struct PlainVertex {
    float x, y, z;
};

// One frame's draws.
struct FrameSpec {
    uint32_t draws = kDraws;
    uint32_t triangles = kTrianglesPerDraw;  // per draw
    bool swapFirstDraws = false;
    float move = 0;              // clip units the first vertex of triangle `moved` is moved right
    uint32_t moved = 0;
    bool rewrite = false;        // the buffer is locked and written even if it holds that already
    bool nudgeTransform = false;  // draw 3's world moves right by a snapping step (1/256 pixel)
    DWORD viewportX = 0;
    D3DCULL cull = D3DCULL_NONE;
    DWORD sampleMask = 0xffffffff;
    bool oneSource = false;  // the source is added whole, not at its alpha: a pixel state alone
    bool callerVertices = false;  // drawn from the test's own memory, rewritten in place
    bool textured = false;        // the odd draws read a texture instead of the factor
    bool evenOnly = false;        // the odd draws (the buffer without colours) are left out
    D3DCOLOR texel = kTexel;      // the texture's one texel
    bool rewriteTexture = false;  // the texture is locked and written even if it holds that already
    uint32_t threads = 0;
};

// Whether a run's second frame looks unlike its first, so that the run tests something.
enum class Second { Alike, Unlike, UnlikeWhenMultisampled };

struct RunCase {
    const char* name;
    std::vector<FrameSpec> frames;
    Second second = Second::Unlike;
};

FrameSpec Moved(float by, uint32_t triangle = 0) {
    FrameSpec f;
    f.move = by;
    f.moved = triangle;
    return f;
}

std::vector<RunCase> Cases() {
    const FrameSpec a;
    auto with = [&](auto change) {
        FrameSpec f = a;
        change(f);
        return f;
    };
    return {
        {"TheSameFrameAgain", {a, a, a}, Second::Alike},
        {"VerticesRewrittenWithOtherPositions", {a, Moved(0.01f), Moved(0.01f), a}},
        {"VerticesRewrittenTheSame", {a, with([](FrameSpec& f) { f.rewrite = true; }), a}, Second::Alike},
        {"ATransformMovesByASnappingStep", {a, with([](FrameSpec& f) { f.nudgeTransform = true; }), a}},
        {"TheViewportMoves", {a, with([](FrameSpec& f) { f.viewportX = 3; }), a}},
        {"CullingChanges", {a, with([](FrameSpec& f) { f.cull = D3DCULL_CW; }), a}},
        {"TheSampleMaskChanges", {a, with([](FrameSpec& f) { f.sampleMask = 0x5; }), a},
         Second::UnlikeWhenMultisampled},
        {"TwoDrawsChangePlaces", {a, with([](FrameSpec& f) { f.swapFirstDraws = true; }), a}},
        {"DrawsTakeFewerTriangles", {a, with([](FrameSpec& f) { f.triangles = 250; }), a}},
        // The second frame has fewer batches, so the first frame's last batches stay
        // as they were; the third rewrites the buffer, whose new copy takes the memory
        // of the first frame's, and changes a vertex of the last draw.
        // The second frame reads none of the buffer and has fewer batches, so the
        // first frame's last batches stay, and the buffer's copy is free for reuse;
        // the third rewrites the buffer, whose new copy takes the memory of the old
        // one at the same address, and moves a large triangle of the last draw: only
        // the copy's name tells the new bytes from the old.
        {"ABufferLeftOutThenRewrittenWhereItsCopyWas",
         {with([](FrameSpec& f) { f.evenOnly = true; }),
          with([](FrameSpec& f) { f.evenOnly = true, f.callerVertices = true, f.draws = 2; }),
          with([](FrameSpec& f) { f.evenOnly = true, f.move = 0.03f, f.moved = 6 * kTrianglesPerDraw; })}},
        {"FewerDrawsThenOtherBytesWhereTheFirstWere",
         {a, with([](FrameSpec& f) { f.draws = 2, f.move = 0.02f; }), Moved(0.03f, (kDraws - 1) * kTrianglesPerDraw),
          Moved(0.03f, (kDraws - 1) * kTrianglesPerDraw)}},
        {"TheThreadCountChanges",
         {a, with([](FrameSpec& f) { f.threads = 3; }), with([](FrameSpec& f) { f.threads = 1; }), a},
         Second::Alike},
        {"OnlyAPixelStateChanges", {a, with([](FrameSpec& f) { f.oneSource = true; }), a}},
        {"OneColourBecomesATexture", {a, with([](FrameSpec& f) { f.textured = true; }), a}},
        {"ATextureRewrittenTheSame",
         {with([](FrameSpec& f) { f.textured = true; }),
          with([](FrameSpec& f) { f.textured = true, f.rewriteTexture = true; }),
          with([](FrameSpec& f) { f.textured = true; })},
         Second::Alike},
        {"ATextureRewrittenOtherwise",
         {with([](FrameSpec& f) { f.textured = true; }),
          with([](FrameSpec& f) { f.textured = true, f.texel = 0xc0804020; }),
          with([](FrameSpec& f) { f.textured = true; })}},
        {"CallersOwnVerticesRewrittenInPlace",
         {with([](FrameSpec& f) { f.callerVertices = true; }),
          with([](FrameSpec& f) { f.callerVertices = true, f.move = 0.01f; }),
          with([](FrameSpec& f) { f.callerVertices = true; })}},
    };
}

// What a frame leaves: every sample of every pixel.
using Samples = std::vector<uint32_t>;

class FrameRunner {
public:
    FrameRunner(CountingDirect3D* d3d, TestWindows* windows, D3DMULTISAMPLE_TYPE samples) : d3d_(d3d) {
        D3DPRESENT_PARAMETERS params = WindowedParams(kWidth, kHeight, D3DFMT_X8R8G8B8, samples);
        EXPECT_EQ(CreateDeviceWithServices(d3d, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, *windows,
                                           &device_),
                  D3D_OK);
        if (device_ == nullptr) return;
        Build(0, 0);
        EXPECT_EQ(device_->CreateVertexBuffer(UINT(base_.size() * sizeof(Vertex)), 0, kFvf, D3DPOOL_MANAGED,
                                              &buffer_),
                  D3D_OK);
        EXPECT_EQ(device_->CreateVertexBuffer(UINT(plain_.size() * sizeof(PlainVertex)), 0, kPlainFvf,
                                              D3DPOOL_MANAGED, &plainBuffer_),
                  D3D_OK);
        EXPECT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
        if (buffer_ == nullptr || plainBuffer_ == nullptr || texture_ == nullptr) return;
        D3DLOCKED_RECT texel;
        EXPECT_EQ(texture_->LockRect(0, &texel, nullptr, 0), D3D_OK);
        *static_cast<uint32_t*>(texel.pBits) = kTexel;
        texture_->UnlockRect(0);
        Write(0, 0);
        tessary::testing::UseVertexColour(device_);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        const D3DMATRIX identity = Translation(0, 0);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &identity);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
    }
    ~FrameRunner() {
        if (buffer_ != nullptr) buffer_->Release();
        if (plainBuffer_ != nullptr) plainBuffer_->Release();
        if (texture_ != nullptr) texture_->Release();
        if (device_ != nullptr) tessary::testing::ReleaseTestDevice(&device_, *d3d_);
    }
    bool Ready() const { return buffer_ != nullptr && plainBuffer_ != nullptr && texture_ != nullptr; }

    Samples Draw(const FrameSpec& f) {
        SetThreadCount(f.threads);
        if (f.callerVertices) {
            Build(f.move, f.moved);
        } else if (f.rewrite || f.move != written_.first || f.moved != written_.second) {
            Write(f.move, f.moved);
        }
        if (f.rewriteTexture || f.texel != texel_) {
            D3DLOCKED_RECT texel;
            EXPECT_EQ(texture_->LockRect(0, &texel, nullptr, 0), D3D_OK);
            *static_cast<uint32_t*>(texel.pBits) = f.texel;
            texture_->UnlockRect(0);
            texel_ = f.texel;
        }
        const D3DVIEWPORT8 viewport{f.viewportX, 0, kWidth - f.viewportX, kHeight, 0, 1};
        EXPECT_EQ(device_->SetViewport(&viewport), D3D_OK);
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
        device_->SetRenderState(D3DRS_CULLMODE, f.cull);
        device_->SetRenderState(D3DRS_MULTISAMPLEMASK, f.sampleMask);
        device_->SetRenderState(D3DRS_SRCBLEND, f.oneSource ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80a0c0e0);
        for (uint32_t i = 0; i < f.draws; ++i) {
            uint32_t k = i;
            if (f.swapFirstDraws && i < 2) k = 1 - i;
            const bool plain = k % 2 == 1;
            if (f.evenOnly && plain) continue;
            const DWORD colour = !plain ? D3DTA_DIFFUSE : f.textured ? D3DTA_TEXTURE : D3DTA_TFACTOR;
            device_->SetTextureStageState(0, D3DTSS_COLORARG1, colour);
            device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, colour);
            device_->SetTexture(0, plain && f.textured ? texture_ : nullptr);
            EXPECT_EQ(device_->SetVertexShader(plain ? kPlainFvf : kFvf), D3D_OK);
            if (plain) {
                EXPECT_EQ(device_->SetStreamSource(0, plainBuffer_, sizeof(PlainVertex)), D3D_OK);
            } else {
                EXPECT_EQ(device_->SetStreamSource(0, buffer_, sizeof(Vertex)), D3D_OK);
            }
            D3DMATRIX world = Translation(0.011f * float(k % 3) - 0.01f, 0.013f * float(k / 3) - 0.01f);
            if (f.nudgeTransform && k == 3) world._41 += 2.0f / kWidth / 256;
            device_->SetTransform(D3DTS_WORLD, &world);
            const UINT first = 3 * k * kTrianglesPerDraw;
            if (f.callerVertices && plain) {
                EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, f.triangles, plain_.data() + first,
                                                   sizeof(PlainVertex)),
                          D3D_OK);
            } else if (f.callerVertices) {
                EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, f.triangles, base_.data() + first,
                                                   sizeof(Vertex)),
                          D3D_OK);
            } else {
                EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, first, f.triangles), D3D_OK);
            }
        }
        Samples out;
        PixelSamples s;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                EXPECT_EQ(ReadPixelSamples(device_, x, y, &s), D3D_OK);
                out.insert(out.end(), s.raw.begin(), s.raw.end());
            }
        return out;
    }

private:
    static D3DMATRIX Translation(float x, float y) {
        D3DMATRIX m{};
        m._11 = m._22 = m._33 = m._44 = 1;
        m._41 = x;
        m._42 = y;
        return m;
    }

    // The buffer's triangles, the same for every run: tiny ones (from 1/100 of a
    // pixel to a pixel) and a few large ones, in clip space.
    void Build(float move, uint32_t moved) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-1.0f, 1.0f), unit(0.0f, 1.0f);
        base_.clear();
        for (uint32_t t = 0; t < kDraws * kTrianglesPerDraw; ++t) {
            const float size = t % 50 == 0 ? 0.2f + 0.3f * unit(rng) : 0.0003f + 0.03f * unit(rng) * unit(rng);
            const float x = at(rng), y = at(rng);
            const D3DCOLOR colour = 0x80000000u | (uint32_t(rng()) & 0x3f3f3f);
            base_.push_back({x, y, 0.5f, colour});
            base_.push_back({x + size * at(rng), y + size * at(rng), 0.5f, colour});
            base_.push_back({x + size * at(rng), y + size * at(rng), 0.5f, colour});
        }
        base_[3 * moved].x += move;
        plain_.clear();
        for (const Vertex& v : base_) plain_.push_back({v.x, v.y, v.z});
    }

    void Write(float move, uint32_t moved) {
        Build(move, moved);
        BYTE* bytes = nullptr;
        ASSERT_EQ(buffer_->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, base_.data(), base_.size() * sizeof(Vertex));
        buffer_->Unlock();
        ASSERT_EQ(plainBuffer_->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, plain_.data(), plain_.size() * sizeof(PlainVertex));
        plainBuffer_->Unlock();
        written_ = {move, moved};
    }

    CountingDirect3D* d3d_;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DVertexBuffer8* buffer_ = nullptr;
    IDirect3DVertexBuffer8* plainBuffer_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
    std::vector<Vertex> base_;
    std::vector<PlainVertex> plain_;
    std::pair<float, uint32_t> written_{0.0f, 0};
    D3DCOLOR texel_ = kTexel;
};

class FrameAgain : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void TearDown() override {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }
    std::vector<Samples> Run(const RunCase& c, RasterPath path) {
        SetRasterPath(path);
        FrameRunner runner(&d3d_, &windows_, GetParam());
        std::vector<Samples> frames;
        if (!runner.Ready()) return frames;
        for (const FrameSpec& f : c.frames) frames.push_back(runner.Draw(f));
        return frames;
    }
    CountingDirect3D d3d_;
    TestWindows windows_;
};

TEST_P(FrameAgain, EveryFrameOfARunLeavesTheScalarPathsSamples) {
    for (const RunCase& c : Cases()) {
        const std::vector<Samples> scalar = Run(c, RasterPath::Scalar);
        const std::vector<Samples> fast = Run(c, RasterPath::Fast);
        ASSERT_EQ(scalar.size(), c.frames.size()) << c.name;
        ASSERT_EQ(fast.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            size_t differ = 0;
            for (size_t s = 0; s < scalar[i].size(); ++s) differ += scalar[i][s] != fast[i][s];
            EXPECT_EQ(differ, 0u) << c.name << ": frame " << i << " has " << differ << " samples of "
                                  << scalar[i].size() << " unlike the scalar path's";
        }
        // A run whose frames differ must show it, or it tests nothing.
        const bool unlike = c.second == Second::Unlike ||
                            (c.second == Second::UnlikeWhenMultisampled && GetParam() != D3DMULTISAMPLE_NONE);
        EXPECT_EQ(scalar[0] != scalar[1], unlike) << c.name << ": its second frame against its first";
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FrameAgain, ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES),
                         [](const ::testing::TestParamInfo<D3DMULTISAMPLE_TYPE>& info) {
                             return info.param == D3DMULTISAMPLE_NONE ? "x0" : "x4";
                         });

}  // namespace
}  // namespace reftest
