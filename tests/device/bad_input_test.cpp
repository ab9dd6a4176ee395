// Bad calls fail with D3DERR_INVALIDCALL, for the reason of the check they fail,
// and write nothing; on every backend.
#include <cstring>
#include <functional>

#include "device_fixture.h"

namespace devicetest {
namespace {

// Gives each test a 16 x 16 device in an open scene, cleared to 0, with a managed vertex buffer
// and texture. The limits the tests step over follow from the sizes here: 6 vertices, 120 bytes,
// texture levels 0 to 3. The buffer is left unbound, which the first refused draw depends on.
class BadInput : public DeviceTest {
protected:
    void SetUpDevice() override {
        Create(16, 16);
        tessary::testing::UseVertexColour(device);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
        ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
        // Two triangles' worth of XYZRHW|DIFFUSE vertices (20 bytes each).
        ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
        BYTE* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        // White triangles that cover the whole 16 x 16 target, so a draw that wrongly went through
        // would light pixels.
        const ScreenVertex quad[6] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u},
                                      {16, 0, 0, 1, ~0u}, {16, 16, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        // A level count of 0 asks for the full chain: 8, 4, 2 and 1 texels a side, so level 4 is
        // the first missing one.
        ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
        device->SetVertexShader(kScreenFvf);
    }
    // GoogleTest calls this after a skipped SetUp too, when `device`, `vb` and `tex` are still
    // null. The buffer and texture are unbound first, so that the device keeps no reference and
    // their Release can return 0. The base TearDown comes last because it releases the device.
    void TearDown() override {
        if (device) {
            device->SetStreamSource(0, nullptr, 0);
            device->SetTexture(0, nullptr);
            EXPECT_EQ(vb->Release(), 0u);
            EXPECT_EQ(tex->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    D3DCAPS8 caps{};
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* tex = nullptr;
};
INSTANTIATE_DEVICE_TESTS(BadInput);

// Runs a table of refused calls on one device, checking the result and reason of each, then that
// nothing was drawn or stored. The cases share the device's state, so moving one can change what a
// later one meets.
TEST_P(BadInput, CallsThatFailAndDrawNothing) {
    BYTE* bytes = nullptr;
    D3DLOCKED_RECT locked{};
    DWORD value = 0;
    D3DMATRIX m{};
    IDirect3DTexture8* noTexture = nullptr;
    IDirect3DVertexBuffer8* noBuffer = nullptr;
    const ScreenVertex v[3] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
    // Used on level 2, which is 8 >> 2 = 2 texels a side, so the rectangle lies wholly outside.
    const RECT outside{4, 4, 9, 6};
    const RECT empty{2, 2, 2, 6};
    // X 8 plus width 9 ends at 17, one past the 16-pixel back buffer.
    const D3DVIEWPORT8 tooWide{8, 0, 9, 16, 0, 1};
    const D3DVIEWPORT8 badDepth{0, 0, 16, 16, 0.5f, 0.25f};
    struct Case {
        const char* what;
        Refusal reason;
        std::function<HRESULT()> call;
    };
    // Order matters for the draws: the first must run before any case binds the buffer, or it
    // would have a stream source. From the third case on, `vb` stays bound with stride 20 for the
    // DrawPrimitive cases after it.
    const Case cases[] = {
        {"draw without a stream source", Refusal::NoStreamSource, [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }},
        {"stride below the vertex size", Refusal::StrideTooSmall,
         [&] {
             // A vertex takes 20 bytes, so 16 leaves no room for the diffuse colour after x, y, z
             // and rhw.
             device->SetStreamSource(0, vb, 16);
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
         }},
        {"draw past the buffer's end", Refusal::VerticesPastEnd,
         [&] {
             // The right stride, which makes the buffer 120 / 20 = 6 vertices long for this case
             // and the strips below.
             device->SetStreamSource(0, vb, sizeof(ScreenVertex));
             // Two triangles of a list from vertex 1 need 1 + 2 * 3 = 7 vertices, one too many. A
             // strip of n triangles takes n + 2, so below, start 6 with 1 triangle ends at 9 and
             // start 2 with 3 ends at 7. Start 6 still counts as too few vertices; start 7 has its
             // own reason.
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2);
         }},
        {"start vertex at the end", Refusal::VerticesPastEnd,
         [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 1); }},
        {"start vertex past the end", Refusal::StartPastEnd,
         [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 7, 1); }},
        {"strip one vertex too long", Refusal::VerticesPastEnd, [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 3); }},
        {"huge primitive count", Refusal::PrimitiveCount, [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0xffffffffu); }},
        {"vertex format wider than the stride", Refusal::StrideTooSmall,
         [&] {
             // The stride of 20 is still bound, so the wider format alone makes the draw fail. The
             // loop sets kScreenFvf again after the case.
             device->SetVertexShader(kTexturedFvf);
             return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
         }},
        {"user memory with a short stride", Refusal::StrideTooSmall,
         [&] {
             device->SetVertexShader(kScreenFvf);
             // The stride argument is checked here: 12 bytes hold only x, y and z.
             return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 12);
         }},
        {"user memory null", Refusal::NullArgument, [&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20); }},
        {"line primitives", Refusal::PrimitiveType, [&] { return device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof v[0]); }},
        {"vertex format without position", Refusal::VertexFormat, [&] { return device->SetVertexShader(D3DFVF_DIFFUSE); }},
        {"vertex format with unknown bits", Refusal::VertexFormat, [&] { return device->SetVertexShader(D3DFVF_XYZ | 0x8000); }},
        {"nine texture coordinate sets", Refusal::VertexFormat, [&] { return device->SetVertexShader(D3DFVF_XYZ | 0x900); }},
        {"unknown render state", Refusal::UnknownRenderState, [&] { return device->SetRenderState(D3DRENDERSTATETYPE(3), 0); }},
        {"read of an unknown render state", Refusal::UnknownRenderState, [&] { return device->GetRenderState(D3DRENDERSTATETYPE(999), &value); }},
        {"cull mode out of range", Refusal::RenderStateValue, [&] { return device->SetRenderState(D3DRS_CULLMODE, 0); }},
        {"blend factor out of range", Refusal::RenderStateValue, [&] { return device->SetRenderState(D3DRS_SRCBLEND, 12); }},
        {"compare function out of range", Refusal::RenderStateValue, [&] { return device->SetRenderState(D3DRS_ALPHAFUNC, 9); }},
        {"unknown stage state", Refusal::UnknownStageState, [&] { return device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(12), 0); }},
        {"stage operation out of range", Refusal::StageStateValue,
         [&] { return device->SetTextureStageState(0, D3DTSS_COLOROP, 0); }},
        {"stage argument with unknown bits", Refusal::StageStateValue,
         [&] { return device->SetTextureStageState(0, D3DTSS_COLORARG1, 0x40 | D3DTA_TEXTURE); }},
        {"stage beyond 7", Refusal::StageIndex, [&] { return device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
        {"texture on stage 8", Refusal::StageIndex, [&] { return device->SetTexture(8, tex); }},
        {"read of stage 8", Refusal::StageIndex, [&] { return device->GetTextureStageState(8, D3DTSS_COLOROP, &value); }},
        {"null state out-pointer", Refusal::NullArgument, [&] { return device->GetRenderState(D3DRS_CULLMODE, nullptr); }},
        {"null transform", Refusal::NullArgument, [&] { return device->SetTransform(D3DTS_VIEW, nullptr); }},
        {"unknown transform", Refusal::UnknownTransform, [&] { return device->SetTransform(D3DTRANSFORMSTATETYPE(257), &m); }},
        {"viewport beyond the back buffer", Refusal::ViewportOutside, [&] { return device->SetViewport(&tooWide); }},
        {"viewport depth range reversed", Refusal::ViewportDepth, [&] { return device->SetViewport(&badDepth); }},
        {"stream other than 0", Refusal::StreamIndex, [&] { return device->SetStreamSource(1, vb, 20); }},
        {"null stream out-pointers", Refusal::NullArgument, [&] { return device->GetStreamSource(0, nullptr, nullptr); }},
        {"vertex buffer lock past the end", Refusal::LockRange, [&] { return vb->Lock(100, 21, &bytes, 0); }},
        {"vertex buffer lock offset past the end", Refusal::LockRange, [&] { return vb->Lock(121, 0, &bytes, 0); }},
        {"vertex buffer lock without out-pointer", Refusal::NullArgument, [&] { return vb->Lock(0, 0, nullptr, 0); }},
        {"unlock without lock", Refusal::NotLocked, [&] { return vb->Unlock(); }},
        {"texture lock of a missing level", Refusal::LevelIndex, [&] { return tex->LockRect(4, &locked, nullptr, 0); }},
        {"texture lock outside the level", Refusal::LockRect, [&] { return tex->LockRect(2, &locked, &outside, 0); }},
        {"texture lock of an empty rectangle", Refusal::LockRect, [&] { return tex->LockRect(0, &locked, &empty, 0); }},
        {"texture unlock without lock", Refusal::NotLocked, [&] { return tex->UnlockRect(0); }},
        {"texture of size 0", Refusal::TextureSize,
         [&] { return device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noTexture); }},
        {"texture wider than the device's largest", Refusal::TextureSize,
         [&] {
             return device->CreateTexture(caps.MaxTextureWidth + 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          &noTexture);
         }},
        {"texture in an unknown pool", Refusal::Pool,
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(7), &noTexture); }},
        {"texture to render to", Refusal::ResourceUsage,
         [&] {
             // Render targets belong in the default pool, so the pool is valid here and the usage
             // is what gets refused.
             return device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          &noTexture);
         }},
        {"texture of an unknown format", Refusal::TextureFormat,
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &noTexture); }},
        {"more levels than the chain has", Refusal::TextureLevels,
         [&] { return device->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noTexture); }},
        {"texture without out-pointer", Refusal::NullArgument,
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr); }},
        {"vertex buffer of length 0", Refusal::VertexBufferLength,
         [&] { return device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &noBuffer); }},
        {"vertex buffer of a format without position", Refusal::VertexBufferFormat,
         [&] { return device->CreateVertexBuffer(60, 0, D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &noBuffer); }},
        {"wireframe draw",
         Refusal::FillMode,
         [&] {
             device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
             const HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
             // Solid fill returns before the case ends, so wireframe does not reach later cases.
             // The loop reads LastRefusal() after this call, so the check also relies on a
             // successful call leaving the last reason in place.
             device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
             return hr;
         }},
        {"clear of a depth buffer there is not", Refusal::ClearDepthStencil,
         [&] { return device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ~0u, 1, 0); }},
        {"clear of rectangles without rectangles", Refusal::ClearRects,
         [&] { return device->Clear(2, nullptr, D3DCLEAR_TARGET, ~0u, 1, 0); }},
        {"end of a state block never begun", Refusal::NotRecording, [&] { return device->EndStateBlock(&value); }},
        {"apply of token 0", Refusal::UnknownStateBlock, [&] { return device->ApplyStateBlock(0); }},
        {"delete of an unknown token", Refusal::UnknownStateBlock, [&] { return device->DeleteStateBlock(77); }},
        {"back buffer without out-pointer", Refusal::NullArgument,
         [&] { return device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr); }},
        {"stereo back buffer", Refusal::BackBufferType,
         [&] {
             IDirect3DSurface8* s = nullptr;
             return device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_LEFT, &s);
         }},
        {"reset without parameters", Refusal::NullArgument, [&] { return device->Reset(nullptr); }},
        {"caps without out-pointer", Refusal::NullArgument, [&] { return device->GetDeviceCaps(nullptr); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.what;
        // The HRESULT is the same for every case, so the reason is what shows that the intended
        // check refused the call and not some other one.
        EXPECT_EQ(LastRefusal(), c.reason) << c.what << ": refused for " << Describe(LastRefusal()) << ", not "
                                           << Describe(c.reason);
        device->SetVertexShader(kScreenFvf);
    }
    EXPECT_EQ(noTexture, nullptr);
    EXPECT_EQ(noBuffer, nullptr);
    EXPECT_EQ(LitPixels(), 0) << "a failed call drew";
    // The last valid values stay: the failed Set calls changed nothing.
    device->GetRenderState(D3DRS_CULLMODE, &value);
    // The refused call passed 0, so reading 0 here would mean that the bad value had been stored.
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 16u);
}

