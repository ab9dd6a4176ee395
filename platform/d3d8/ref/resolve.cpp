#include "platform/d3d8/ref/resolve.h"

#include <algorithm>

namespace platform::d3d8::ref {

Colour ResolveSamples(const Colour* s, uint32_t n, D3DFORMAT format) {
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
    // The resolved buffer has the target's format too; without dither the position
    // does not matter.
    return QuantiseForTarget(format, average, false, 0, 0);
}

Colour ResolveOneColour(Colour c, uint32_t n, D3DFORMAT format) {
    // The average of n equal values is the value: (n c + n / 2) / n = c.
    return n == 1 ? c : QuantiseForTarget(format, c, false, 0, 0);
}

Colour ResolvePixel(const RenderTarget& target, uint32_t x, uint32_t y) {
    return ResolveSamples(target.Pixel(x, y), target.samples, target.format);
}

void PrepareImage(const RenderTarget& target, display::Image* image) {
    image->width = target.width;
    image->height = target.height;
    image->pixels.resize(size_t(target.width) * target.height);
}

void ResolveTile(const RenderTarget& target, uint32_t tx, uint32_t ty, display::Image* image) {
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, target.width), y1 = std::min(y0 + kTargetTile, target.height);
    const size_t tile = size_t(ty) * target.tilesX + tx;
    if (target.form[tile] == TileForm::Uniform) {
        const uint32_t value = ToD3DColor(ResolveOneColour(target.fill[tile], target.samples, target.format)) & 0x00ffffffu;
        for (uint32_t y = y0; y < y1; ++y) {
            uint32_t* row = &image->pixels[size_t(y) * target.width];
            std::fill(row + x0, row + x1, value);
        }
        return;
    }
    if (target.form[tile] == TileForm::ByPixel) {
        for (uint32_t y = y0; y < y1; ++y) {
            for (uint32_t x = x0; x < x1; ++x) {
                const size_t p = size_t(y) * target.width + x;
                const Colour c = target.split[p] ? ResolvePixel(target, x, y)
                                                 : ResolveOneColour(target.pixelColour[p], target.samples, target.format);
                image->pixels[p] = ToD3DColor(c) & 0x00ffffffu;
            }
        }
        return;
    }
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            image->pixels[size_t(y) * target.width + x] = ToD3DColor(ResolvePixel(target, x, y)) & 0x00ffffffu;
}

void ResolveTarget(const RenderTarget& target, display::Image* image) {
    PrepareImage(target, image);
    for (uint32_t ty = 0; ty < target.tilesY; ++ty)
        for (uint32_t tx = 0; tx < target.tilesX; ++tx) ResolveTile(target, tx, ty, image);
}

}  // namespace platform::d3d8::ref
