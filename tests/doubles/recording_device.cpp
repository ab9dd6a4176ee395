// The recording layer's forwarding device: logs every call with its arguments,
// lets faults and scripts decide calls, and otherwise forwards to the inner device.
#include <utility>

#include "platform/d3d8/sample_positions.h"
#include "tests/doubles/recording_direct3d.h"

namespace platform::d3d8 {
namespace {

// A device method that returns an HRESULT builds its log entry with Begin, adds the arguments, and
// passes a forwarding lambda to Run, RunCreate or RunToken, which ask for a fault, call the inner
// device and write the log. AddRef, Release and SetCursorPosition log without asking for a fault.
// The wrapper's life follows its own count, not the inner device's.
class RecordingDevice final : public IDirect3DDevice8, public SamplePositionSource {
public:
    // Takes over one reference to `inner` without adding one; `own_` starts at 1 to match it.
    RecordingDevice(std::shared_ptr<Recorder::State> state, RecordingDirect3D* parent, IDirect3DDevice8* inner,
                    uint32_t number)
        : state_(std::move(state)), parent_(parent), inner_(inner), number_(number) {
        // `parent_` is a plain pointer, so this hold keeps it valid until the matching Drop in
        // Release.
        parent_->Hold();
    }

    ULONG AddRef() override {
        // Counts only references made through the wrapper; the inner count may include others,
        // such as those resources hold on their device.
        ++own_;
        return LogCount("AddRef", inner_->AddRef());
    }

    ULONG Release() override {
        // The inner release comes first because the log needs its count, and the entry must be
        // written before `delete this` takes `state_` away.
        const ULONG count = LogCount("Release", inner_->Release());
        // The wrapper goes when its own references are used up, whatever the inner count says. If
        // the inner device returns 1 on the last release, that 1 is logged and returned, and the
        // wrapper is still deleted.
        if (--own_ == 0) {
            // Members are gone after the delete, so the parent is copied out first. Dropping it
            // last keeps it alive until this wrapper is destroyed.
            RecordingDirect3D* parent = parent_;
            delete this;
            parent->Drop();
        }
        return count;
    }

    // Not a call of the device interface: passed on without a log entry.
    HRESULT ReportSamplePositions(std::vector<SamplePosition>* positions) override {
        return GetSamplePositions(inner_, positions);
    }

    // ---- device management
    HRESULT TestCooperativeLevel() override {
        CallBuilder b = Begin("TestCooperativeLevel");
        return Run(b, [&] { return inner_->TestCooperativeLevel(); });
    }

