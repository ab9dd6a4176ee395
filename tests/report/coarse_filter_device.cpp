/*
 * Imitates a driver with few filter weight bits by swapping the texture at draw time. The setters
 * pass each call on and keep what the device accepted: the vertex format, the stage 0 texture and
 * whether magnification is linear. DrawPrimitiveUP reads that state, asks Steps() for a
 * point-sampled replacement, draws a copy of the vertices with it and puts the texture and filters
 * back. When Steps() gives null, the draw goes through unchanged.
 */
#include "tests/report/coarse_filter_device.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/report/forwarding_device.h"

namespace report_test {
namespace {

constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Diffuse is a 4-byte colour, the size of a float, so u starts at byte 20 and a vertex needs a
// stride of at least 28.
constexpr size_t kOffsetU = 5 * sizeof(float);  // x, y, z, rhw, diffuse, then u, v

class Device final : public ForwardingDevice {
public:
    Device(IDirect3DDevice8* inner, uint32_t bits) : ForwardingDevice(inner), bits_(bits) {}
    ~Device() override {
        if (steps_) steps_->Release();
    }

    HRESULT SetVertexShader(DWORD handle) override {
        const HRESULT hr = Inner()->SetVertexShader(handle);
        // Recorded only on success, so the copy kept here still matches the device after a refused
        // call.
        if (SUCCEEDED(hr)) format_ = handle;
        return hr;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        const HRESULT hr = Inner()->SetTexture(stage, texture);
        if (SUCCEEDED(hr) && stage == 0) texture_ = texture;
        return hr;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        const HRESULT hr = Inner()->SetTextureStageState(stage, type, value);
        if (SUCCEEDED(hr) && stage == 0 && type == D3DTSS_MAGFILTER) linear_ = value == D3DTEXF_LINEAR;
        return hr;
    }

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
        IDirect3DTexture8* steps = linear_ && format_ == kFormat && data && stride >= kOffsetU + 2 * sizeof(float)
                                       ? Steps()
                                       : nullptr;
        if (!steps) return Inner()->DrawPrimitiveUP(type, count, data, stride);
        // u from the first texel's centre (u = 1/4) to the second's (u = 3/4) becomes
        // 0 to 1 across the texture of steps.
        const UINT vertices = type == D3DPT_TRIANGLELIST ? 3 * count : count + 2;
        // The caller's vertices are const, so u is rewritten in a copy that keeps the stride and
        // all other bytes.
        std::vector<unsigned char> moved(static_cast<const unsigned char*>(data),
                                         static_cast<const unsigned char*>(data) + size_t(vertices) * stride);
        for (UINT v = 0; v < vertices; ++v) {
            float u;
            unsigned char* at = moved.data() + size_t(v) * stride + kOffsetU;
            std::memcpy(&u, at, sizeof u);
            u = 2 * u - 0.5f;
            std::memcpy(at, &u, sizeof u);
        }
        IDirect3DDevice8* inner = Inner();
        // These calls go to the inner device, not through the overrides above, so texture_ and
        // linear_ keep the caller's state and can be used to restore it after the draw.
        inner->SetTexture(0, steps);
        inner->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        inner->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        const HRESULT hr = inner->DrawPrimitiveUP(type, count, moved.data(), stride);
        inner->SetTexture(0, texture_);
        inner->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        inner->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        return hr;
    }

private:
    // The texture of steps for the bound texture when it is 2 x 1 A8R8G8B8; else null.
    IDirect3DTexture8* Steps() {
        auto* texture = dynamic_cast<IDirect3DTexture8*>(texture_);
        D3DSURFACE_DESC desc{};
        if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width != 2 || desc.Height != 1 ||
            desc.Format != D3DFMT_A8R8G8B8) {
            return nullptr;
        }
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return nullptr;
        uint32_t ends[2];
        std::memcpy(ends, locked.pBits, sizeof ends);
        texture->UnlockRect(0);
        // The cache is keyed on the two texel values, not on the texture pointer, so rewriting the
        // same texture rebuilds the steps and another texture with equal texels reuses them.
        if (steps_ && ends[0] == ends_[0] && ends[1] == ends_[1]) return steps_;

        if (steps_) steps_->Release();
        // Cleared so that a failed CreateTexture leaves no released pointer for the destructor or
        // the next call to release again.
        steps_ = nullptr;
        const uint32_t count = uint32_t(1) << bits_;
        if (FAILED(Inner()->CreateTexture(count, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &steps_))) return nullptr;
        if (FAILED(steps_->LockRect(0, &locked, nullptr, 0))) return nullptr;
        auto* texels = static_cast<uint32_t*>(locked.pBits);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double a = (ends[0] >> shift) & 0xff, b = (ends[1] >> shift) & 0xff;
                // Blends one 8-bit channel. With bits_ = 2, a = 0 and b = 255, the four texels
                // hold 0, 64, 128 and 191: the last weight is 3/4, so b itself is not reached, as
                // with a truncated weight.
                const double blend = a + (b - a) * double(i) / double(count);
                texel |= uint32_t(std::lround(blend)) << shift;
            }
            texels[i] = texel;
        }
        steps_->UnlockRect(0);
        ends_[0] = ends[0];
        ends_[1] = ends[1];
        return steps_;
    }

    uint32_t bits_;
    DWORD format_ = 0;
    IDirect3DBaseTexture8* texture_ = nullptr;
    bool linear_ = false;
    IDirect3DTexture8* steps_ = nullptr;
    // The texels steps_ was built from; they mean nothing while steps_ is null.
    uint32_t ends_[2] = {};
};

}  // namespace

platform::d3d8::Direct3DFactory CoarseFilterFactory(uint32_t bits) {
    return WrappingFactory([bits](IDirect3DDevice8* inner, const D3DPRESENT_PARAMETERS&) -> IDirect3DDevice8* {
        return new Device(inner, bits);
    });
}

}  // namespace report_test
