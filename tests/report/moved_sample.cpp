/*
 * Simulates a Direct3D 8 device on which one multisample position lies elsewhere than the real
 * device puts it. The factory wraps a real IDirect3D8, whose CreateDevice wraps each device it
 * makes, and both wrappers carry the same description of the move. Drawing from user memory is
 * split by the multisample mask, so that the chosen sample sees displaced geometry while the
 * others see the original. The reported positions include the move only if the description says to
 * be honest, so a caller can meet a device whose report and drawing disagree. Other calls are
 * forwarded to the real objects.
 */
#include "tests/report/moved_sample.h"

#include <vector>

#include "platform/d3d8/sample_positions.h"

namespace report_test {
namespace {

using platform::d3d8::SamplePosition;

// Implements both the device interface and the position source, so code that asks this device for
// its sample positions gets the adjusted list.
class Device final : public IDirect3DDevice8, public platform::d3d8::SamplePositionSource {
public:
    // Takes over the caller's reference to inner. The move applies only if the device's sample
    // count equals the one in moved; otherwise the wrapper just forwards.
    Device(IDirect3DDevice8* inner, const MovedSample& moved, UINT samples)
        : inner_(inner), moved_(moved), active_(samples == moved.samples) {}

    ULONG AddRef() override { return ++refs_; }
    // The wrapper counts its own references and holds a single one on the inner device, given back
    // with the last Release.
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return left;
    }

    // Asks the inner device first, then adds the offset to the one entry. With honest false the
    // list stays as the inner device gave it, although drawing still moves the sample. An index
    // past the end of the list changes nothing.
    HRESULT ReportSamplePositions(std::vector<SamplePosition>* positions) override {
        const HRESULT hr = platform::d3d8::GetSamplePositions(inner_, positions);
        if (SUCCEEDED(hr) && active_ && moved_.honest && moved_.index < positions->size()) {
            (*positions)[moved_.index].x += moved_.dx;
            (*positions)[moved_.index].y += moved_.dy;
        }
        return hr;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        // Keeps a copy of the mask, because DrawPrimitiveUP narrows it on the inner device and has
        // to put the caller's value back.
        if (state == D3DRS_MULTISAMPLEMASK) mask_ = value;
        return inner_->SetRenderState(state, value);
    }

    // The moved sample covers what the geometry shifted by -offset covers.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
        // The index must be below 32, the width of the mask. Index 2 gives bit 0x4, so a mask of
        // 0xf leaves 0xb for the unmoved samples.
        const DWORD bit = DWORD(1) << moved_.index;
        // One plain draw is enough if the move does not apply or the caller has masked the sample
        // out. Without data, or with a stride too short for x and y, there is nothing to shift.
        if (!active_ || !(mask_ & bit) || !data || stride < 2 * sizeof(float)) {
            return inner_->DrawPrimitiveUP(type, count, data, stride);
        }
        const DWORD rest = mask_ & ~bit;
        HRESULT hr = D3D_OK;
        // With the moved sample alone in the mask, the first draw is left out and hr stays D3D_OK
        // for the second.
        if (rest) {
            inner_->SetRenderState(D3DRS_MULTISAMPLEMASK, rest);
            hr = inner_->DrawPrimitiveUP(type, count, data, stride);
        }
        // A list uses three vertices per triangle, a strip or fan two more than its triangles: for
        // two triangles 6 or 4.
        const UINT vertices = type == D3DPT_TRIANGLELIST ? 3 * count : count + 2;
        // The caller's vertices are const, so the shift is made in a copy of exactly the bytes the
        // draw reads.
        std::vector<unsigned char> shifted(static_cast<const unsigned char*>(data),
                                           static_cast<const unsigned char*>(data) + size_t(vertices) * stride);
        for (UINT v = 0; v < vertices; ++v) {
            // Relies on each vertex starting with x and y as floats. The offset is subtracted in
            // their units, before any transform.
            auto* xy = reinterpret_cast<float*>(shifted.data() + size_t(v) * stride);
            // Take dx = 0.25 and a left edge at x = 10. The edge goes to 9.75, so a sample at 9.8
            // is now inside, just as one at 10.05 would be with the edge unmoved.
            xy[0] -= moved_.dx;
            xy[1] -= moved_.dy;
        }
        inner_->SetRenderState(D3DRS_MULTISAMPLEMASK, bit);
        // Skipped if the first draw failed, so that its error is the one returned.
        if (SUCCEEDED(hr)) hr = inner_->DrawPrimitiveUP(type, count, shifted.data(), stride);
        // Restored even after a failure. The narrowed masks went straight to inner_, so mask_
        // still holds the caller's value.
        inner_->SetRenderState(D3DRS_MULTISAMPLEMASK, mask_);
        return hr;
    }

