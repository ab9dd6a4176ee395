// The recording and fault-injecting layer: the log of a frame with its arguments,
// faults and scripts, and reference counts seen through the wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/doubles/recording.h"
#include "tests/doubles/standin.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_window.h"

namespace {

using platform::d3d8::Call;
using platform::d3d8::Recorder;
using platform::d3d8::StandIn;
using platform::d3d8::StandInDevice;
using tessary_test::ComRef;

// Uses the format that the fixture gives the desktop, as a windowed back buffer needs. Several
// tests create devices directly with these parameters, since they wrap a recorder of their own.
D3DPRESENT_PARAMETERS Windowed512x384(HWND window) {
    return tessary::testing::PresentParams(TRUE, 512, 384, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, window);
}

// One adapter with a hardware and a reference device, behind a recorder.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = tessary_test::CreateTestWindow();
        ASSERT_NE(window_, nullptr);
        // The adapter offers a hardware device as well as a reference one, so a test can make them
        // behave differently, for example by failing creation for one type.
        standIn_.Adapter("Card").Desktop(1024, 768, D3DFMT_X8R8G8B8).StandardModes().Hal().Ref();
        d3d_.Reset(recorder_.Wrap(standIn_.Create()));
        ASSERT_TRUE(d3d_);
    }

    // Returns a raw pointer whose one reference belongs to the caller. EXPECT does not stop the
    // test, so the result may be null after a failure and callers check it before use.
    IDirect3DDevice8* CreateDevice(D3DDEVTYPE type = D3DDEVTYPE_REF) {
        D3DPRESENT_PARAMETERS params = Windowed512x384(window_);
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(d3d_->CreateDevice(0, type, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        return device;
    }

    tessary::testing::HeadlessSession session_;
    HWND window_ = nullptr;
    StandIn standIn_;
    Recorder recorder_;
    ComRef<IDirect3D8> d3d_;
};

TEST_F(Recording, LogsAFrameInOrderWithItsArguments) {
    ComRef<IDirect3DDevice8> device(CreateDevice(D3DDEVTYPE_HAL));
    ASSERT_TRUE(device);
    const Call* create = recorder_.Find("CreateDevice");
    ASSERT_NE(create, nullptr);
    // Objects are numbered as they appear: the Direct3D object is 0 and the first device is 1. For
    // a call that makes something, created holds the number of the new object.
    EXPECT_EQ(create->object, 0u);
    EXPECT_EQ(create->created, 1u);
    // adapter, type, focus window, flags, then the present parameters' 13 fields, then the out-pointer
    const std::vector<int64_t> createInts = {0, 1, window_ ? 1 : 0, 0x20, 1, 512, 384, 22, 1, 0, 1,
                                             window_ ? 1 : 0, 1, 0, 0, 0, 0, 0, 1};
    // A pointer to a struct is logged as 1 for not null, followed by its fields, which is why a 1
    // stands between the flags 0x20 and the width 512. Windows and out-pointers are logged just as
    // 1 or 0, so the expected values do not depend on addresses.
    EXPECT_EQ(create->ints, createInts);

    ComRef<IDirect3DVertexBuffer8> buffer;
    // Room for the four vertices of a strip of two triangles, each of seven 4-byte values, so 28
    // bytes.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 28, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_MANAGED, buffer.out()), D3D_OK);
    // The number has to be read before Clear empties the log below; the buffer keeps it, so later
    // calls still show it.
    const uint32_t bufferId = recorder_.Find("CreateVertexBuffer")->created;
    EXPECT_NE(bufferId, 0u);

    recorder_.Clear();
    D3DMATRIX projection{};
    // Gives each element its own value, i / 2 - 1, from -1 to 6.5, so a transposed or shifted
    // matrix shows. Element 5 is m[1][1] = 1.5. Such halves are exact in binary and print without
    // rounding.
    for (int i = 0; i < 16; ++i) projection.m[i / 4][i % 4] = 0.5f * static_cast<float>(i) - 1.0f;
    const D3DVIEWPORT8 viewport{8, 4, 256, 192, 0.25f, 1.0f};
    const D3DRECT rect{1, 2, 30, 40};
    device->TestCooperativeLevel();
    device->BeginScene();
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetViewport(&viewport);
    device->SetStreamSource(0, buffer.get(), 28);  // x, y, z, rhw, colour, u, v
    device->SetVertexShader(0x144);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->SetTexture(0, nullptr);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);

    const std::string res = "res#" + std::to_string(bufferId);
    const std::vector<std::string> expected = {
        "TestCooperativeLevel()",
        "BeginScene()",
        "Clear(1, [{1, 2, 30, 40}], 1, 0xff000000, 1, 0)",
        "SetRenderState(27, 1)",
        "SetTransform(3, [-1, -0.5, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5])",
        "SetViewport({8, 4, 256, 192, 0.25, 1})",
        "SetStreamSource(0, " + res + ", 28)",
        "SetVertexShader(324)",
        "DrawPrimitive(5, 0, 2)",
        "SetTexture(0, null)",
        "EndScene()",
        "Present(null, null, null, null)",
    };
    // Compares the whole log, so an extra, missing or reordered call fails too. States and shaders
    // appear as decimal numbers (0x144 becomes 324), colours in hex, and resources by their number
    // instead of an address.
    EXPECT_EQ(recorder_.Texts(), expected);

    for (const Call& call : recorder_.Calls()) {
        EXPECT_EQ(call.object, 1u) << call.text;
        EXPECT_EQ(call.result, D3D_OK) << call.text;
        EXPECT_FALSE(call.faulted) << call.text;
    }
    const Call& clear = recorder_.Calls()[2];
    // Integer and float arguments go to separate lists, so an index into ints is not the position
    // of the argument. For Clear, the depth 1.0f moves to floats and the stencil value 0 follows
    // the colour directly.
    EXPECT_EQ(clear.ints, (std::vector<int64_t>{1, 1, 1, 2, 30, 40, 1, 0xff000000, 0}));
    EXPECT_EQ(clear.floats, std::vector<float>{1.0f});
    const Call& transform = recorder_.Calls()[4];
    EXPECT_EQ(transform.ints, (std::vector<int64_t>{3, 1}));
    ASSERT_EQ(transform.floats.size(), 16u);
    // The floats keep the memory order of the matrix, so a byte comparison is enough and also
    // catches the slightest loss of precision.
    EXPECT_EQ(std::memcmp(transform.floats.data(), &projection, sizeof projection), 0);
    const Call& setViewport = recorder_.Calls()[5];
    EXPECT_EQ(setViewport.ints, (std::vector<int64_t>{1, 8, 4, 256, 192}));
    EXPECT_EQ(setViewport.floats, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(recorder_.Calls()[6].ints, (std::vector<int64_t>{0, bufferId, 28}));
}

TEST_F(Recording, ResourcesKeepTheirIdAndANewResourceGetsANewOne) {
    ComRef<IDirect3DDevice8> device(CreateDevice());
    ComRef<IDirect3DVertexBuffer8> first, second;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0x002, D3DPOOL_MANAGED, first.out()), D3D_OK);
    device->SetStreamSource(0, first.get(), 12);
    first.Reset();  // its address may be reused by the next buffer
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0x002, D3DPOOL_MANAGED, second.out()), D3D_OK);
    device->SetStreamSource(0, second.get(), 12);
    device->SetStreamSource(0, nullptr, 0);

    // Numbers follow creation and not addresses. The first buffer's logged call must still point
    // to the first creation after that buffer has gone, and a null stream is logged as 0.
    const std::vector<Call> creates = recorder_.Calls("CreateVertexBuffer");
    const std::vector<Call> sets = recorder_.Calls("SetStreamSource");
    ASSERT_EQ(creates.size(), 2u);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_NE(creates[0].created, creates[1].created);
    EXPECT_EQ(sets[0].Int(1), creates[0].created);
    EXPECT_EQ(sets[1].Int(1), creates[1].created);
    EXPECT_EQ(sets[2].Int(1), 0);
}