// Covers locks on a buffer and on texture levels: a second lock is refused, and a rectangle's
// pointer starts at its first texel.
TEST_P(BadInput, SecondLockFailsAndLockedRectanglesPointIntoTheLevel) {
    BYTE* first = nullptr;
    BYTE* second = nullptr;
    ASSERT_EQ(vb->Lock(20, 40, &first, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(0, 0, &second, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::AlreadyLocked);
    // Succeeds because the refused second lock left the first one open; this Unlock ends it.
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    D3DLOCKED_RECT whole{}, part{};
    ASSERT_EQ(tex->LockRect(1, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(tex->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::AlreadyLocked);
    ASSERT_EQ(tex->LockRect(0, &part, nullptr, 0), D3D_OK) << "levels lock on their own";
    EXPECT_EQ(whole.Pitch, 16);  // level 1 is 4 texels of 4 bytes wide
    tex->UnlockRect(0);
    tex->UnlockRect(1);
    const RECT r{1, 2, 3, 4};
    ASSERT_EQ(tex->LockRect(1, &part, &r, 0), D3D_OK);
    // Two rows of 16 bytes plus one texel of 4 make 36. `whole` is already unlocked, so only its
    // address is used, and the level must stay at that address between locks.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 2 * 16 + 1 * 4);
    tex->UnlockRect(1);
    D3DSURFACE_DESC d{};
    ASSERT_EQ(tex->GetLevelDesc(3, &d), D3D_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(tex->GetLevelCount(), 4u);
}

// Both devices use the same kind of backend and the same Direct3D object, yet their resources do
// not mix.
TEST_P(BadInput, ResourcesOfAnotherDeviceAreRefused) {
    IDirect3DDevice8* other = nullptr;
    ASSERT_EQ(CreateWith(nullptr, WindowedParams(4, 4), &other), D3D_OK);
    IDirect3DVertexBuffer8* foreign = nullptr;
    ASSERT_EQ(other->CreateVertexBuffer(60, 0, 0, D3DPOOL_MANAGED, &foreign), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, foreign, 20), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::ForeignResource);
    // A count of 0 shows that the refused binding kept no reference. The second device has to go
    // as well, or TearDown would find more than one reference on `d3d`.
    EXPECT_EQ(foreign->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
}

// Each case spoils valid parameters or flags in one respect and expects no device. The reason
// comes through CreateCompleting's last argument, since a failed creation leaves no device for
// LastRefusal() to ask.
TEST_P(BadInput, CreationParametersAreChecked) {
    IDirect3DDevice8* d = nullptr;
    struct Case {
        const char* what;
        D3DPRESENT_PARAMETERS params;
        DWORD flags;
        HRESULT result;
        Refusal reason;
    };
    D3DPRESENT_PARAMETERS base = WindowedParams(8, 8);
    auto with = [&](auto change) {
        D3DPRESENT_PARAMETERS p = base;
        change(p);
        return p;
    };
    // The last two cases meet different limits. A width of 16385 is refused as too wide, while
    // 16000 x 16000 gets past the width check and is refused for its total, 256,000,000 pixels,
    // with D3DERR_OUTOFVIDEOMEMORY instead of D3DERR_INVALIDCALL.
    const Case cases[] = {
        {"unknown back-buffer format", with([](auto& p) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL, Refusal::BackBufferFormat},
        {"three samples", with([](auto& p) { p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL, Refusal::MultiSampleType},
        {"two back buffers", with([](auto& p) { p.BackBufferCount = 2; }), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DERR_INVALIDCALL, Refusal::BackBufferCount},
        {"a depth buffer", with([](auto& p) { p.EnableAutoDepthStencil = TRUE; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE, Refusal::DepthStencil},
        {"swap effect 0", with([](auto& p) { p.SwapEffect = D3DSWAPEFFECT(0); }), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DERR_INVALIDCALL, Refusal::SwapEffect},
        {"no vertex processing", base, 0, D3DERR_INVALIDCALL, Refusal::VertexProcessing},
        {"two kinds of vertex processing", base,
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL,
         Refusal::VertexProcessing},
        {"wider than the largest back buffer", with([](auto& p) { p.BackBufferWidth = 16385; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL, Refusal::BackBufferTooWide},
        {"too large", with([](auto& p) { p.BackBufferWidth = p.BackBufferHeight = 16000; }),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_OUTOFVIDEOMEMORY, Refusal::BackBufferTooManySamples},
    };
    // Taken by value because CreateCompleting needs parameters it can write to, and the table is
    // const.
    for (Case c : cases) {
        Refusal reason = Refusal::None;
        EXPECT_EQ(CreateCompleting(nullptr, &c.params, &d, c.flags, &reason), c.result) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what << ": refused for " << Describe(reason);
        EXPECT_EQ(d, nullptr) << c.what;
    }
    Refusal reason = Refusal::None;
    // Null parameters with a valid out-pointer; the last call turns this round, with valid
    // parameters and no out-pointer.
    EXPECT_EQ(CreateCompleting(nullptr, nullptr, &d, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &reason),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(reason, Refusal::NullArgument);
    EXPECT_EQ(CreateCompleting(nullptr, &base, nullptr), D3DERR_INVALIDCALL);
}

// A draw before any vertex format is set (a fresh or reset device) is refused for that.
TEST_P(BadInput, DrawsNeedAVertexFormat) {
    device->SetStreamSource(0, nullptr, 0);
    // SetUpDevice left a scene open, so it is ended before the Reset and a new one begun
    // afterwards.
    device->EndScene();
    D3DPRESENT_PARAMETERS p = WindowedParams(16, 16);
    // The Reset drops the vertex format that SetUpDevice chose, which the refusal below depends
    // on.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const ScreenVertex v[3] = {{0, 0, 0, 1, ~0u}, {16, 0, 0, 1, ~0u}, {0, 16, 0, 1, ~0u}};
    // The vertices and their stride come with the call, so no stream source is needed and only the
    // vertex format is lacking.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::DrawVertexFormat);
    // Nothing clears the target after the Reset, so this also expects the new back buffer to read
    // as 0.
    EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
}  // namespace devicetest
