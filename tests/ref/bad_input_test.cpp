// Bad calls fail with D3DERR_INVALIDCALL and write nothing.
#include <cstring>
#include <functional>

#include "ref_fixture.h"

namespace reftest {
namespace {

// Sets up a small device with one vertex buffer and one mipmapped texture, then makes calls that
// have to be refused and checks both the result code and that no state, pixel or out-pointer
// changed. SetUp and TearDown bracket each test, and the final reference counts of 0 also show
// that a test left nothing bound or held. The large table in the first test shares one device, so
// its rows depend on bindings made by earlier rows. The other tests cover locking, a buffer from a
// second device, and the parameters a device is created with.
class BadInput : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(16, 16);
        UseVertexColour();
        // A black target is the baseline for LitPixels: the vertices here are all white (~0u), so
        // a refused call that drew anyway would show up.
        Clear(0);
        // Two triangles' worth of XYZRHW|DIFFUSE vertices (20 bytes each).
        ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
        // Offset 0 with size 0 locks the whole buffer, 6 * 20 = 120 bytes, which the copy below
        // fills exactly.
        BYTE* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        // The two triangles together cover the full 16 x 16 target, so no part of it could hide a
        // stray draw.
        const ScreenVertex quad[6] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u},
                                      {16, 0, 0, 1, ~0u}, {16, 16, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        // Asking for 0 levels gives the full chain 8, 4, 2, 1: levels 0 to 3 exist, and 4 is the
        // first missing one.
        ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
        device->SetVertexShader(kScreenFvf);
    }
    void TearDown() override {
        // The device holds a reference to whatever is bound, so both slots are emptied first;
        // otherwise the Release calls below would not return 0.
        device->SetStreamSource(0, nullptr, 0);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(vb->Release(), 0u);
        EXPECT_EQ(tex->Release(), 0u);
        RefDeviceTest::TearDown();
    }

    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* tex = nullptr;
};

