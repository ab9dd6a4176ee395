// How a fullscreen window shows its image on its monitor: scaled by the largest
// whole factor that fits, centred, on black, so that every image pixel stays a sharp
// square. Both displays place fullscreen images this way; tests compose the same
// picture to compare with a screenshot.
#pragma once

#include <cstdint>

#include "platform/display/display.h"

namespace platform::display {

struct Placement {
    uint32_t scale = 0;  // 0 when the image is empty or larger than the area
    int32_t x = 0;       // top-left corner of the scaled image inside the area
    int32_t y = 0;
};

Placement FitWholeScale(uint32_t imageWidth, uint32_t imageHeight, uint32_t areaWidth, uint32_t areaHeight);

// The whole area as it looks: black, with the image placed by FitWholeScale. An image
// larger than the area is shown unscaled from its top-left corner, clipped.
Image ComposeOnArea(const Image& image, uint32_t areaWidth, uint32_t areaHeight);

}  // namespace platform::display
