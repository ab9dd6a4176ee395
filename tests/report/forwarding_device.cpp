/*
 * Puts a Direct3D object over the real one so that a test can substitute its own device. The
 * factory from WrappingFactory makes the outer object, whose CreateDevice makes the real device
 * first and then hands it to the wrapper function; other queries go straight to the real object.
 * Both the outer object and ForwardingDevice count their own references and hold one on what they
 * wrap, given up with their last.
 */
#include "tests/report/forwarding_device.h"

#include <utility>

namespace report_test {
namespace {

class Direct3D final : public IDirect3D8 {
public:
    Direct3D(IDirect3D8* inner, DeviceWrapper wrap) : inner_(inner), wrap_(std::move(wrap)) {}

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
        // On failure the wrapper is not called and *device is left untouched.
        if (FAILED(hr) || !inner) return hr;
        *device = wrap_(inner, *params);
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
    DeviceWrapper wrap_;
    // Starts at one for whoever receives the new object, so the factory needs no AddRef.
    ULONG refs_ = 1;
};

}  // namespace

ULONG ForwardingDevice::Release() {
    // The count is kept in a local because refs_ is gone after delete this. The destructor is
    // virtual, so a derived device's own cleanup runs too, after the inner reference has been
    // given up.
    const ULONG left = --refs_;
    if (left == 0) {
        inner_->Release();
        delete this;
    }
    return left;
}

platform::d3d8::Direct3DFactory WrappingFactory(DeviceWrapper wrap) {
    // The lambda holds its own copy of wrap and copies it into each object it makes, so the
    // factory can be called repeatedly. A failed creation of the real object comes back as null.
    return [wrap]() -> IDirect3D8* {
        IDirect3D8* inner = platform::d3d8::CreateDirect3D(D3D_SDK_VERSION);
        return inner ? new Direct3D(inner, wrap) : nullptr;
    };
}

}  // namespace report_test
