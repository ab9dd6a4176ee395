// An independent model of what the probe passes leave in each pixel, built from
// the geometry of the tiles and the standard sample positions, to compare
// rendered frames against.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "probe/probe_app.h"

namespace probe_test {

// Sample offsets from the pixel centre in 1/16 pixel (+x right, +y down); one
// sample at the centre without multisampling.
std::vector<std::pair<int, int>> StandardSamples(int samples);

struct SceneSettings {
    uint32_t width = 512, height = 384;  // viewport
    int32_t gridSize = 64;
    float pointSize = 0.125f;
    float geoOffsetX = 0, geoOffsetY = 0, texOffsetX = 0, texOffsetY = 0;
    ProbeMode mode = ThreeSquare;
    bool highlight = true;
    bool invert = false;
    int samples = 0;

    static SceneSettings Of(const ProbeApp& app, int samples);
};

// The resolved colour (0x00RRGGBB) the probe passes give every pixel, before the
// overlay and the text are drawn over them.
class SceneModel {
public:
    explicit SceneModel(const SceneSettings& settings);
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels_[static_cast<size_t>(y) * settings_.width + x]; }
    // Probe hits of the geometry pass in a pixel: how many of its samples are covered.
    int GeometrySamples(uint32_t x, uint32_t y) const { return hits_[static_cast<size_t>(y) * settings_.width + x]; }

private:
    SceneSettings settings_;
    std::vector<int> hits_;
    std::vector<uint32_t> pixels_;
};

// Compares a rendered frame with the model inside the rectangle [x0, x1) x [y0, y1);
// channels may differ by one step of rounding. Returns the differing pixels, at
// most `limit` of them, as text.
std::vector<std::string> CompareWithModel(const platform::display::Image& image, const SceneModel& model, int x0,
                                          int y0, int x1, int y1, size_t limit = 10);

}  // namespace probe_test
