// Device lifecycle, on every backend: references, pools and Reset, state blocks,
// scenes, cooperation of a fullscreen device, presentation and the back buffer.
#include <functional>

#include "device_fixture.h"
#include "platform/d3d8/inspect.h"

namespace devicetest {
namespace {

// Made-up handle values. The tests just compare them with what the window services recorded, so no
// real window has to exist.
const HWND kWindow = reinterpret_cast<HWND>(0x10);
const HWND kOtherWindow = reinterpret_cast<HWND>(0x20);

// Every test here starts with a 16x16 windowed device whose scene is already open, since Create
// calls BeginScene. A test that replaces or resets the device therefore ends that scene first.
class Lifecycle : public DeviceTest {
protected:
    void SetUpDevice() override { Create(16, 16); }

    // The caller owns the one reference that comes back and has to give it up. While it is held
    // the buffer holds a reference on the device, and a default-pool buffer also makes Reset fail.
    IDirect3DVertexBuffer8* Buffer(D3DPOOL pool, UINT length = 256) {
        IDirect3DVertexBuffer8* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, pool, &vb), D3D_OK);
        return vb;
    }
    // A single-level texture, so level 0 is the one level a test can ask for. The ownership rules
    // are those of Buffer.
    IDirect3DTexture8* Texture(D3DPOOL pool) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, pool, &t), D3D_OK);
        return t;
    }
    // Takes a copy, so a temporary can be passed and whatever Reset writes into the parameters is
    // dropped.
    HRESULT ResetTo(D3DPRESENT_PARAMETERS p) { return device->Reset(&p); }
};
INSTANTIATE_DEVICE_TESTS(Lifecycle);

TEST_P(Lifecycle, ReleaseReturnsTheReferencesStillHeld) {
    IDirect3DVertexBuffer8* vb = Buffer(D3DPOOL_MANAGED);
    IDirect3DTexture8* tex = Texture(D3DPOOL_MANAGED);
    // The counting object starts at 1, the fixture's own reference, and the device adds the
    // second.
    EXPECT_EQ(d3d.refs, 2u);  // the device holds the Direct3D object
    EXPECT_EQ(device->AddRef(), 4u);  // one for the test, one for each resource
    EXPECT_EQ(device->Release(), 3u);
    EXPECT_EQ(vb->AddRef(), 2u);
    EXPECT_EQ(vb->Release(), 1u);

    // Binding adds to a resource's count but does not keep the device.
    ASSERT_EQ(device->SetStreamSource(0, vb, 12), D3D_OK);
    ASSERT_EQ(device->SetTexture(3, tex), D3D_OK);
    // The buffer stands at 2 here, the test's reference and the one of the binding, so giving up
    // the test's leaves 1. From now on the pointer is valid only because stream 0 holds the
    // buffer.
    EXPECT_EQ(vb->Release(), 1u);   // still bound as stream 0
    EXPECT_EQ(tex->Release(), 1u);  // still bound on stage 3
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, vb);
    EXPECT_EQ(stride, 12u);
    // GetStreamSource added a reference for the caller, from 1 to 2, and this gives it back.
    EXPECT_EQ(bound->Release(), 1u);

    IDirect3DTexture8* left = Texture(D3DPOOL_MANAGED);
    device->EndScene();
    // Two references were left, the test's and that of `left`. The buffer and the first texture no
    // longer count: once just a binding holds them, they have dropped their hold on the device.
    // Were that not so, device and bound resources would keep each other alive.
    EXPECT_EQ(device->Release(), 1u) << "a live texture holds the device";
    EXPECT_EQ(left->Release(), 0u);  // the last reference: the device goes with it
    // The device is already destroyed, so the pointer is cleared before TearDown passes it on.
    device = nullptr;
    EXPECT_EQ(d3d.refs, 1u);
}