    HRESULT GetDirect3D(IDirect3D8** direct3d) override {
        CallBuilder b = Begin("GetDirect3D");
        b.Pointer(direct3d);
        return Run(
            b,
            [&] {
                // The inner object goes into a local so that the caller never sees it. A null
                // argument is passed on as null, and the inner device decides the result.
                IDirect3D8* inner = nullptr;
                const HRESULT hr = inner_->GetDirect3D(direct3d ? &inner : nullptr);
                if (!direct3d) return hr;
                *direct3d = nullptr;
                if (SUCCEEDED(hr) && inner) {
                    // Hand out the wrapper instead of the inner object, with the same count.
                    inner->Release();
                    parent_->AddRefQuietly();
                    *direct3d = parent_;
                }
                return hr;
            },
            [&] {
                if (direct3d) *direct3d = nullptr;
            });
    }

    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        CallBuilder b = Begin("GetDeviceCaps");
        b.Pointer(caps);
        // A fault leaves `caps` as the caller had it, as it does for the other getters that fill a
        // record or a number.
        return Run(b, [&] { return inner_->GetDeviceCaps(caps); });
    }

    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
        CallBuilder b = Begin("GetDisplayMode");
        b.Pointer(mode);
        return Run(b, [&] { return inner_->GetDisplayMode(mode); });
    }

    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        CallBuilder b = Begin("Reset");
        // Copies the fields before the inner Reset runs, so the log keeps what the caller passed
        // even if the call changes the record.
        b.Params(params);
        return Run(b, [&] { return inner_->Reset(params); });
    }

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) override {
        CallBuilder b = Begin("Present");
        // The rectangles vary in length, so the window is ints[2] when both are null and ints[10]
        // when both are given.
        b.Rect(sourceRect).Rect(destRect).Pointer(destWindow).Pointer(dirtyRegion);
        return Run(b, [&] { return inner_->Present(sourceRect, destRect, destWindow, dirtyRegion); });
    }

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override {
        CallBuilder b = Begin("GetBackBuffer");
        b.Int(index).Int(type).Pointer(surface);
        // The back buffer was not made by this call, so `false` keeps the id its pointer already
        // has, and repeated calls that return the same surface report the same id.
        return RunCreate(b, surface, [&] { return inner_->GetBackBuffer(index, type, surface); }, false);
    }

    void SetCursorPosition(int x, int y, DWORD flags) override {
        CallBuilder b = Begin("SetCursorPosition");
        b.Int(x).Int(y).Int(flags);
        // There is no result to fault, so the call is forwarded at once, and its entry keeps the
        // default D3D_OK.
        inner_->SetCursorPosition(x, y, flags);
        state_->Log(std::move(b.Finish()));
    }

    // ---- resources
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        CallBuilder b = Begin("CreateTexture");
        b.Int(width).Int(height).Int(levels).Int(usage).Int(format).Int(pool).Pointer(texture);
        return RunCreate(
            b, texture, [&] { return inner_->CreateTexture(width, height, levels, usage, format, pool, texture); },
            true);
    }

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override {
        CallBuilder b = Begin("CreateVertexBuffer");
        b.Int(length).Int(usage).Int(fvf).Int(pool).Pointer(buffer);
        return RunCreate(b, buffer, [&] { return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer); },
                         true);
    }

    // ---- drawing
    HRESULT BeginScene() override {
        CallBuilder b = Begin("BeginScene");
        return Run(b, [&] { return inner_->BeginScene(); });
    }

    HRESULT EndScene() override {
        CallBuilder b = Begin("EndScene");
        return Run(b, [&] { return inner_->EndScene(); });
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override {
        CallBuilder b = Begin("Clear");
        // `count` is logged by itself and also sets how many rectangles follow, so flags is
        // ints[2] with null rectangles but ints[6] with one.
        b.Int(count).Rects(count, rects).Int(flags).Colour(colour).Float(z).Int(stencil);
        return Run(b, [&] { return inner_->Clear(count, rects, flags, colour, z, stencil); });
    }

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        CallBuilder b = Begin("SetTransform");
        b.Int(state).Matrix(matrix);
        return Run(b, [&] { return inner_->SetTransform(state, matrix); });
    }

    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        CallBuilder b = Begin("GetTransform");
        b.Int(state).Pointer(matrix);
        return Run(b, [&] { return inner_->GetTransform(state, matrix); });
    }

    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override {
        CallBuilder b = Begin("SetViewport");
        b.Viewport(viewport);
        return Run(b, [&] { return inner_->SetViewport(viewport); });
    }

    HRESULT GetViewport(D3DVIEWPORT8* viewport) override {
        CallBuilder b = Begin("GetViewport");
        b.Pointer(viewport);
        return Run(b, [&] { return inner_->GetViewport(viewport); });
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        CallBuilder b = Begin("SetRenderState");
        // A float state arrives as its bits in a DWORD and is logged as that integer: 1.0f shows
        // as 1065353216.
        b.Int(state).Int(value);
        return Run(b, [&] { return inner_->SetRenderState(state, value); });
    }

    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        CallBuilder b = Begin("GetRenderState");
        b.Int(state).Pointer(value);
        return Run(b, [&] { return inner_->GetRenderState(state, value); });
    }

    HRESULT BeginStateBlock() override {
        CallBuilder b = Begin("BeginStateBlock");
        return Run(b, [&] { return inner_->BeginStateBlock(); });
    }

    HRESULT EndStateBlock(DWORD* token) override {
        CallBuilder b = Begin("EndStateBlock");
        b.Pointer(token);
        return RunToken(b, token, [&] { return inner_->EndStateBlock(token); });
    }

    HRESULT ApplyStateBlock(DWORD token) override {
        CallBuilder b = Begin("ApplyStateBlock");
        b.Int(token);
        return Run(b, [&] { return inner_->ApplyStateBlock(token); });
    }

    HRESULT CaptureStateBlock(DWORD token) override {
        CallBuilder b = Begin("CaptureStateBlock");
        b.Int(token);
        return Run(b, [&] { return inner_->CaptureStateBlock(token); });
    }

    HRESULT DeleteStateBlock(DWORD token) override {
        CallBuilder b = Begin("DeleteStateBlock");
        b.Int(token);
        return Run(b, [&] { return inner_->DeleteStateBlock(token); });
    }

    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override {
        CallBuilder b = Begin("CreateStateBlock");
        b.Int(type).Pointer(token);
        return RunToken(b, token, [&] { return inner_->CreateStateBlock(type, token); });
    }

    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override {
        CallBuilder b = Begin("GetTexture");
        b.Int(stage).Pointer(texture);
        // An empty stage can succeed with a null texture, in which case `created` stays 0.
        return RunCreate(b, texture, [&] { return inner_->GetTexture(stage, texture); }, false);
    }

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        CallBuilder b = Begin("SetTexture");
        // A texture not seen before gets its id here, before the outcome is known, so a faulted
        // call or one made while paused also uses up a number.
        b.Int(stage).Resource(state_->ResourceId(texture));
        return Run(b, [&] { return inner_->SetTexture(stage, texture); });
    }

    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        CallBuilder b = Begin("GetTextureStageState");
        b.Int(stage).Int(type).Pointer(value);
        return Run(b, [&] { return inner_->GetTextureStageState(stage, type, value); });
    }

    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        CallBuilder b = Begin("SetTextureStageState");
        b.Int(stage).Int(type).Int(value);
        return Run(b, [&] { return inner_->SetTextureStageState(stage, type, value); });
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
        CallBuilder b = Begin("DrawPrimitive");
        b.Int(type).Int(startVertex).Int(primitiveCount);
        return Run(b, [&] { return inner_->DrawPrimitive(type, startVertex, primitiveCount); });
    }

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override {
        CallBuilder b = Begin("DrawPrimitiveUP");
        // The vertices themselves are not logged, only whether a pointer was given; the stride is
        // ints[3].
        b.Int(type).Int(primitiveCount).Pointer(vertexData).Int(vertexStride);
        return Run(b, [&] { return inner_->DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride); });
    }

    HRESULT SetVertexShader(DWORD handle) override {
        CallBuilder b = Begin("SetVertexShader");
        b.Int(handle);
        return Run(b, [&] { return inner_->SetVertexShader(handle); });
    }

    HRESULT GetVertexShader(DWORD* handle) override {
        CallBuilder b = Begin("GetVertexShader");
        b.Pointer(handle);
        return Run(b, [&] { return inner_->GetVertexShader(handle); });
    }

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
        CallBuilder b = Begin("SetStreamSource");
        b.Int(stream).Resource(state_->ResourceId(buffer)).Int(stride);
        return Run(b, [&] { return inner_->SetStreamSource(stream, buffer, stride); });
    }

    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override {
        CallBuilder b = Begin("GetStreamSource");
        b.Int(stream).Pointer(buffer).Pointer(stride);
        // A fault clears `buffer` but leaves `stride` as it was.
        return RunCreate(b, buffer, [&] { return inner_->GetStreamSource(stream, buffer, stride); }, false);
    }

