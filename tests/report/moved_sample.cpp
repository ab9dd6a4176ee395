/*
 * Imitates a device with one displaced sample by splitting a draw in two with the multisample
 * mask. SetRenderState remembers the caller's mask; DrawPrimitiveUP draws the other samples with
 * the original vertices, then the moved one with shifted vertices, and restores that mask.
 * ReportSamplePositions adds the offset to the reported position when the device is to be honest.
 */
#include "tests/report/moved_sample.h"

#include <vector>

#include "platform/d3d8/sample_positions.h"
#include "tests/report/forwarding_device.h"

namespace report_test {
namespace {

using platform::d3d8::SamplePosition;

class Device final : public ForwardingDevice, public platform::d3d8::SamplePositionSource {
public:
    Device(IDirect3DDevice8* inner, const MovedSample& moved, UINT samples)
        : ForwardingDevice(inner), moved_(moved), active_(samples == moved.samples) {}

    HRESULT ReportSamplePositions(std::vector<SamplePosition>* positions) override {
        const HRESULT hr = platform::d3d8::GetSamplePositions(Inner(), positions);
        // The index is checked against the list the inner device filled, so a shorter list is
        // returned as it is.
        if (SUCCEEDED(hr) && active_ && moved_.honest && moved_.index < positions->size()) {
            (*positions)[moved_.index].x += moved_.dx;
            (*positions)[moved_.index].y += moved_.dy;
        }
        return hr;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        if (state == D3DRS_MULTISAMPLEMASK) mask_ = value;
        return Inner()->SetRenderState(state, value);
    }

    // The moved sample covers what the geometry shifted by -offset covers.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
        IDirect3DDevice8* inner = Inner();
        const DWORD bit = DWORD(1) << moved_.index;
        if (!active_ || !(mask_ & bit) || !data || stride < 2 * sizeof(float)) {
            return inner->DrawPrimitiveUP(type, count, data, stride);
        }
        // With index 2 and a full mask, bit is 4 and rest is 0xfffffffb. If the caller's mask is
        // just 4, rest is 0 and the unshifted draw is skipped.
        const DWORD rest = mask_ & ~bit;
        HRESULT hr = D3D_OK;
        if (rest) {
            inner->SetRenderState(D3DRS_MULTISAMPLEMASK, rest);
            hr = inner->DrawPrimitiveUP(type, count, data, stride);
        }
        const UINT vertices = type == D3DPT_TRIANGLELIST ? 3 * count : count + 2;
        std::vector<unsigned char> shifted(static_cast<const unsigned char*>(data),
                                           static_cast<const unsigned char*>(data) + size_t(vertices) * stride);
        for (UINT v = 0; v < vertices; ++v) {
            auto* xy = reinterpret_cast<float*>(shifted.data() + size_t(v) * stride);
            // With dx = 0.25 a vertex at x = 10 goes to 9.75, so the sample at its standard place
            // tests what a sample 0.25 further right would test on the original geometry.
            xy[0] -= moved_.dx;
            xy[1] -= moved_.dy;
        }
        inner->SetRenderState(D3DRS_MULTISAMPLEMASK, bit);
        if (SUCCEEDED(hr)) hr = inner->DrawPrimitiveUP(type, count, shifted.data(), stride);
        // Restored even when a draw failed, so the device again has the mask the caller set.
        inner->SetRenderState(D3DRS_MULTISAMPLEMASK, mask_);
        return hr;
    }

private:
    MovedSample moved_;
    bool active_;
    DWORD mask_ = 0xffffffffu;
};

}  // namespace

platform::d3d8::Direct3DFactory MovedSampleFactory(MovedSample moved) {
    return WrappingFactory([moved](IDirect3DDevice8* inner, const D3DPRESENT_PARAMETERS& params) -> IDirect3DDevice8* {
        // The multisample enumerators equal their sample counts, but D3DMULTISAMPLE_NONE is 0 and
        // stands for one sample per pixel.
        const UINT samples = params.MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : UINT(params.MultiSampleType);
        return new Device(inner, moved, samples);
    });
}

}  // namespace report_test
