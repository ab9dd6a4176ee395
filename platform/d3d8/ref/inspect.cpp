/*
 * Gives tests and tools access to a reference device, checking the backend's dynamic type before
 * using it. Reads of the back buffer and of pixel samples then go to the functions of the
 * enclosing namespace, while draw times and shortcuts need the RefBackend itself.
 */
#include "platform/d3d8/ref/inspect.h"

#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/inspect.h"
#include "platform/d3d8/ref/ref_backend.h"

namespace platform::d3d8::ref {

bool IsReferenceDevice(IDirect3DDevice8* device) { return dynamic_cast<RefBackend*>(BackendOf(device)) != nullptr; }

HRESULT ReadDrawTimes(IDirect3DDevice8* device, DrawTimes* times) {
    const auto* backend = dynamic_cast<RefBackend*>(BackendOf(device));
    if (backend == nullptr || times == nullptr) return D3DERR_INVALIDCALL;
    *times = backend->Times();
    return D3D_OK;
}

HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image) {
    if (!IsReferenceDevice(device)) return D3DERR_INVALIDCALL;
    // The qualifier picks the enclosing namespace's function; without it the call would find this
    // one and recurse.
    return d3d8::ReadBackBuffer(device, image);
}

HRESULT SetShortcuts(IDirect3DDevice8* device, const Shortcuts& shortcuts) {
    if (!IsReferenceDevice(device)) return D3DERR_INVALIDCALL;
    // The static_cast relies on the dynamic_cast made by the check just above.
    auto* backend = static_cast<RefBackend*>(BackendOf(device));
    // Drawing what is queued may run out of memory, as any draw may.
    if (RanOutOfMemory([&] { backend->SetShortcuts(shortcuts); }))
        return dynamic_cast<Device*>(device)->LoseToMemory("SetShortcuts");
    return D3D_OK;
}

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples) {
    if (!IsReferenceDevice(device)) return D3DERR_INVALIDCALL;
    return d3d8::ReadPixelSamples(device, x, y, samples);
}

}  // namespace platform::d3d8::ref