private:
    // Private, so that only Release can end the object: no delete from outside and no instance on
    // the stack.
    ~RecordingDevice() override = default;

    CallBuilder Begin(const char* method) const { return CallBuilder(method, number_); }

    // Does not ask Intercept, so counts cannot be faulted. The count is kept in the entry's
    // `result`, so a Release that returns 2 logs result 2.
    ULONG LogCount(const char* method, ULONG count) {
        CallBuilder b = Begin(method);
        Call& call = b.Finish();
        call.result = static_cast<HRESULT>(count);
        state_->Log(std::move(call));
        return count;
    }

    // Finish must come before Intercept, because faults compare the method and arguments, and a
    // predicate may read the text. `call` refers into the builder, so what `forward` writes
    // through builder.Get() lands in the same entry. Both lambdas run before this returns, so they
    // may capture the caller's locals by reference.
    template <class Forward, class OnFault>
    HRESULT Run(CallBuilder& builder, Forward&& forward, OnFault&& onFault) {
        Call& call = builder.Finish();
        HRESULT result = D3D_OK;
        if (state_->Intercept(call, &result)) {
            call.faulted = true;
            onFault();
        } else {
            result = forward();
        }
        // The result and `created` must be in place before the move below, which hands the
        // builder's call to the log.
        call.result = result;
        state_->Log(std::move(call));
        return result;
    }

    template <class Forward>
    HRESULT Run(CallBuilder& builder, Forward&& forward) {
        return Run(builder, std::forward<Forward>(forward), [] {});
    }

    // A call that hands out a resource: a fault writes null; a success names the
    // resource, with a fresh id when the call created it.
    template <class Resource, class Forward>
    HRESULT RunCreate(CallBuilder& builder, Resource** out, Forward&& forward, bool creates) {
        return Run(
            builder,
            [&] {
                const HRESULT hr = forward();
                // A failed call, a null out-pointer or a null resource leaves `created` at 0. If a
                // texture logged as 1 is released and the next one gets the same address, the
                // fresh id 2 keeps the two apart in the log.
                if (SUCCEEDED(hr) && out && *out)
                    builder.Get().created = creates ? state_->NewResourceId(*out) : state_->ResourceId(*out);
                return hr;
            },
            [&] {
                if (out) *out = nullptr;
            });
    }

    // A call that hands out a state-block token, kept in `created`.
    template <class Forward>
    HRESULT RunToken(CallBuilder& builder, DWORD* token, Forward&& forward) {
        return Run(builder, [&] {
            const HRESULT hr = forward();
            // On a fault neither this nor the inner call runs, so `token` keeps its old value and
            // `created` stays 0.
            if (SUCCEEDED(hr) && token) builder.Get().created = *token;
            return hr;
        });
    }

    // Shared, so logging still works when the recorder is destroyed before the device.
    std::shared_ptr<Recorder::State> state_;
    RecordingDirect3D* parent_;
    IDirect3DDevice8* inner_;
    uint32_t number_;
    ULONG own_ = 1;
};

}  // namespace

// The caller gives up its reference to `inner` and gets the wrapper's single one, which it must
// give back through Release.
IDirect3DDevice8* WrapDevice(std::shared_ptr<Recorder::State> state, RecordingDirect3D* parent,
                             IDirect3DDevice8* inner, uint32_t number) {
    return new RecordingDevice(std::move(state), parent, inner, number);
}

}  // namespace platform::d3d8
