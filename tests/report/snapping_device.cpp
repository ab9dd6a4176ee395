/*
 * Makes a device look as if it had another sub-pixel grid by snapping pre-transformed vertices
 * before the wrapped device draws them. SetVertexShader has to come before DrawPrimitiveUP, since
 * the format it records decides whether positions are snapped or passed on untouched.
 * ReportDeviceRules starts from the wrapped device's rules and replaces precision and rounding
 * when the grid is set to tell, so a device can also misstate its own grid.
 */
#include "tests/report/snapping_device.h"

#include <cmath>
#include <vector>

#include "platform/d3d8/device_rules.h"
#include "tests/report/forwarding_device.h"

namespace report_test {
namespace {

using platform::d3d8::DeviceRules;
using platform::d3d8::SnapRounding;

// `value` snapped onto the grid of 2^-bits by `rounding`.
double SnapOnto(double value, uint32_t bits, Snap rounding) {
    // With 4 bits, 1.53125 scales to 24.5: ties to even gives 24 (1.5), ties up gives 25 (1.5625).
    const double scale = std::ldexp(1.0, int(bits));
    const double scaled = value * scale;
    const double below = std::floor(scaled);
    const double rest = scaled - below;
    double r = below;
    switch (rounding) {
    case Snap::NearestEven:
        if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0)) r = below + 1;
        break;
    case Snap::NearestUp:
        if (rest >= 0.5) r = below + 1;
        break;
    case Snap::NearestDown:
        if (rest > 0.5) r = below + 1;
        break;
    // Truncation goes toward zero, so below zero it differs from `below`: -1.5 becomes -1, not -2.
    case Snap::Truncate: r = std::trunc(scaled); break;
    case Snap::Ceiling: r = std::ceil(scaled); break;
    }
    return r / scale;
}

class Device final : public ForwardingDevice, public platform::d3d8::DeviceRulesSource {
public:
    Device(IDirect3DDevice8* inner, const SnappingGrid& grid) : ForwardingDevice(inner), grid_(grid) {}

    HRESULT ReportDeviceRules(DeviceRules* rules) override {
        const HRESULT hr = platform::d3d8::GetDeviceRules(Inner(), rules);
        if (FAILED(hr) || !grid_.tells) return hr;
        rules->subpixelBits = grid_.bits;
        switch (grid_.rounding) {
        case Snap::NearestEven: rules->rounding = SnapRounding::NearestEven; break;
        case Snap::NearestUp: rules->rounding = SnapRounding::NearestUp; break;
        case Snap::NearestDown: rules->rounding = SnapRounding::NearestDown; break;
        case Snap::Truncate: rules->rounding = SnapRounding::Truncate; break;
        // The rules have no name for this rounding, so none is stated.
        case Snap::Ceiling: rules->rounding.reset(); break;
        }
        if (grid_.roundingY) rules->rounding.reset();
        return hr;
    }

    HRESULT SetVertexShader(DWORD handle) override {
        const HRESULT hr = Inner()->SetVertexShader(handle);
        // A failed call leaves the earlier format in force for later draws.
        if (SUCCEEDED(hr)) format_ = handle;
        return hr;
    }

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
        const bool preTransformed = (format_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        if (!preTransformed || !data || stride < 2 * sizeof(float) || count == 0) {
            return Inner()->DrawPrimitiveUP(type, count, data, stride);
        }
        const UINT vertices = type == D3DPT_TRIANGLELIST ? 3 * count : count + 2;
        // The caller's data is const, so a copy is snapped; bytes after x and y stay as given.
        std::vector<unsigned char> snapped(static_cast<const unsigned char*>(data),
                                           static_cast<const unsigned char*>(data) + size_t(vertices) * stride);
        for (UINT v = 0; v < vertices; ++v) {
            float xy[2];
            unsigned char* at = snapped.data() + size_t(v) * stride;
            __builtin_memcpy(xy, at, sizeof xy);
            xy[0] = float(SnapOnto(xy[0], grid_.bits, grid_.rounding));
            xy[1] = float(SnapOnto(xy[1], grid_.bits, grid_.roundingY.value_or(grid_.rounding)));
            __builtin_memcpy(at, xy, sizeof xy);
        }
        return Inner()->DrawPrimitiveUP(type, count, snapped.data(), stride);
    }

private:
    SnappingGrid grid_;
    // Zero has no position bits, so draws pass through until a format is set.
    DWORD format_ = 0;
};

}  // namespace

platform::d3d8::Direct3DFactory SnappingFactory(SnappingGrid grid) {
    return WrappingFactory([grid](IDirect3DDevice8* inner, const D3DPRESENT_PARAMETERS&) -> IDirect3DDevice8* {
        return new Device(inner, grid);
    });
}

}  // namespace report_test
