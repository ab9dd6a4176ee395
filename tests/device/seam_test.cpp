// What the device core hands a backend (platform/d3d8/backend.h): clears clipped to
// the viewport, draws with their vertices, stride and layout checked, the versions
// that tell a backend which resources changed, and the image it presents.
#include <cstring>
#include <memory>
#include <vector>

#include "device_fixture.h"
#include "platform/d3d8/core/resources.h"
#include "platform/d3d8/null/null_backend.h"

namespace devicetest {
namespace {

using platform::d3d8::DrawCall;
using platform::d3d8::PixelRect;

// Records what the device core asks of its backend and compares it with the calls a test made.
// SpyBackend lets a null backend answer capability questions and create targets, and keeps the
// clears and draws it receives. The list sizes therefore show which device calls got through, as
// an empty or refused one must leave no entry. SeenDraw copies a draw's numbers but only borrows
// its vertex pointers, so they may be followed only while the buffer or array lives. Present is
// traced by a pixel value that the spy alone writes.
struct SeenDraw {
    D3DPRIMITIVETYPE type;
    uint32_t primitiveCount, vertexCount, stride, startVertex, layoutSize;
    const uint8_t* vertices;
    const platform::d3d8::VertexBuffer* buffer;
};

// Answers as the null backend does and keeps what it is asked to do.
class SpyBackend final : public platform::d3d8::Backend {
public:
    void GetCaps(UINT adapter, D3DCAPS8* caps) override { answers_.GetCaps(adapter, caps); }
    bool IsBackBufferFormat(D3DFORMAT f) override { return answers_.IsBackBufferFormat(f); }
    bool IsMultiSampleType(D3DFORMAT f, D3DMULTISAMPLE_TYPE t) override { return answers_.IsMultiSampleType(f, t); }
    bool IsTextureFormat(D3DFORMAT f) override { return answers_.IsTextureFormat(f); }
    HRESULT CreateTarget(const platform::d3d8::TargetDesc& desc) override { return answers_.CreateTarget(desc); }
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR) override {
        // Copies the rectangles of one call into a list of their own, so the outer size counts
        // calls and the inner size counts rectangles.
        clears.emplace_back(rects, rects + count);
    }
    HRESULT Draw(const DrawCall& c) override {
        draws.push_back({c.type, c.primitiveCount, c.vertexCount, c.stride, c.startVertex, c.layout->size, c.vertices,
                         c.buffer});
        return D3D_OK;
    }
    void Resolve(platform::display::Image* image) override {
        // The null backend gives the image its size first. The next line then overwrites that many
        // pixels, so the order cannot be swapped.
        answers_.Resolve(image);
        image->pixels.assign(image->pixels.size(), 0x123456);
    }
    bool ReadSamples(uint32_t, uint32_t, platform::d3d8::PixelSamples*) override { return false; }
    bool SamplePositions(std::vector<platform::d3d8::SamplePosition>*) override { return false; }
    bool Lost() override { return false; }

    std::vector<std::vector<PixelRect>> clears;
    std::vector<SeenDraw> draws;

private:
    platform::d3d8::NullBackend answers_;
};

class Seam : public OwnBackendTest<SpyBackend> {
protected:
    void SetUp() override {
        // The size must be set before the base SetUp runs, because that is where the device is
        // created.
        width = 32;
        height = 16;
        OwnBackendTest::SetUp();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
};

TEST_F(Seam, ClearsReachTheBackendClippedToTheViewport) {
    // The viewport covers x from 4 to 24 and y from 2 to 12, with right and bottom edges
    // exclusive.
    const D3DVIEWPORT8 vp{4, 2, 20, 10, 0, 1};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    // Clipped to the viewport, the first rectangle becomes {4, 2, 8, 8}. The second starts at x
    // 30, beyond 24, and is dropped. The third lies inside and is unchanged, and the last shrinks
    // to the whole viewport. Overlaps are not merged and the order is kept.
    const D3DRECT rects[] = {{0, 0, 8, 8}, {30, 0, 40, 4}, {10, 5, 12, 6}, {-5, -5, 100, 100}};
    ASSERT_EQ(device->Clear(4, rects, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &rects[1], D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);  // wholly outside: no call
    ASSERT_EQ(device->Clear(0, nullptr, 0, 0, 1, 0), D3D_OK);                  // nothing to clear: no call
    ASSERT_EQ(backend->clears.size(), 2u);
    const std::vector<PixelRect> clipped = {{4, 2, 8, 8}, {10, 5, 12, 6}, {4, 2, 24, 12}};
    EXPECT_EQ(backend->clears[0], clipped) << "the rectangle outside the viewport is dropped";
    EXPECT_EQ(backend->clears[1], (std::vector<PixelRect>{{4, 2, 24, 12}}));
}

TEST_F(Seam, DrawsReachTheBackendWithTheirVertices) {
    const ScreenVertex quad[6] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u},
                                  {16, 0, 0, 1, ~0u}, {16, 16, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, quad, sizeof quad);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, sizeof quad[0]), D3D_OK);