TEST_P(Lifecycle, ReleasedResourcesBecomeInertShells) {
    IDirect3DVertexBuffer8* vb = Buffer(D3DPOOL_MANAGED);
    IDirect3DTexture8* tex = Texture(D3DPOOL_MANAGED);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    // Texture and level have one count of 2 between them, so the order of these two releases does
    // not matter: the first leaves 1 and the second ends both objects.
    EXPECT_EQ(tex->Release(), 1u);  // the level surface shares the texture's count
    EXPECT_EQ(level->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);

    BYTE* data = nullptr;
    D3DLOCKED_RECT r{};
    D3DSURFACE_DESC desc{};
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    // These calls go through pointers whose count has already reached zero. The device core has to
    // keep the released objects in place and answer with an error, so freeing their memory at the
    // last Release would break this test. The last two rows check the other direction, a live
    // device that is handed a dead resource.
    const Case stale[] = {
        {"buffer lock", [&] { return vb->Lock(0, 0, &data, 0); }},
        {"buffer unlock", [&] { return vb->Unlock(); }},
        {"texture lock", [&] { return tex->LockRect(0, &r, nullptr, 0); }},
        {"level lock", [&] { return level->LockRect(&r, nullptr, 0); }},
        {"level description", [&] { return level->GetDesc(&desc); }},
        {"buffer as stream source", [&] { return device->SetStreamSource(0, vb, 12); }},
        {"texture on a stage", [&] { return device->SetTexture(0, tex); }},
    };
    for (const Case& c : stale) {
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.what;
        EXPECT_EQ(LastRefusal(), Refusal::DeadResource) << c.what << ": " << Describe(LastRefusal());
    }
    // This call has no error code to return, so a dead texture reports zero levels instead.
    EXPECT_EQ(tex->GetLevelCount(), 0u);
    // AddRef does not revive a dead object: the count stays at 0, and the Release that follows
    // does not go below it.
    EXPECT_EQ(vb->AddRef(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

// Puts one obstacle to Reset in place at a time, checks the reason given for it, removes it and
// goes on to the next. The order matters: a leftover obstacle could be reported in place of the
// one under test. Once none is left, Reset has to succeed, restore default states and keep managed
// contents.
TEST_P(Lifecycle, ManagedResourcesSurviveResetAndDefaultPoolOnesBlockIt) {
    IDirect3DVertexBuffer8* managed = Buffer(D3DPOOL_MANAGED);
    BYTE* data = nullptr;
    ASSERT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
    // A marker byte that is read back after the successful Reset at the end.
    data[5] = 42;
    managed->Unlock();
    IDirect3DTexture8* managedTexture = Texture(D3DPOOL_MANAGED);

    IDirect3DVertexBuffer8* dynamic = Buffer(D3DPOOL_DEFAULT);
    device->EndScene();
    EXPECT_EQ(ResetTo(WindowedParams(24, 12)), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::ResetWithDefaultPool);
    // Created before the dynamic buffer is released, so that the second refusal can come only from
    // the texture.
    IDirect3DTexture8* defaultTexture = Texture(D3DPOOL_DEFAULT);
    dynamic->Release();
    EXPECT_EQ(ResetTo(WindowedParams(24, 12)), D3DERR_INVALIDCALL) << "a default-pool texture lives";
    EXPECT_EQ(LastRefusal(), Refusal::ResetWithDefaultPool);
    defaultTexture->Release();

    // A default-pool buffer that is only bound does not block Reset (the font's
    // buffer stays set as stream 0 after its last draw); Reset unbinds it.
    IDirect3DVertexBuffer8* boundOnly = Buffer(D3DPOOL_DEFAULT);
    // This buffer stays bound through all the refusals below. The Reset that finally succeeds,
    // with the binding still in place, is what proves that it does not block.
    device->SetStreamSource(0, boundOnly, 12);
    boundOnly->Release();

    DWORD token = 0;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    // The refusal leaves the recording open: the state set next still goes into the block, and
    // EndStateBlock still returns a token.
    EXPECT_EQ(ResetTo(WindowedParams(24, 12)), D3DERR_INVALIDCALL) << "a state block is being recorded";
    EXPECT_EQ(LastRefusal(), Refusal::ResetWhileRecording);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
    EXPECT_EQ(ResetTo(WindowedParams(24, 12)), D3DERR_INVALIDCALL) << "a state block lives";
    EXPECT_EQ(LastRefusal(), Refusal::ResetWithStateBlocks);
    // The token has to be deleted, not merely left unused, because a finished block blocks Reset
    // for as long as it exists.
    ASSERT_EQ(device->DeleteStateBlock(token), D3D_OK);

    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(ResetTo(WindowedParams(24, 12)), D3DERR_INVALIDCALL) << "the back buffer is held";
    EXPECT_EQ(LastRefusal(), Refusal::ResetWithBackBuffer);
    back->Release();

    // Set to something other than the default, so that finding D3DCULL_CCW afterwards shows that
    // Reset changed it.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(ResetTo(WindowedParams(24, 12)), D3D_OK);
    IDirect3DVertexBuffer8* stream = nullptr;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    UINT stride = 1;
    device->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stride, 0u);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CCW)) << "Reset restores the default states";
    // The viewport is not set by the test; it has to follow the new 24x12 back buffer by itself.
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 24u);
    EXPECT_EQ(vp.Height, 12u);

    ASSERT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(data[5], 42);
    managed->Unlock();
    // The managed texture is still usable after Reset. It is unbound again at once, since the
    // stage's reference would otherwise keep the final Release from returning 0.
    EXPECT_EQ(device->SetTexture(0, managedTexture), D3D_OK);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(managed->Release(), 0u);
    EXPECT_EQ(managedTexture->Release(), 0u);
}

