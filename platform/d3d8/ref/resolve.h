// The resolve: turns the back buffer's samples into one picture of 0x00RRGGBB pixels,
// each channel the average of the pixel's samples rounded to nearest (halves round
// up) and reduced again to the target format's precision (16-bit formats round,
// without dither). A target with one sample per pixel resolves to its own values.
#pragma once

#include "platform/d3d8/ref/render_target.h"
#include "platform/display/display.h"

namespace platform::d3d8::ref {

Colour ResolvePixel(const RenderTarget& target, uint32_t x, uint32_t y);
void ResolveTarget(const RenderTarget& target, display::Image* image);

}  // namespace platform::d3d8::ref
