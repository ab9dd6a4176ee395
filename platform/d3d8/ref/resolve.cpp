#include "platform/d3d8/ref/resolve.h"

namespace platform::d3d8::ref {

Colour ResolvePixel(const RenderTarget& target, uint32_t x, uint32_t y) {
    const Colour* s = target.Pixel(x, y);
    const uint32_t n = target.samples;
    if (n == 1) return s[0];
    uint32_t r = 0, g = 0, b = 0, a = 0;
    for (uint32_t i = 0; i < n; ++i) {
        r += s[i].r;
        g += s[i].g;
        b += s[i].b;
        a += s[i].a;
    }
    const uint32_t half = n / 2;
    const Colour average{uint8_t((r + half) / n), uint8_t((g + half) / n), uint8_t((b + half) / n),
                         uint8_t((a + half) / n)};
    // The resolved buffer has the target's format too.
    return QuantiseForTarget(target.format, average, false, x, y);
}

void ResolveTarget(const RenderTarget& target, display::Image* image) {
    image->width = target.width;
    image->height = target.height;
    image->pixels.resize(size_t(target.width) * target.height);
    for (uint32_t y = 0; y < target.height; ++y)
        for (uint32_t x = 0; x < target.width; ++x)
            image->pixels[size_t(y) * target.width + x] = ToD3DColor(ResolvePixel(target, x, y)) & 0x00ffffffu;
}

}  // namespace platform::d3d8::ref
