/*
 * Passes back-buffer and pixel-sample reads on to the functions of the same names in d3d8, once a
 * dynamic_cast has shown that the device's backend is a RefBackend.
 */
#include "platform/d3d8/ref/inspect.h"

#include "platform/d3d8/inspect.h"
#include "platform/d3d8/ref/ref_backend.h"

namespace platform::d3d8::ref {

bool IsReferenceDevice(IDirect3DDevice8* device) { return dynamic_cast<RefBackend*>(BackendOf(device)) != nullptr; }

HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image) {
    if (!IsReferenceDevice(device)) return D3DERR_INVALIDCALL;
    // The d3d8:: qualifier matters: unqualified, the name would find this function first.
    return d3d8::ReadBackBuffer(device, image);
}

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples) {
    if (!IsReferenceDevice(device)) return D3DERR_INVALIDCALL;
    return d3d8::ReadPixelSamples(device, x, y, samples);
}

}  // namespace platform::d3d8::ref