// Follows the way a text draw wraps itself in two blocks: capture the current values into `saved`,
// apply `draw`, draw, then apply `saved`. Both blocks are recorded with the same four states.
// Recording fixes which states a block covers, and CaptureStateBlock later replaces just their
// values.
TEST_P(Lifecycle, CapturedAndAppliedStateBlockRestoresExactlyItsStates) {
    IDirect3DTexture8* atlas = Texture(D3DPOOL_MANAGED);
    IDirect3DTexture8* scene = Texture(D3DPOOL_MANAGED);
    // Recorded, as the font records its states: nothing is applied while recording.
    DWORD saved = 0, draw = 0;
    for (DWORD* token : {&saved, &draw}) {
        ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
        device->SetTexture(0, atlas);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        ASSERT_EQ(device->EndStateBlock(token), D3D_OK);
        EXPECT_NE(*token, 0u);
    }
    EXPECT_NE(saved, draw);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE)) << "recording applied a state";
    // Three references exist before this call, the test's and one for each block, so AddRef
    // reports 4. A texture bound during recording would have made it 5.
    EXPECT_EQ(atlas->AddRef(), 4u) << "each block holds the recorded texture";
    atlas->Release();

    // The scene's states.
    device->SetTexture(0, scene);
    // These values differ from the recorded ones, so the checks can tell which block was applied
    // last: source blend is ONE here and SRCALPHA in the blocks.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);  // not in the blocks

    // Overwrites the recorded values in `saved` with the current ones: the scene texture, blending
    // off, source blend ONE and the linear filter. The texture factor is not picked up, because it
    // was not recorded.
    ASSERT_EQ(device->CaptureStateBlock(saved), D3D_OK);
    ASSERT_EQ(device->ApplyStateBlock(draw), D3D_OK);
    IDirect3DBaseTexture8* current = nullptr;
    device->GetTexture(0, &current);
    EXPECT_EQ(current, static_cast<IDirect3DBaseTexture8*>(atlas));
    // GetTexture gives the caller a reference. Without this Release the count of the atlas would
    // not reach 0 at the end.
    current->Release();
    device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_SRCALPHA));
    // Changes the uncovered state between the two applies. If `saved` covered it, the last check
    // would read 0x12345678 again instead of 0xffffffff.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffffffff);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);  // a filtered draw

    ASSERT_EQ(device->ApplyStateBlock(saved), D3D_OK);
    device->GetTexture(0, &current);
    EXPECT_EQ(current, static_cast<IDirect3DBaseTexture8*>(scene));
    current->Release();
    device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
    // The test never sets blending outside a recording. Applying `draw` turned it on, so FALSE
    // here shows that `saved` turned it off again.
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetTextureStageState(0, D3DTSS_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(value, 0xffffffffu) << "a state outside the block was restored";

    EXPECT_EQ(device->DeleteStateBlock(saved), D3D_OK);
    // The three methods have the same signature, so one loop over member pointers can check that a
    // deleted token is refused by each of them, and for the same reason.
    for (auto stale : {&IDirect3DDevice8::DeleteStateBlock, &IDirect3DDevice8::ApplyStateBlock,
                       &IDirect3DDevice8::CaptureStateBlock}) {
        EXPECT_EQ((device->*stale)(saved), D3DERR_INVALIDCALL);
        EXPECT_EQ(LastRefusal(), Refusal::UnknownStateBlock);
    }
    // Zero is refused too, which fits the check above that EndStateBlock hands out a nonzero
    // token.
    EXPECT_EQ(device->CaptureStateBlock(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DeleteStateBlock(draw), D3D_OK);
    // Deleting the blocks dropped their texture references and this drops the stage's, so each
    // texture is left with the test's own one.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(atlas->Release(), 0u);
    EXPECT_EQ(scene->Release(), 0u);
}

// Unlike a recorded block, a created one takes the current values at once, and its type decides
// which states it covers. One pixel state, one vertex state and the view transform are enough to
// tell the three types apart.
TEST_P(Lifecycle, CreatedStateBlocksCaptureTheirKindOfState) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);    // a pixel state
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);     // a vertex state
    D3DMATRIX m{};
    // The view is still at its default, whose _11 is 1. Using 2 on the diagonal lets that single
    // element show whether the transform was restored.
    m._11 = m._22 = m._33 = m._44 = 2;
    DWORD all = 0, pixel = 0, vertex = 0;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
    // Moves all three values away from what the blocks captured: source blend ZERO to ONE, cull
    // NONE to CW, view 1 to 2.
    auto change = [&] {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device->SetTransform(D3DTS_VIEW, &m);
    };
    auto read = [&](DWORD* src, DWORD* cull, float* view) {
        D3DMATRIX v{};
        device->GetRenderState(D3DRS_SRCBLEND, src);
        device->GetRenderState(D3DRS_CULLMODE, cull);
        device->GetTransform(D3DTS_VIEW, &v);
        *view = v._11;
    };
    struct Case {
        DWORD token;
        DWORD src, cull;
        float view;
    };
    // What each block should leave after change(). The pixel block brings back ZERO but leaves
    // cull at CW and the view at 2; the vertex block brings back NONE but leaves source blend at
    // ONE. The view transform belongs to neither, so it returns to 1 only with the full block.
    const Case cases[] = {
        {all, D3DBLEND_ZERO, D3DCULL_NONE, 1.0f},
        {pixel, D3DBLEND_ZERO, D3DCULL_CW, 2.0f},
        {vertex, D3DBLEND_ONE, D3DCULL_NONE, 2.0f},
    };
    for (const Case& c : cases) {
        // Repeated for each case, because the previous block has already restored some values.
        // Without it the pixel case would find ZERO left over from the full block and pass without
        // doing anything.
        change();
        ASSERT_EQ(device->ApplyStateBlock(c.token), D3D_OK);
        DWORD src = 0, cull = 0;
        float view = 0;
        read(&src, &cull, &view);
        EXPECT_EQ(src, c.src) << c.token;
        EXPECT_EQ(cull, c.cull) << c.token;
        EXPECT_EQ(view, c.view) << c.token;
    }
    // 9 is outside the block types that Direct3D 8 defines, which run from 1 to 3.
    EXPECT_EQ(device->CreateStateBlock(D3DSTATEBLOCKTYPE(9), &all), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::StateBlockType);
    for (DWORD t : {all, pixel, vertex}) device->DeleteStateBlock(t);
}

