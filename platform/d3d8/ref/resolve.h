// The resolve: turns the back buffer's samples into one picture of 0x00RRGGBB pixels,
// each channel the average of the pixel's samples rounded to nearest (halves round
// up) and reduced again to the target format's precision (16-bit formats round,
// without dither). A target with one sample per pixel resolves to its own values.
// A uniform tile (render_target.h) resolves its one colour once and fills its pixels;
// a pixel of a tile kept by pixel that is not split resolves from its colours.
#pragma once

#include "platform/d3d8/ref/render_target.h"
#include "platform/display/display.h"

namespace platform::d3d8::ref {

// The resolved colour of `count` samples of a pixel of `format`.
Colour ResolveSamples(const Colour* samples, uint32_t count, D3DFORMAT format);
// The resolved colour of `count` samples that all hold `c`, as ResolveSamples gives it.
Colour ResolveOneColour(Colour c, uint32_t count, D3DFORMAT format);
// Pixel (x, y), whose samples must be in the target's data.
Colour ResolvePixel(const RenderTarget& target, uint32_t x, uint32_t y);

// Sizes `image` for the target.
void PrepareImage(const RenderTarget& target, display::Image* image);
// Resolves the pixels of tile (tx, ty) into `image`, which PrepareImage sized.
// Different tiles may be resolved on different threads at once.
void ResolveTile(const RenderTarget& target, uint32_t tx, uint32_t ty, display::Image* image);
// The whole target, tile by tile.
void ResolveTarget(const RenderTarget& target, display::Image* image);

}  // namespace platform::d3d8::ref
