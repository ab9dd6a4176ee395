// Early rejection: whether a triangle's snapped bounding box holds any sample
// position the rasterizer would test, decided before setup. A covered sample lies
// inside the closed triangle and so inside its bounding box; a box that holds no
// sample position (of the samples the draw's mask keeps) yields no fragment, so
// dropping its triangle changes nothing. The probe's triangles are far smaller than
// a pixel and most of them end here.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/ref/rasterizer.h"

namespace platform::d3d8::ref {

class SampleBoxTest {
public:
    explicit SampleBoxTest(const RasterConfig& config);

    // True when some kept sample position lies in [xMin, xMax] x [yMin, yMax]
    // (snapped units, 1/256 pixel).
    bool MayCover(int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax) const {
        if (keep_ == 0) return false;
        // Sample positions lie on the 1/16 pixel lattice: q = 16 * pixel + offset.
        const int64_t qx0 = -((-xMin) >> 4), qx1 = xMax >> 4;
        const int64_t qy0 = -((-yMin) >> 4), qy1 = yMax >> 4;
        if (qx1 < qx0 || qy1 < qy0) return false;
        const uint32_t mx = qx1 - qx0 >= 15 ? 0xffffu : byColumn_[size_t(qx0 & 15)][size_t(qx1 - qx0)];
        const uint32_t my = qy1 - qy0 >= 15 ? 0xffffu : byRow_[size_t(qy0 & 15)][size_t(qy1 - qy0)];
        return (mx & my & keep_) != 0;
    }

private:
    // [first][span]: the samples whose offset, modulo 16, lies in first .. first + span.
    std::array<std::array<uint16_t, 16>, 16> byColumn_{};
    std::array<std::array<uint16_t, 16>, 16> byRow_{};
    uint32_t keep_ = 0;  // samples of the pattern that can reach the sink
};

}  // namespace platform::d3d8::ref