    // A strip of 2 triangles needs 4 vertices. Starting at vertex 2 it reads 2 to 5, which just
    // fits the buffer of 6.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3D_OK);  // nothing to draw: no call
    // Two separate triangles need 6 vertices. Starting at vertex 1 they would read up to vertex 6,
    // one past the end.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);  // refused: no call
    // The stride of 24 is the caller's and must arrive unchanged, not replaced by the size of a
    // vertex.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, quad, 24), D3D_OK);
    ASSERT_EQ(backend->draws.size(), 2u);

    const SeenDraw& fromBuffer = backend->draws[0];
    EXPECT_EQ(fromBuffer.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(fromBuffer.primitiveCount, 2u);
    EXPECT_EQ(fromBuffer.vertexCount, 4u);
    EXPECT_EQ(fromBuffer.stride, sizeof quad[0]);
    EXPECT_EQ(fromBuffer.layoutSize, sizeof quad[0]);
    EXPECT_EQ(fromBuffer.startVertex, 2u);
    EXPECT_EQ(fromBuffer.buffer, dynamic_cast<platform::d3d8::VertexBuffer*>(vb));
    // The pointer is already advanced to the start vertex. A backend that reads through it must
    // not add startVertex again; that number serves one that addresses the buffer from its
    // beginning.
    EXPECT_EQ(fromBuffer.vertices, fromBuffer.buffer->Data().data() + 2 * sizeof quad[0]);

    const SeenDraw& fromMemory = backend->draws[1];
    EXPECT_EQ(fromMemory.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(fromMemory.vertexCount, 3u);
    EXPECT_EQ(fromMemory.stride, 24u);
    // Vertices from caller memory are passed on by address, without a copy, and have no buffer
    // object behind them.
    EXPECT_EQ(fromMemory.vertices, reinterpret_cast<const uint8_t*>(quad));
    EXPECT_EQ(fromMemory.buffer, nullptr);
    // The buffer was set as stream 0, yet no binding holds it here: DrawPrimitiveUP clears stream
    // 0 when it is done.
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(Seam, UnlocksChangeTheVersionsOfWhatTheyUnlock) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    // Zero levels asks for the full chain, 4 x 4, 2 x 2 and 1 x 1, so level 1 exists for the
    // checks below.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    auto* buffer = dynamic_cast<platform::d3d8::VertexBuffer*>(vb);
    auto* texture = dynamic_cast<platform::d3d8::Texture*>(tex);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(texture, nullptr);
    // A backend compares versions to decide whether its copy is stale, so the tests check only
    // whether the number changed, not its value.
    const uint64_t before = buffer->Version();
    BYTE* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
    EXPECT_EQ(buffer->Version(), before) << "a lock alone changes nothing yet";
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_NE(buffer->Version(), before);

    const uint64_t level0 = texture->LevelVersion(0), level1 = texture->LevelVersion(1);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(tex->LockRect(1, &locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(tex->UnlockRect(1), D3D_OK);
    // Levels are versioned separately: writing level 1 must not make level 0 look changed.
    EXPECT_EQ(texture->LevelVersion(0), level0);
    EXPECT_NE(texture->LevelVersion(1), level1);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_NE(texture->LevelVersion(0), level0) << "a level's surface is the level";
    surface->Release();
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(Seam, PresentShowsTheBackendsResolvedImage) {
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(windows.presentedTo.size(), 1u);
    EXPECT_EQ(windows.presentedTo[0], kWindow);
    EXPECT_EQ(windows.lastImage.width, 32u);
    // The spy's value reaching the window shows that Present passes on the resolved image, at the
    // full 32 x 16 size.
    EXPECT_EQ(windows.lastImage.pixels, std::vector<uint32_t>(32 * 16, 0x123456u));
}

}  // namespace
}  // namespace devicetest
