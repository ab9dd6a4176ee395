/*
 * Each call casts the interface to the core's Device and forwards to it or to its backend; a
 * failed cast gives the neutral answer or an error.
 */
#include "platform/d3d8/inspect.h"

#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"

namespace platform::d3d8 {

// dynamic_cast turns null into null, so a null device is answered like a foreign one.
Backend* BackendOf(IDirect3DDevice8* device) {
    auto* d = dynamic_cast<Device*>(device);
    return d ? &d->DeviceBackend() : nullptr;
}

Refusal LastRefusal(IDirect3DDevice8* device) {
    auto* d = dynamic_cast<Device*>(device);
    return d ? d->LastRefusal() : Refusal::None;
}

const char* LastRefusedCall(IDirect3DDevice8* device) {
    auto* d = dynamic_cast<Device*>(device);
    return d ? d->LastRefusedCall() : "";
}

HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image) {
    auto* d = dynamic_cast<Device*>(device);
    if (!d || !image) return D3DERR_INVALIDCALL;
    // The read runs inside RanOutOfMemory; when that reports true, the device handles the loss
    // under this call's name and its result is returned.
    if (RanOutOfMemory([&] { d->DeviceBackend().Resolve(image); })) return d->LoseToMemory("ReadBackBuffer");
    return D3D_OK;
}

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples) {
    auto* d = dynamic_cast<Device*>(device);
    if (!d || !samples) return D3DERR_INVALIDCALL;
    // Pixels count from 0, so in a 640 wide buffer x = 639 passes and x = 640 is refused before
    // the backend is asked.
    if (x >= d->Parameters().BackBufferWidth || y >= d->Parameters().BackBufferHeight) return D3DERR_INVALIDCALL;
    bool read = false;
    if (RanOutOfMemory([&] { read = d->DeviceBackend().ReadSamples(x, y, samples); }))
        return d->LoseToMemory("ReadPixelSamples");
    return read ? D3D_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace platform::d3d8