TEST_F(Recording, PauseStopsTheLogAndTheQueriesFindCalls) {
    ComRef<IDirect3DDevice8> device(CreateDevice());
    recorder_.Clear();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Pausing holds for the recorder as a whole: the SetRenderState on the device and the
    // GetAdapterCount on the Direct3D object below both stay out of the log, though they are still
    // carried out.
    recorder_.Pause(true);
    EXPECT_TRUE(recorder_.Paused());
    device->SetRenderState(D3DRS_LIGHTING, 0);
    d3d_->GetAdapterCount();
    recorder_.Pause(false);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHAREF, 128);

    EXPECT_EQ(recorder_.Methods(), (std::vector<std::string>{"SetRenderState", "SetRenderState",
                                                             "SetTextureStageState", "SetRenderState"}));
    EXPECT_EQ(recorder_.Count("SetRenderState"), 3u);
    EXPECT_EQ(recorder_.Count("GetAdapterCount"), 0u);
    EXPECT_EQ(recorder_.Texts("SetRenderState"),
              (std::vector<std::string>{"SetRenderState(22, 1)", "SetRenderState(15, 1)", "SetRenderState(24, 128)"}));
    // Looks at the first integer argument, the render state, to tell this call from the other
    // SetRenderState calls.
    auto alphaRef = [](const Call& call) { return call.Int(0) == D3DRS_ALPHAREF; };
    ASSERT_NE(recorder_.Find("SetRenderState", alphaRef), nullptr);
    EXPECT_EQ(recorder_.Find("SetRenderState", alphaRef)->Int(1), 128);
    // The index counts calls in the whole log, not matches: the SetTextureStageState in between
    // makes it 3 and not 2.
    EXPECT_EQ(recorder_.IndexOf("SetRenderState", alphaRef), 3);
    // The last argument is the index to start from, itself included. A search from 1 finds the
    // call at 1, and a search from 2 passes over the texture stage call and finds 3. The empty
    // filter accepts any call of that name.
    EXPECT_EQ(recorder_.IndexOf("SetRenderState", {}, 1), 1);
    EXPECT_EQ(recorder_.IndexOf("SetRenderState", {}, 2), 3);
    EXPECT_EQ(recorder_.Find("SetRenderState", alphaRef, 4), nullptr);
    EXPECT_EQ(recorder_.Find("Reset"), nullptr);
    recorder_.Clear();
    EXPECT_TRUE(recorder_.Calls().empty());
}