    // Everything else goes to the inner device as it is.
    HRESULT TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
    HRESULT GetDirect3D(IDirect3D8** d) override { return inner_->GetDirect3D(d); }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override { return inner_->GetDeviceCaps(caps); }
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override { return inner_->GetDisplayMode(mode); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return inner_->Reset(params); }
    HRESULT Present(const RECT* s, const RECT* d, HWND w, const void* r) override { return inner_->Present(s, d, w, r); }
    HRESULT GetBackBuffer(UINT i, D3DBACKBUFFER_TYPE t, IDirect3DSurface8** s) override {
        return inner_->GetBackBuffer(i, t, s);
    }
    void SetCursorPosition(int x, int y, DWORD flags) override { inner_->SetCursorPosition(x, y, flags); }
    HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture8** t) override {
        return inner_->CreateTexture(w, h, l, u, f, p, t);
    }
    HRESULT CreateVertexBuffer(UINT l, DWORD u, DWORD f, D3DPOOL p, IDirect3DVertexBuffer8** b) override {
        return inner_->CreateVertexBuffer(l, u, f, p, b);
    }
    HRESULT BeginScene() override { return inner_->BeginScene(); }
    HRESULT EndScene() override { return inner_->EndScene(); }
    HRESULT Clear(DWORD n, const D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override {
        return inner_->Clear(n, r, f, c, z, s);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override { return inner_->SetTransform(s, m); }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override { return inner_->GetTransform(s, m); }
    HRESULT SetViewport(const D3DVIEWPORT8* v) override { return inner_->SetViewport(v); }
    HRESULT GetViewport(D3DVIEWPORT8* v) override { return inner_->GetViewport(v); }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return inner_->GetRenderState(s, v); }
    HRESULT BeginStateBlock() override { return inner_->BeginStateBlock(); }
    HRESULT EndStateBlock(DWORD* t) override { return inner_->EndStateBlock(t); }
    HRESULT ApplyStateBlock(DWORD t) override { return inner_->ApplyStateBlock(t); }
    HRESULT CaptureStateBlock(DWORD t) override { return inner_->CaptureStateBlock(t); }
    HRESULT DeleteStateBlock(DWORD t) override { return inner_->DeleteStateBlock(t); }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE s, DWORD* t) override { return inner_->CreateStateBlock(s, t); }
    HRESULT GetTexture(DWORD s, IDirect3DBaseTexture8** t) override { return inner_->GetTexture(s, t); }
    HRESULT SetTexture(DWORD s, IDirect3DBaseTexture8* t) override { return inner_->SetTexture(s, t); }
    HRESULT GetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
        return inner_->GetTextureStageState(s, t, v);
    }
    HRESULT SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
        return inner_->SetTextureStageState(s, t, v);
    }
    // Draws from a vertex buffer are not shifted; only DrawPrimitiveUP moves the sample.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, UINT s, UINT n) override { return inner_->DrawPrimitive(t, s, n); }
    HRESULT SetVertexShader(DWORD h) override { return inner_->SetVertexShader(h); }
    HRESULT GetVertexShader(DWORD* h) override { return inner_->GetVertexShader(h); }
    HRESULT SetStreamSource(UINT s, IDirect3DVertexBuffer8* b, UINT stride) override {
        return inner_->SetStreamSource(s, b, stride);
    }
    HRESULT GetStreamSource(UINT s, IDirect3DVertexBuffer8** b, UINT* stride) override {
        return inner_->GetStreamSource(s, b, stride);
    }

private:
    IDirect3DDevice8* inner_;
    MovedSample moved_;
    bool active_;
    // All samples enabled, which is Direct3D's default for this state, so the copy is right before
    // the first SetRenderState.
    DWORD mask_ = 0xffffffffu;
    ULONG refs_ = 1;
};

// Exists to wrap the devices it creates; it owns one reference to the inner object.
class Direct3D final : public IDirect3D8 {
public:
    Direct3D(IDirect3D8* inner, MovedSample moved) : inner_(inner), moved_(moved) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return left;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice8** device) override {
        IDirect3DDevice8* inner = nullptr;
        const HRESULT hr = inner_->CreateDevice(adapter, type, focus, flags, params, &inner);
        // On failure the error goes back unchanged and *device is not written.
        if (FAILED(hr) || !inner) return hr;
        // D3DMULTISAMPLE_NONE is 0 but means one sample per pixel; the other types' values equal
        // their sample counts, so D3DMULTISAMPLE_4_SAMPLES gives 4.
        const UINT samples = params->MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : UINT(params->MultiSampleType);
        *device = new Device(inner, moved_, samples);
        return hr;
    }

    UINT GetAdapterCount() override { return inner_->GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER8* id) override {
        return inner_->GetAdapterIdentifier(a, f, id);
    }
    UINT GetAdapterModeCount(UINT a) override { return inner_->GetAdapterModeCount(a); }
    HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* d) override { return inner_->EnumAdapterModes(a, m, d); }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* d) override { return inner_->GetAdapterDisplayMode(a, d); }
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override {
        return inner_->CheckDeviceType(a, t, d, b, w);
    }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT c) override {
        return inner_->CheckDeviceFormat(a, t, af, u, r, c);
    }
    HRESULT CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT f, BOOL w, D3DMULTISAMPLE_TYPE m) override {
        return inner_->CheckDeviceMultiSampleType(a, t, f, w, m);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* c) override { return inner_->GetDeviceCaps(a, t, c); }

private:
    IDirect3D8* inner_;
    MovedSample moved_;
    ULONG refs_ = 1;
};

}  // namespace

// The returned factory holds its own copy of moved, so it can outlive the argument. Each call
// makes a fresh wrapper with one reference for the caller, or returns null if no inner object
// could be created.
platform::d3d8::Direct3DFactory MovedSampleFactory(MovedSample moved) {
    return [moved]() -> IDirect3D8* {
        IDirect3D8* inner = platform::d3d8::CreateDirect3D(D3D_SDK_VERSION);
        return inner ? new Direct3D(inner, moved) : nullptr;
    };
}

}  // namespace report_test
