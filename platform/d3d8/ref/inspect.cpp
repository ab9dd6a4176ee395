#include "platform/d3d8/ref/inspect.h"

#include "platform/d3d8/ref/device.h"
#include "platform/d3d8/ref/resolve.h"

namespace platform::d3d8::ref {

bool IsReferenceDevice(IDirect3DDevice8* device) { return dynamic_cast<Device*>(device) != nullptr; }

HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image) {
    auto* d = dynamic_cast<Device*>(device);
    if (!d || !image) return D3DERR_INVALIDCALL;
    ResolveTarget(d->BackBuffer(), image);
    return D3D_OK;
}

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples) {
    auto* d = dynamic_cast<Device*>(device);
    if (!d || !samples) return D3DERR_INVALIDCALL;
    const RenderTarget& target = d->BackBuffer();
    if (x >= target.width || y >= target.height) return D3DERR_INVALIDCALL;
    samples->format = target.format;
    samples->colours.clear();
    samples->raw.clear();
    const Colour* pixel = target.Pixel(x, y);
    for (uint32_t i = 0; i < target.samples; ++i) {
        samples->colours.push_back(ToD3DColor(pixel[i]));
        samples->raw.push_back(EncodeRaw(target.format, pixel[i]));
    }
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