TEST_F(Recording, AFaultForHardwareOnlyFailsCreateDeviceBeforeTheInnerObject) {
    // A second recorder between the faulting one and the stand-in sees what gets through.
    Recorder inner;
    ComRef<IDirect3D8> d3d(recorder_.Wrap(inner.Wrap(standIn_.Create())));
    // Argument 1 of CreateDevice is the device type, so the fault leaves creation of a reference
    // device alone. The Clear that follows empties the log but keeps the fault.
    recorder_.Fail("CreateDevice", D3DERR_NOTAVAILABLE).WhenArg(1, D3DDEVTYPE_HAL);
    recorder_.Clear();

    D3DPRESENT_PARAMETERS params = Windowed512x384(window_);
    IDirect3DDevice8* hal = reinterpret_cast<IDirect3DDevice8*>(&params);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &hal),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(hal, nullptr);
    ComRef<IDirect3DDevice8> ref;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, ref.out()),
              D3D_OK);
    EXPECT_TRUE(ref);

    // The failed call is still logged, marked as faulted and with nothing created, while the inner
    // recorder below sees one call, the one for the reference device. A fault therefore answers in
    // place of the inner object and does not just change its result.
    const std::vector<Call> outer = recorder_.Calls("CreateDevice");
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_TRUE(outer[0].faulted);
    EXPECT_EQ(outer[0].result, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(outer[0].created, 0u);
    EXPECT_FALSE(outer[1].faulted);
    const std::vector<Call> reached = inner.Calls("CreateDevice");
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].Int(1), D3DDEVTYPE_REF);
}

