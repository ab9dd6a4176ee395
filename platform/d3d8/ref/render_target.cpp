#include "platform/d3d8/ref/render_target.h"

#include <algorithm>

namespace platform::d3d8::ref {

void AllocateTarget(RenderTarget* target, uint32_t width, uint32_t height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample) {
    target->width = width;
    target->height = height;
    target->samples = multiSample == D3DMULTISAMPLE_NONE ? 1 : uint32_t(multiSample);
    target->format = format;
    const Colour black = QuantiseForTarget(format, Colour{0, 0, 0, 0}, false, 0, 0);
    target->data.assign(size_t(width) * height * target->samples, black);
}

void ClearRect(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour) {
    const Colour value = QuantiseForTarget(target->format, FromD3DColor(colour), false, 0, 0);
    for (uint32_t y = y0; y < y1; ++y) {
        Colour* row = target->Pixel(x0, y);
        std::fill(row, row + size_t(x1 - x0) * target->samples, value);
    }
}

}  // namespace platform::d3d8::ref
