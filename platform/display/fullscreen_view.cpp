// Whole-factor scaling of a fullscreen image onto its monitor.
#include "platform/display/fullscreen_view.h"

#include <algorithm>

namespace platform::display {

Placement FitWholeScale(uint32_t imageWidth, uint32_t imageHeight, uint32_t areaWidth, uint32_t areaHeight) {
    Placement p;
    // Also keeps the divisions below from dividing by zero.
    if (imageWidth == 0 || imageHeight == 0) return p;
    // The tighter axis decides: 640 x 480 on 1920 x 1080 gives min(3, 2) = 2, placed at x = 320, y
    // = 60.
    p.scale = std::min(areaWidth / imageWidth, areaHeight / imageHeight);
    uint32_t scale = std::max(p.scale, 1u);
    p.x = (static_cast<int32_t>(areaWidth) - static_cast<int32_t>(imageWidth * scale)) / 2;
    p.y = (static_cast<int32_t>(areaHeight) - static_cast<int32_t>(imageHeight * scale)) / 2;
    // With scale 0 the centred offsets could be negative, so the image is pinned to the top-left
    // corner.
    if (p.scale == 0) p.x = p.y = 0;
    return p;
}

Image ComposeOnArea(const Image& image, uint32_t areaWidth, uint32_t areaHeight) {
    Image out{areaWidth, areaHeight, std::vector<uint32_t>(static_cast<size_t>(areaWidth) * areaHeight, 0u)};
    // Too few pixels for the stated size leaves the area black instead of reading past the end.
    if (image.pixels.size() < static_cast<size_t>(image.width) * image.height) return out;
    Placement p = FitWholeScale(image.width, image.height, areaWidth, areaHeight);
    uint32_t scale = std::max(p.scale, 1u);
    for (uint32_t y = 0; y < areaHeight; ++y) {
        int32_t sy = static_cast<int32_t>(y) - p.y;
        // The sign is tested first because a negative value cast to unsigned would become huge.
        if (sy < 0 || static_cast<uint32_t>(sy) >= image.height * scale) continue;
        for (uint32_t x = 0; x < areaWidth; ++x) {
            int32_t sx = static_cast<int32_t>(x) - p.x;
            if (sx < 0 || static_cast<uint32_t>(sx) >= image.width * scale) continue;
            // Integer division repeats pixels: at scale 2, sx 0 and 1 both read column 0.
            out.pixels[static_cast<size_t>(y) * areaWidth + x] =
                image.pixels[static_cast<size_t>(sy) / scale * image.width + static_cast<size_t>(sx) / scale];
        }
    }
    return out;
}

}  // namespace platform::display
