/*
 * Validates the parameters a device is to be made or reset with and fills their open fields in
 * place, then derives the window, display mode and render target from them. CompleteParameters
 * stops at the first failed check and reports it twice, as an HRESULT and as a Refusal. The
 * derived values copy the fields as they stand, so sizes of 0 have to be completed first.
 */
#include "platform/d3d8/core/present_parameters.h"

namespace platform::d3d8 {
namespace {

// The largest back buffer, in samples, a device allocates (256 MiB of samples).
constexpr uint64_t kMaxTargetSamples = uint64_t(1) << 26;
constexpr UINT kMaxTargetSide = 16384;

// Lets a check store its reason and return in one statement; most checks use the default result.
HRESULT Refused(Refusal* out, Refusal reason, HRESULT result = D3DERR_INVALIDCALL) {
    *out = reason;
    return result;
}

}  // namespace

HRESULT CompleteParameters(Backend& backend, WindowServices& services, HWND focusWindow, D3DPRESENT_PARAMETERS* p,
                           Refusal* reason) {
    if (!p) return Refused(reason, Refusal::NullArgument);
    if (!backend.IsBackBufferFormat(p->BackBufferFormat)) return Refused(reason, Refusal::BackBufferFormat);
    if (!backend.IsMultiSampleType(p->BackBufferFormat, p->MultiSampleType))
        return Refused(reason, Refusal::MultiSampleType);
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return Refused(reason, Refusal::SwapEffect);
    if (p->BackBufferCount > 1) return Refused(reason, Refusal::BackBufferCount);
    if (p->EnableAutoDepthStencil) return Refused(reason, Refusal::DepthStencil, D3DERR_NOTAVAILABLE);
    const HWND window = DeviceWindowOf(*p, focusWindow);
    if (p->Windowed) {
        // Each side is filled on its own, so a width given with height 0 is kept. A later refusal
        // leaves the filled sizes in `*p`.
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
            uint32_t w = 0, h = 0;
            if (!window || !services.ClientSize(window, &w, &h)) return Refused(reason, Refusal::NoClientArea);
            if (p->BackBufferWidth == 0) p->BackBufferWidth = w;
            if (p->BackBufferHeight == 0) p->BackBufferHeight = h;
        }
    } else if (!window) {
        return Refused(reason, Refusal::NoFullscreenWindow);  // fullscreen needs a window to cover the monitor
    }
    // Catches a fullscreen size of 0, which is not filled in, and a window whose client area is
    // empty.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) return Refused(reason, Refusal::BackBufferEmpty);
    if (p->BackBufferWidth > kMaxTargetSide || p->BackBufferHeight > kMaxTargetSide)
        return Refused(reason, Refusal::BackBufferTooWide);
    // The type's value is its sample count, except that NONE is 0 and must count as 1. The product
    // needs 64 bits: 16384 x 16384 x 16 is 2^32, which would wrap to 0 in 32. One sample at 8192 x
    // 8192 is exactly 2^26 and passes; two are refused.
    const uint64_t samples = p->MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : uint64_t(p->MultiSampleType);
    if (uint64_t(p->BackBufferWidth) * p->BackBufferHeight * samples > kMaxTargetSamples)
        return Refused(reason, Refusal::BackBufferTooManySamples, D3DERR_OUTOFVIDEOMEMORY);
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    return D3D_OK;
}

HWND DeviceWindowOf(const D3DPRESENT_PARAMETERS& params, HWND focusWindow) {
    return params.hDeviceWindow ? params.hDeviceWindow : focusWindow;
}

D3DDISPLAYMODE FullscreenModeOf(const D3DPRESENT_PARAMETERS& params) {
    return D3DDISPLAYMODE{params.BackBufferWidth, params.BackBufferHeight, params.FullScreen_RefreshRateInHz,
                          params.BackBufferFormat};
}

TargetDesc TargetFor(const D3DPRESENT_PARAMETERS& params) {
    return TargetDesc{params.BackBufferWidth, params.BackBufferHeight, params.BackBufferFormat,
                      params.MultiSampleType};
}

}  // namespace platform::d3d8
