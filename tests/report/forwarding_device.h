// The base of the report's stand-in devices: a device that hands every call to a
// real device as it is, and a Direct3D object over the real one whose devices a
// test wraps in its own. A stand-in overrides only the calls it changes.
#pragma once

#include <functional>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/factory.h"

namespace report_test {

class ForwardingDevice : public IDirect3DDevice8 {
public:
    // Takes over the caller's reference to `inner`; releases it with the last reference.
    explicit ForwardingDevice(IDirect3DDevice8* inner) : inner_(inner) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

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
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override { return inner_->SetRenderState(s, v); }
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
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, UINT s, UINT n) override { return inner_->DrawPrimitive(t, s, n); }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE t, UINT n, const void* data, UINT stride) override {
        return inner_->DrawPrimitiveUP(t, n, data, stride);
    }
    HRESULT SetVertexShader(DWORD h) override { return inner_->SetVertexShader(h); }
    HRESULT GetVertexShader(DWORD* h) override { return inner_->GetVertexShader(h); }
    HRESULT SetStreamSource(UINT s, IDirect3DVertexBuffer8* b, UINT stride) override {
        return inner_->SetStreamSource(s, b, stride);
    }
    HRESULT GetStreamSource(UINT s, IDirect3DVertexBuffer8** b, UINT* stride) override {
        return inner_->GetStreamSource(s, b, stride);
    }

protected:
    virtual ~ForwardingDevice() = default;
    IDirect3DDevice8* Inner() const { return inner_; }

private:
    IDirect3DDevice8* inner_;
    ULONG refs_ = 1;
};

// Makes the device a test puts over `inner`, a device the real Direct3D object made
// with `params`; it takes over the reference to `inner`.
using DeviceWrapper = std::function<IDirect3DDevice8*(IDirect3DDevice8* inner, const D3DPRESENT_PARAMETERS& params)>;

// A Direct3D object over the real one whose devices are made by `wrap`.
platform::d3d8::Direct3DFactory WrappingFactory(DeviceWrapper wrap);

}  // namespace report_test