TEST_F(BadInput, CallsThatFailAndDrawNothing) {
    BYTE* bytes = nullptr;
    D3DLOCKED_RECT locked{};
    DWORD value = 0;
    D3DMATRIX m{};
    // This and noBuffer start as null and are checked after the loop, which shows that no refused
    // creation handed out an object.
    IDirect3DTexture8* noTexture = nullptr;
    IDirect3DVertexBuffer8* noBuffer = nullptr;
    const ScreenVertex v[3] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
    // Level 2 of the texture is 2 x 2, so a rectangle starting at (4, 4) lies wholly outside it.
    const RECT outside{4, 4, 9, 6};
    // Left equals right, so the width is 0 although the position is within level 0.
    const RECT empty{2, 2, 2, 6};
    // X 8 plus width 9 ends at 17, one pixel beyond the 16-pixel back buffer.
    const D3DVIEWPORT8 tooWide{8, 0, 9, 16, 0, 1};
    const D3DVIEWPORT8 badDepth{0, 0, 16, 16, 0.5f, 0.25f};
    // Each call is stored as a function so that it runs in the loop, in table order, and not while
    // the table is being built.
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    // Order matters. The first row needs stream 0 still unbound, and the unlock rows need the lock
    // rows before them to have failed, since a lock that succeeded would give them something to
    // unlock. Several rows sit just past a limit: 100 + 21 = 121 bytes of a 120-byte buffer, or 4
    // levels for a 4 x 4 texture whose chain is 4, 2, 1.
    const Case cases[] = {
        {"draw without a stream source", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }},
        {"stride below the vertex size",
         [&] {
             // The screen format takes 20 bytes a vertex, so a stride of 16 would make
             // neighbouring vertices overlap. Only the draw's result is judged.
             device->SetStreamSource(0, vb, 16);
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
         }},
        {"draw past the buffer's end",
         [&] {
             // Two triangles from vertex 1 need vertices 1 to 6, but the last one is 5. This
             // binding stays for the rows below, where a strip of 3 from vertex 2 needs 3 + 2 = 5
             // vertices and again reaches 6, and where 0xffffffff * 3 no longer fits in 32 bits.
             device->SetStreamSource(0, vb, sizeof(ScreenVertex));
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2);
         }},
        {"start vertex past the end", [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 1); }},
        {"strip one vertex too long", [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 3); }},
        {"huge primitive count", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0xffffffffu); }},
        {"vertex format wider than the stride",
         [&] {
             // Adding a texture coordinate pair makes a vertex 28 bytes, more than the stride of
             // 20 still bound.
             device->SetVertexShader(kTexturedFvf);
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
         }},
        {"user memory with a short stride",
         [&] {
             device->SetVertexShader(kScreenFvf);
             return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 12);
         }},
        {"user memory null", [&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20); }},
        {"line primitives", [&] { return device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof v[0]); }},
        {"vertex format without position", [&] { return device->SetVertexShader(D3DFVF_DIFFUSE); }},
        {"vertex format with unknown bits", [&] { return device->SetVertexShader(D3DFVF_XYZ | 0x8000); }},
        {"nine texture coordinate sets", [&] { return device->SetVertexShader(D3DFVF_XYZ | 0x900); }},
        {"unknown render state", [&] { return device->SetRenderState(D3DRENDERSTATETYPE(3), 0); }},
        {"read of an unknown render state", [&] { return device->GetRenderState(D3DRENDERSTATETYPE(999), &value); }},
        {"cull mode out of range", [&] { return device->SetRenderState(D3DRS_CULLMODE, 0); }},
        {"blend factor out of range", [&] { return device->SetRenderState(D3DRS_SRCBLEND, 12); }},
        {"compare function out of range", [&] { return device->SetRenderState(D3DRS_ALPHAFUNC, 9); }},
        {"unknown stage state", [&] { return device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(12), 0); }},
        {"stage operation out of range",
         [&] { return device->SetTextureStageState(0, D3DTSS_COLOROP, 0); }},
        {"stage argument with unknown bits",
         [&] { return device->SetTextureStageState(0, D3DTSS_COLORARG1, 0x40 | D3DTA_TEXTURE); }},
        {"stage beyond 7", [&] { return device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
        {"texture on stage 8", [&] { return device->SetTexture(8, tex); }},
        {"read of stage 8", [&] { return device->GetTextureStageState(8, D3DTSS_COLOROP, &value); }},
        {"null state out-pointer", [&] { return device->GetRenderState(D3DRS_CULLMODE, nullptr); }},
        {"null transform", [&] { return device->SetTransform(D3DTS_VIEW, nullptr); }},
        {"unknown transform", [&] { return device->SetTransform(D3DTRANSFORMSTATETYPE(257), &m); }},
        {"viewport beyond the back buffer", [&] { return device->SetViewport(&tooWide); }},
        {"viewport depth range reversed", [&] { return device->SetViewport(&badDepth); }},
        {"stream other than 0", [&] { return device->SetStreamSource(1, vb, 20); }},
        {"null stream out-pointers", [&] { return device->GetStreamSource(0, nullptr, nullptr); }},
        {"vertex buffer lock past the end", [&] { return vb->Lock(100, 21, &bytes, 0); }},
        {"vertex buffer lock offset past the end", [&] { return vb->Lock(121, 0, &bytes, 0); }},
        {"vertex buffer lock without out-pointer", [&] { return vb->Lock(0, 0, nullptr, 0); }},
        {"unlock without lock", [&] { return vb->Unlock(); }},
        {"texture lock of a missing level", [&] { return tex->LockRect(4, &locked, nullptr, 0); }},
        {"texture lock outside the level", [&] { return tex->LockRect(2, &locked, &outside, 0); }},
        {"texture lock of an empty rectangle", [&] { return tex->LockRect(0, &locked, &empty, 0); }},
        {"texture unlock without lock", [&] { return tex->UnlockRect(0); }},
        {"texture of size 0",
         [&] { return device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noTexture); }},
        {"texture wider than 4096",
         [&] { return device->CreateTexture(4097, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noTexture); }},
        {"texture of an unknown format",
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &noTexture); }},
        {"more levels than the chain has",
         [&] { return device->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noTexture); }},
        {"texture without out-pointer",
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr); }},
        {"vertex buffer of length 0",
         [&] { return device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &noBuffer); }},
        {"clear of a depth buffer there is not",
         [&] { return device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ~0u, 1, 0); }},
        {"clear of rectangles without rectangles",
         [&] { return device->Clear(2, nullptr, D3DCLEAR_TARGET, ~0u, 1, 0); }},
        {"end of a state block never begun", [&] { return device->EndStateBlock(&value); }},
        {"apply of token 0", [&] { return device->ApplyStateBlock(0); }},
        {"delete of an unknown token", [&] { return device->DeleteStateBlock(77); }},
        {"back buffer without out-pointer",
         [&] { return device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr); }},
        {"stereo back buffer",
         [&] {
             IDirect3DSurface8* s = nullptr;
             return device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_LEFT, &s);
         }},
        {"reset without parameters", [&] { return device->Reset(nullptr); }},
        {"caps without out-pointer", [&] { return device->GetDeviceCaps(nullptr); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.what;
        // Rows may change the vertex format, so it is put back after each one; a later draw then
        // fails for its own reason and not for a leftover format.
        device->SetVertexShader(kScreenFvf);
    }
    EXPECT_EQ(noTexture, nullptr);
    EXPECT_EQ(noBuffer, nullptr);
    EXPECT_EQ(LitPixels(), 0) << "a failed call drew";
    // The last valid values stay: the failed Set calls changed nothing.
    device->GetRenderState(D3DRS_CULLMODE, &value);
    // D3DCULL_NONE is 1, so this also shows that the 0 from the cull mode row was not stored.
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    // A width of 9 here would mean that tooWide had been accepted.
    EXPECT_EQ(vp.Width, 16u);
}