TEST_P(Lifecycle, ScenesDoNotNestAndDrawsNeedOne) {
    // Create has already opened a scene, so this first call is the nested one.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::SceneOpen);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::NoScene);
    const ScreenVertex v[3] = {{0, 0, 0, 1, 0}, {4, 0, 0, 1, 0}, {0, 4, 0, 1, 0}};
    device->SetVertexShader(kScreenFvf);
    // The vertex format is set beforehand, so the missing scene is what the draw is refused for.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::NoScene);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK) << "clears need no scene";
    // Leaves a scene open, as Create did.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

TEST_P(Lifecycle, BackBufferDescribesTheBuffer) {
    // The fixture's device has the default format and no multisampling. It is released so that one
    // with distinctive values can take its place and be described.
    device->EndScene();
    device->Release();
    device = nullptr;
    ASSERT_EQ(CreateWith(nullptr, WindowedParams(40, 30, D3DFMT_R5G6B5, D3DMULTISAMPLE_4_SAMPLES), &device), D3D_OK);
    // A new device has no refusal recorded yet.
    EXPECT_EQ(LastRefusal(), Refusal::None);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC d{};
    ASSERT_EQ(back->GetDesc(&d), D3D_OK);
    EXPECT_EQ(d.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d.Type, D3DRTYPE_SURFACE);
    EXPECT_EQ(d.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(d.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(d.Width, 40u);
    EXPECT_EQ(d.Height, 30u);
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(back->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    // GetDevice adds a reference to the device, and this returns it.
    owner->Release();
    // The back buffer's count covers outside references only, not the device's own hold. Reaching
    // 0 therefore does not destroy it, and the same surface can be fetched again below.
    EXPECT_EQ(back->Release(), 0u);
    // The device has a single back buffer, so index 0 is the only valid one.
    EXPECT_EQ(device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::BackBufferIndex);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::BackBufferLock);
    back->Release();

    // The device's caps are its backend's.
    D3DCAPS8 caps{}, backendCaps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // Asks the backend directly, past the device, to have something to compare the device's answer
    // with.
    platform::d3d8::BackendOf(device)->GetCaps(0, &backendCaps);
    EXPECT_EQ(caps.DeviceType, backendCaps.DeviceType);
    EXPECT_EQ(caps.MaxTextureWidth, backendCaps.MaxTextureWidth);
    EXPECT_EQ(caps.DevCaps, backendCaps.DevCaps);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
    IDirect3D8* creator = nullptr;
    ASSERT_EQ(device->GetDirect3D(&creator), D3D_OK);
    EXPECT_EQ(creator, &d3d);
    // GetDirect3D added a reference to the fixture's counting object, which has to be given back
    // for its count to come out right.
    creator->Release();
    device->SetCursorPosition(3, 4, 0);  // accepted; there is nothing to draw
}

// No device is made in advance: SetUpDevice does nothing here, so each test can first arrange the
// window services and then create a device with its own parameters.
class Windows : public DeviceTest {};
INSTANTIATE_DEVICE_TESTS(Windows);

TEST_P(Windows, WindowedSizeZeroTakesTheClientArea) {
    D3DPRESENT_PARAMETERS p = WindowedParams(0, 0);
    p.BackBufferCount = 0;
    windows.clientWidth = 300;
    windows.clientHeight = 170;
    // CreateCompleting is used because the test reads the completed parameters afterwards.
    // CreateWith would complete a copy, and `p` would keep its zeros.
    ASSERT_EQ(CreateCompleting(kWindow, &p, &device), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 300u);
    EXPECT_EQ(p.BackBufferHeight, 170u);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(Frame().width, 300u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    // The mode of a windowed device is that of the monitor, 1920 wide, not the 300 of its back
    // buffer.
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_TRUE(windows.fullscreenCalls.empty());
    // Without a window there is no client area to take.
    IDirect3DDevice8* none = nullptr;
    Refusal refusal = Refusal::None;
    // A failed creation leaves no device to ask for its last refusal, so the reason comes back
    // through the extra parameter.
    EXPECT_EQ(CreateWith(nullptr, WindowedParams(0, 0), &none, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &refusal),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refusal, Refusal::NoClientArea);
    EXPECT_EQ(none, nullptr);
}

// The target is chosen in order: the window passed to Present, then the device window of the
// parameters, then the focus window. The first device has just a focus window; the second has
// both, and its device window wins.
TEST_P(Windows, PresentGoesToTheGivenTheDeviceOrTheFocusWindow) {
    D3DPRESENT_PARAMETERS p = WindowedParams(4, 2);
    ASSERT_EQ(CreateWith(kWindow, p, &device), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030, 1, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, kOtherWindow, nullptr), D3D_OK);
    ASSERT_EQ(windows.presentedTo.size(), 2u);
    EXPECT_EQ(windows.presentedTo[0], kWindow);
    EXPECT_EQ(windows.presentedTo[1], kOtherWindow);
    EXPECT_EQ(windows.lastImage.width, 4u);
    EXPECT_EQ(windows.lastImage.height, 2u);
    if (GetParam().drawsPixels) {
        // The 4x2 picture has 8 pixels. The clear colour 0xff102030 arrives as 0x102030, without
        // its alpha byte. A backend that draws no pixels is checked for the size alone.
        EXPECT_EQ(windows.lastImage.pixels, std::vector<uint32_t>(8, 0x102030u));
    }
    // Even a valid part of the picture is refused; Present handles the whole back buffer or
    // nothing.
    const RECT part{0, 0, 1, 1};
    EXPECT_EQ(device->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), Refusal::PartialPresent);
    device->Release();

    p.hDeviceWindow = kOtherWindow;
    ASSERT_EQ(CreateWith(kWindow, p, &device), D3D_OK);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(windows.presentedTo.back(), kOtherWindow);
}

TEST_P(Windows, FullscreenDeviceIsLostWhileItsWindowIsAway) {
    D3DPRESENT_PARAMETERS p = WindowedParams(640, 480);
    p.Windowed = FALSE;
    p.hDeviceWindow = kWindow;
    ASSERT_EQ(CreateWith(kWindow, p, &device), D3D_OK);
    // Creation made exactly one request to the window services, with the size of the back buffer.
    ASSERT_EQ(windows.fullscreenCalls.size(), 1u);
    EXPECT_TRUE(windows.fullscreenCalls[0].fullscreen);
    EXPECT_EQ(windows.fullscreenCalls[0].width, 640u);
    EXPECT_EQ(windows.fullscreenCalls[0].height, 480u);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, 640u);

    struct Step {
        bool minimised, focused;
        HRESULT level, present;
    };
    // The rows build on one another, as they run on the same device. Losing the window makes the
    // device lost, and getting it back does not undo that: the level only moves to
    // D3DERR_DEVICENOTRESET, while Present goes on reporting D3DERR_DEVICELOST. A device that had
    // never been lost would return D3D_OK in the second row.
    const Step steps[] = {
        {true, false, D3DERR_DEVICELOST, D3DERR_DEVICELOST},         // minimised
        {false, true, D3DERR_DEVICENOTRESET, D3DERR_DEVICELOST},     // back, but not reset
        {false, false, D3DERR_DEVICELOST, D3DERR_DEVICELOST},        // focus taken away
        {false, true, D3DERR_DEVICENOTRESET, D3DERR_DEVICELOST},
    };
    for (const Step& s : steps) {
        windows.minimised = s.minimised;
        windows.focused = s.focused;
        EXPECT_EQ(device->TestCooperativeLevel(), s.level);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), s.present);
        // Read after Present, whose refusal is the one recorded last.
        EXPECT_EQ(LastRefusal(), Refusal::PresentWhileLost);
    }
    windows.focused = false;
    // Reset is the way out of the lost state, but it works only once the window is back. Until
    // then the device stays lost, and the same call succeeds after focus returns.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST) << "no reset while the window is away";
    EXPECT_EQ(LastRefusal(), Refusal::WindowAway);
    windows.focused = true;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // Going windowed ends the fullscreen state of the window; windowed devices are never lost.
    D3DPRESENT_PARAMETERS w = WindowedParams(320, 200);
    w.hDeviceWindow = kWindow;
    ASSERT_EQ(device->Reset(&w), D3D_OK);
    EXPECT_FALSE(windows.fullscreenCalls.back().fullscreen);
    EXPECT_EQ(windows.fullscreenCalls.back().window, kWindow);
    // Minimising made the fullscreen device lost above; the same change has no effect on a
    // windowed one.
    windows.minimised = true;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// Where the window cannot cover the adapter's monitor (there is none), going
