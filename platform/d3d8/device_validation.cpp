/*
 * Judges a device request in stages and stops at the first failure. Caps come first because the
 * vertex-processing rules read them, then the back buffer is matched against either the desktop or
 * the adapter's mode list, and multisampling comes last. The queries go through the IDirect3D8
 * passed in, and nothing is kept between calls. The resource format check stands apart: it takes
 * no Direct3D object and answers from the reference device's format test.
 */
#include "platform/d3d8/device_validation.h"

#include "platform/d3d8/formats.h"
#include "platform/d3d8/ref/ref_device.h"

namespace platform::d3d8 {
namespace {

HRESULT ValidateBehaviour(const D3DCAPS8& caps, DWORD flags) {
    const DWORD software = flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const DWORD hardware = flags & D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const DWORD mixed = flags & D3DCREATE_MIXED_VERTEXPROCESSING;
    // Counts the modes asked for: no flag gives 0 and software with hardware gives 2, and both are
    // refused.
    if ((software ? 1 : 0) + (hardware ? 1 : 0) + (mixed ? 1 : 0) != 1) return D3DERR_INVALIDCALL;
    const bool transformAndLight = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    if ((hardware || mixed) && !transformAndLight) return D3DERR_INVALIDCALL;
    if (flags & D3DCREATE_PUREDEVICE) {
        // Software and mixed requests fail here even when the caps report pure devices.
        if (!hardware || !(caps.DevCaps & D3DDEVCAPS_PUREDEVICE)) return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Searches for one mode that meets every condition. An 800x600 A8R8G8B8 back buffer at rate 0 can
// match an 800x600 X8R8G8B8 mode at 60 Hz. An adapter with no modes falls through to the failure.
HRESULT ValidateFullscreenMode(IDirect3D8& direct3d, UINT adapter, D3DDEVTYPE type,
                               const D3DPRESENT_PARAMETERS& params) {
    const UINT count = direct3d.GetAdapterModeCount(adapter);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(direct3d.EnumAdapterModes(adapter, i, &mode))) continue;
        if (mode.Width != params.BackBufferWidth || mode.Height != params.BackBufferHeight) continue;
        if (!BackBufferPairsWith(mode.Format, params.BackBufferFormat)) continue;
        if (params.FullScreen_RefreshRateInHz != 0 && params.FullScreen_RefreshRateInHz != mode.RefreshRate)
            continue;
        // A refusal here does not end the search, since a later mode of the same size may have
        // another display format.
        if (SUCCEEDED(direct3d.CheckDeviceType(adapter, type, mode.Format, params.BackBufferFormat, FALSE)))
            return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

}  // namespace

HRESULT ValidateDeviceCreation(IDirect3D8& direct3d, UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags,
                               const D3DPRESENT_PARAMETERS& params) {
    D3DCAPS8 caps{};
    if (HRESULT hr = direct3d.GetDeviceCaps(adapter, type, &caps); FAILED(hr)) return hr;
    if (HRESULT hr = ValidateBehaviour(caps, behaviorFlags); FAILED(hr)) return hr;

    if (params.Windowed) {
        if (!(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) return D3DERR_NOTAVAILABLE;
        D3DDISPLAYMODE desktop{};
        if (FAILED(direct3d.GetAdapterDisplayMode(adapter, &desktop))) return D3DERR_INVALIDCALL;
        if (FAILED(direct3d.CheckDeviceType(adapter, type, desktop.Format, params.BackBufferFormat, TRUE)))
            return D3DERR_INVALIDCALL;
    } else if (HRESULT hr = ValidateFullscreenMode(direct3d, adapter, type, params); FAILED(hr)) {
        return hr;
    }

    if (FAILED(direct3d.CheckDeviceMultiSampleType(adapter, type, params.BackBufferFormat, params.Windowed,
                                                   params.MultiSampleType)))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CheckReferenceResourceFormat(DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    switch (resourceType) {
        case D3DRTYPE_TEXTURE:
        case D3DRTYPE_SURFACE:
            // Usage is looked at for textures and surfaces only; the vertex buffer case ignores
            // it.
            if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_NOTAVAILABLE;
            return ref::IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_VERTEXBUFFER:
            return checkFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
        default:
            return D3DERR_NOTAVAILABLE;
    }
}

}  // namespace platform::d3d8