TEST_F(Recording, FaultsSkipAndLimitTheCallsTheyMatch) {
    struct Case {
        const char* what;
        uint32_t after;
        int times;  // -1: always
        const char* pattern;  // one letter per default-pool creation: p passes, f fails
    };
    // A fault first lets a number of matching calls pass, then fails a number of them, then lets
    // the rest through. With after 1 and times 2, call 1 passes, calls 2 and 3 fail, and 4 and 5
    // pass, giving "pffpp".
    const Case cases[] = {
        {"always", 0, -1, "fffff"},
        {"once", 0, 1, "fpppp"},
        {"after two", 2, -1, "ppfff"},
        {"after one, twice", 1, 2, "pffpp"},
        {"never", 0, 0, "ppppp"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        ComRef<IDirect3D8> d3d(recorder.Wrap(standIn_.Create()));
        D3DPRESENT_PARAMETERS params = Windowed512x384(window_);
        ComRef<IDirect3DDevice8> device;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                    device.out()),
                  D3D_OK);
        // Argument 3 of CreateVertexBuffer is the pool. The reference is kept because the limit is
        // set afterwards and the number of failures is read at the end.
        platform::d3d8::Fault& fault =
            recorder.Fail("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY).WhenArg(3, D3DPOOL_DEFAULT).After(c.after);
        // Without a limit the fault goes on for good, which is what -1 stands for; a limit of 0 is
        // different and means that it never fails a call.
        if (c.times >= 0) fault.Times(static_cast<uint32_t>(c.times));

        std::string pattern;
        for (int i = 0; i < 5; ++i) {
            // A managed buffer between the default ones never matches and never counts.
            ComRef<IDirect3DVertexBuffer8> managed;
            // Shows that skipping counts matching calls alone. If managed buffers counted as well,
            // "after two" would be used up by the first managed and the first default buffer, and
            // the pattern would be "pffff" instead of "ppfff".
            EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0x002, D3DPOOL_MANAGED, managed.out()), D3D_OK) << c.what;
            IDirect3DVertexBuffer8* buffer = reinterpret_cast<IDirect3DVertexBuffer8*>(&params);
            const HRESULT hr = device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &buffer);
            if (hr == D3DERR_OUTOFVIDEOMEMORY) {
                EXPECT_EQ(buffer, nullptr) << c.what;
                pattern += 'f';
            } else {
                EXPECT_EQ(hr, D3D_OK) << c.what;
                if (buffer) buffer->Release();
                pattern += 'p';
            }
        }
        EXPECT_EQ(pattern, c.pattern) << c.what;
        // Fired counts the calls that were really failed, not those that matched and were let
        // through.
        EXPECT_EQ(fault.Fired(), static_cast<uint32_t>(std::count(pattern.begin(), pattern.end(), 'f'))) << c.what;
    }
}

TEST_F(Recording, ScriptedCooperativeLevelThenTheRealResult) {
    ComRef<IDirect3DDevice8> device(CreateDevice());
    recorder_.Script("TestCooperativeLevel", {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    const HRESULT expected[] = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK, D3D_OK};
    for (HRESULT hr : expected) EXPECT_EQ(device->TestCooperativeLevel(), hr);
    const std::vector<Call> calls = recorder_.Calls("TestCooperativeLevel");
    ASSERT_EQ(calls.size(), 5u);
    // Scripted answers are marked as faulted like other injected ones, so the log tells them from
    // the two real results at the end.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].faulted, i < 3) << i;
}

TEST_F(Recording, FaultsActWhilePausedAndOnCounts) {
    // For a method that returns a count, the value given to Fail is that count and not an error
    // code: 0 here means no adapters.
    recorder_.Fail("GetAdapterCount", 0);
    recorder_.Fail("GetAdapterModeCount", 0).WhenArg(0, 0);
    recorder_.Fail("GetDeviceCaps", D3DERR_INVALIDDEVICE).When([](const Call& call) {
        return call.Int(1) == D3DDEVTYPE_REF;
    });
    // Pausing stops the logging and not the faults. The caps calls below also show the condition
    // at work: the reference type fails while the hardware type passes.
    recorder_.Pause(true);
    EXPECT_EQ(d3d_->GetAdapterCount(), 0u);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0), 0u);
    D3DCAPS8 caps{};
    EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    recorder_.Pause(false);
    EXPECT_EQ(d3d_->GetAdapterCount(), 0u);
    recorder_.ClearFaults();
    EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
    // Three calls were made, but the one during the pause is missing. The two left are the faulted
    // one and the one after ClearFaults, whose result is the real count of 1.
    EXPECT_EQ(recorder_.Texts("GetAdapterCount"), (std::vector<std::string>{"GetAdapterCount()", "GetAdapterCount()"}));
    EXPECT_TRUE(recorder_.Calls("GetAdapterCount")[0].faulted);
    EXPECT_EQ(recorder_.Calls("GetAdapterCount")[1].result, 1);
}