// fullscreen fails: creation makes no device, and a Reset leaves the device
// windowed and working, as it was.
TEST_P(Windows, FullscreenOnAnAdapterWithoutAMonitorFails) {
    // The test windows have one monitor, which belongs to adapter 0, so adapter 1 has none to
    // cover.
    adapter = 1;
    D3DPRESENT_PARAMETERS full = WindowedParams(640, 480);
    full.Windowed = FALSE;
    full.hDeviceWindow = kWindow;
    IDirect3DDevice8* none = nullptr;
    Refusal refusal = Refusal::None;
    EXPECT_EQ(CreateWith(kWindow, full, &none, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &refusal), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(refusal, Refusal::FullscreenRefused) << Describe(refusal);
    EXPECT_EQ(none, nullptr);
    // The failed creation has not kept a reference to the Direct3D object.
    EXPECT_EQ(d3d.refs, 1u);

    D3DPRESENT_PARAMETERS windowed = WindowedParams(32, 20);
    windowed.hDeviceWindow = kWindow;
    ASSERT_EQ(CreateWith(kWindow, windowed, &device), D3D_OK);
    // Taken as a baseline, so that attempts made during the two creations above do not enter the
    // comparison.
    const size_t callsBefore = windows.fullscreenCalls.size();
    // The window is asked before the device gives up its current state. That is why the device
    // still presents to the same window afterwards with its 32-pixel-wide back buffer, not a
    // 640-pixel one.
    EXPECT_EQ(device->Reset(&full), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(LastRefusal(), Refusal::FullscreenRefused) << Describe(LastRefusal());
    EXPECT_EQ(windows.fullscreenCalls.size(), callsBefore + 1) << "only the refused attempt";
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(windows.presentedTo.back(), kWindow);
    EXPECT_EQ(Frame().width, 32u) << "the back buffer is the windowed one still";
    windows.focused = false;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << "a windowed device is never lost";
}

// A fullscreen device shows each picture at the display's next refresh, unless it
// asked for immediate presentation; a windowed one never waits. A lost device shows
// nothing and so waits for nothing.
TEST_P(Windows, FullscreenPresentWaitsForTheRefreshOfItsAdapter) {
    // `waits` is the number of refresh waits expected for one Present.
    const struct {
        BOOL windowed;
        UINT interval;
        size_t waits;
    } cases[] = {
        {FALSE, D3DPRESENT_INTERVAL_DEFAULT, 1},
        {FALSE, D3DPRESENT_INTERVAL_ONE, 1},
        {FALSE, D3DPRESENT_INTERVAL_IMMEDIATE, 0},
        {TRUE, D3DPRESENT_INTERVAL_DEFAULT, 0},
    };
    for (const auto& c : cases) {
        D3DPRESENT_PARAMETERS p = WindowedParams(64, 48);
        p.Windowed = c.windowed;
        p.hDeviceWindow = kWindow;
        p.FullScreen_PresentationInterval = c.interval;
        ASSERT_EQ(CreateWith(kWindow, p, &device), D3D_OK);
        // The window services are shared by all cases, so the waits of the previous case are
        // dropped first.
        windows.refreshWaits.clear();
        for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The services record the adapter of each wait. Three presents at one wait each must give
        // {0, 0, 0}, all for adapter 0; with immediate presentation or in a window the list stays
        // empty.
        EXPECT_EQ(windows.refreshWaits, std::vector<UINT>(3 * c.waits, 0u))
            << (c.windowed ? "windowed" : "fullscreen") << ", interval " << c.interval;
        if (!c.windowed) {
            windows.focused = false;
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
            EXPECT_EQ(windows.refreshWaits.size(), 3 * c.waits) << "a lost device waits for nothing";
            // Focus has to be back before the next case, whose device would otherwise be lost from
            // the start.
            windows.focused = true;
        }
        // Each case releases its own device, as the next creation overwrites the pointer. The 0
        // also shows that presenting left no reference behind.
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
    }
}

TEST_P(Windows, ReleasingAFullscreenDeviceEndsFullscreen) {
    D3DPRESENT_PARAMETERS p = WindowedParams(800, 600);
    p.Windowed = FALSE;
    ASSERT_EQ(CreateWith(kWindow, p, &device), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    // One call from creation, which enters fullscreen, and one from the last Release, which leaves
    // it. No device window was given, so the focus window is the one that is handed back.
    ASSERT_EQ(windows.fullscreenCalls.size(), 2u);
    EXPECT_FALSE(windows.fullscreenCalls[1].fullscreen);
    EXPECT_EQ(windows.fullscreenCalls[1].window, kWindow);
    p.hDeviceWindow = nullptr;
    IDirect3DDevice8* none = nullptr;
    Refusal refusal = Refusal::None;
    // With neither a device window nor a focus window there is nothing to make fullscreen. This
    // counts as an invalid call, unlike a window that cannot cover its monitor, which gives
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(CreateWith(nullptr, p, &none, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &refusal), D3DERR_INVALIDCALL)
        << "fullscreen needs a window";
    EXPECT_EQ(refusal, Refusal::NoFullscreenWindow);
}

}  // namespace
}  // namespace devicetest