TEST_F(BadInput, SecondLockFailsAndLockedRectanglesPointIntoTheLevel) {
    BYTE* first = nullptr;
    BYTE* second = nullptr;
    // Bytes 20 to 59, which are vertices 1 and 2. While this lock is open the buffer refuses
    // another, and the refused one needs no Unlock of its own.
    ASSERT_EQ(vb->Lock(20, 40, &first, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(0, 0, &second, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    D3DLOCKED_RECT whole{}, part{};
    ASSERT_EQ(tex->LockRect(1, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(tex->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(tex->LockRect(0, &part, nullptr, 0), D3D_OK) << "levels lock on their own";
    EXPECT_EQ(whole.Pitch, 16);  // level 1 is 4 texels of 4 bytes wide
    tex->UnlockRect(0);
    tex->UnlockRect(1);
    // Left 1, top 2, right 3, bottom 4: a 2 x 2 block inside the 4 x 4 level 1.
    const RECT r{1, 2, 3, 4};
    ASSERT_EQ(tex->LockRect(1, &part, &r, 0), D3D_OK);
    // Two rows of 16 bytes plus one texel of 4 give 36. The level was unlocked in between, so this
    // also relies on its memory staying at the same address from one lock to the next.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 2 * 16 + 1 * 4);
    tex->UnlockRect(1);
    D3DSURFACE_DESC d{};
    // Level 3 is the last of the chain: 8 halved three times is 1.
    ASSERT_EQ(tex->GetLevelDesc(3, &d), D3D_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(tex->GetLevelCount(), 4u);
}

TEST_F(BadInput, ResourcesOfAnotherDeviceAreRefused) {
    IDirect3DDevice8* other = nullptr;
    ASSERT_EQ(CreateWith(nullptr, WindowedParams(4, 4), &other), D3D_OK);
    IDirect3DVertexBuffer8* foreign = nullptr;
    // 60 bytes hold three 20-byte vertices, so size and stride are in order and only the owning
    // device is left as a reason to refuse.
    ASSERT_EQ(other->CreateVertexBuffer(60, 0, 0, D3DPOOL_MANAGED, &foreign), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, foreign, 20), D3DERR_INVALIDCALL);
    // A count of 0 shows that the refused bind kept no reference to the buffer.
    EXPECT_EQ(foreign->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
}

TEST_F(BadInput, CreationParametersAreChecked) {
    IDirect3DDevice8* d = nullptr;
    // The expected result is part of the row because refusals differ here: a depth buffer gives
    // D3DERR_NOTAVAILABLE and an oversized back buffer D3DERR_OUTOFVIDEOMEMORY.
    struct Case {
        const char* what;
        D3DPRESENT_PARAMETERS params;
        DWORD flags;
        HRESULT result;
    };
    D3DPRESENT_PARAMETERS base = WindowedParams(8, 8);
    // Changes a copy and leaves base as it is, so each row differs from the 8 x 8 parameters only
    // in what its lambda sets.
    auto with = [&](auto change) {
        D3DPRESENT_PARAMETERS p = base;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"unknown back-buffer format", with([](auto& p) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"three samples", with([](auto& p) { p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"two back buffers", with([](auto& p) { p.BackBufferCount = 2; }), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DERR_INVALIDCALL},
        {"a depth buffer", with([](auto& p) { p.EnableAutoDepthStencil = TRUE; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
        {"swap effect 0", with([](auto& p) { p.SwapEffect = D3DSWAPEFFECT(0); }), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DERR_INVALIDCALL},
        {"no vertex processing", base, 0, D3DERR_INVALIDCALL},
        {"two kinds of vertex processing", base,
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"too large", with([](auto& p) { p.BackBufferWidth = p.BackBufferHeight = 16000; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_OUTOFVIDEOMEMORY},
    };
    // The row is copied because its parameters are passed by non-const pointer, which the const
    // table could not supply.
    for (Case c : cases) {
        EXPECT_EQ(CreateDeviceWithServices(&d3d, 0, nullptr, c.flags, &c.params, windows, &d), c.result) << c.what;
        // d is not reset between rows, so a device handed out by one row would fail this check in
        // the later ones too.
        EXPECT_EQ(d, nullptr) << c.what;
    }
    // The last two calls use valid flags and leave out one pointer each, first the parameters and
    // then the place for the device.
    EXPECT_EQ(CreateDeviceWithServices(&d3d, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr, windows, &d),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateDeviceWithServices(&d3d, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &base, windows,
                                       nullptr),
              D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace reftest