TEST_F(Recording, AFaultedGetterHandsOutNothing) {
    ComRef<IDirect3DDevice8> device(CreateDevice());
    recorder_.Fail("GetBackBuffer", D3DERR_INVALIDCALL);
    recorder_.Fail("GetDirect3D", D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS junk{};
    // Points at unrelated memory and is never dereferenced; the null check below shows that a
    // faulted getter clears the out-pointer, so a caller cannot go on with an old value.
    IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(&junk);
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
    IDirect3D8* owner = reinterpret_cast<IDirect3D8*>(&junk);
    EXPECT_EQ(device->GetDirect3D(&owner), D3DERR_INVALIDCALL);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(Recording, ReleaseReportsTheInnerCountSoALeakedResourceShows) {
    // Kept as a raw pointer because the test balances the counts by hand and has to see each value
    // that Release returns.
    IDirect3DDevice8* device = CreateDevice();
    ASSERT_NE(device, nullptr);
    IDirect3DVertexBuffer8* leaked = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0x002, D3DPOOL_MANAGED, &leaked), D3D_OK);
    EXPECT_EQ(device->AddRef(), 3u);  // ours twice, the buffer's once
    EXPECT_EQ(device->Release(), 2u);
    // Gives up the test's last reference to the device. The 1 that remains belongs to the buffer,
    // and this is how a leaked resource shows at the end of a test.
    EXPECT_EQ(device->Release(), 1u);
    // Filters by object 1, the device, and finds the first of its two releases, the one that
    // returned 2.
    const Call* release = recorder_.Find("Release", [](const Call& call) { return call.object == 1; });
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->result, 2);
    EXPECT_EQ(recorder_.Calls().back().text, "Release()");
    EXPECT_EQ(recorder_.Calls().back().result, 1);

    // The buffer still holds the inner device, which goes with it.
    EXPECT_EQ(leaked->Release(), 0u);
    // Zero shows that the device is really gone and has dropped its reference to the Direct3D
    // object. Release also empties d3d_, so the fixture does not release it a second time.
    EXPECT_EQ(d3d_.Release(), 0u);
}

TEST_F(Recording, GetDirect3DHandsOutTheWrapperWithTheInnerCount) {
    ComRef<IDirect3DDevice8> device(CreateDevice());
    EXPECT_EQ(d3d_->AddRef(), 3u);  // ours twice, the device's once
    EXPECT_EQ(d3d_->Release(), 2u);
    IDirect3D8* owner = nullptr;
    // Adds a reference, taking the count from 2 to 3, so the Release below returns 2 again. The
    // pointer is the wrapper itself, which keeps calls made through it in the log.
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner, d3d_.get());
    EXPECT_EQ(owner->Release(), 2u);

    // Releasing the object before its device leaves the device working.
    EXPECT_EQ(d3d_.Release(), 1u);
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner->GetAdapterCount(), 1u);
    EXPECT_EQ(owner->Release(), 1u);
    EXPECT_EQ(device.Release(), 0u);
}

TEST_F(Recording, WrappersOutliveTheirRecorder) {
    IDirect3DDevice8* device = nullptr;
    IDirect3D8* d3d = nullptr;
    {
        // Lives in an inner block so that it is destroyed while the wrappers it made are still in
        // use.
        Recorder shortLived;
        shortLived.Fail("Present", D3DERR_DEVICELOST);
        d3d = shortLived.Wrap(standIn_.Create());
        D3DPRESENT_PARAMETERS params = Windowed512x384(window_);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
    }
    // The fault set on the destroyed recorder still takes effect, so the wrappers must share its
    // state and not point into the recorder itself.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // The device goes first, as it holds a reference to the Direct3D object; in the other order
    // the first Release would not return 0.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
