// Early rejection: whether a triangle's snapped bounding box holds any sample
// position the rasterizer would test, decided before setup. A covered sample lies
// inside the closed triangle and so inside its bounding box; a box that holds no
// sample position (of the samples the draw's mask keeps) yields no fragment, so
// dropping its triangle changes nothing. The probe's triangles are far smaller than
// a pixel and most of them end here.
//
// The same test names the samples a pixel's coverage needs to look at
// (Candidates): the others cannot lie in the box.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/d3d8/ref/rasterizer.h"

namespace platform::d3d8::ref {

class SampleBoxTest {
public:
    explicit SampleBoxTest(const RasterConfig& config);

    // The samples of the rasterizer's pattern whose offset within a pixel lies in
    // the box's ranges of x and y (snapped units, 1/256 pixel): every sample position
    // inside [xMin, xMax] x [yMin, yMax] is among them.
    uint32_t Candidates(int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax) const {
        // Sample positions lie on the 1/16 pixel lattice: q = 16 * pixel + offset.
        const int64_t qx0 = -((-xMin) >> 4), qx1 = xMax >> 4;
        const int64_t qy0 = -((-yMin) >> 4), qy1 = yMax >> 4;
        // Without branches, as most boxes the fast path tests are rejected at
        // random: a span of 15 or more holds every offset (the tables' last column),
        // and an empty span none.
        const int64_t spanX = qx1 - qx0, spanY = qy1 - qy0;
        const Tables& t = *tables_;
        const uint32_t mx = t.byColumn[size_t(qx0 & 15) * 16 + size_t(std::clamp<int64_t>(spanX, 0, 15))];
        const uint32_t my = t.byRow[size_t(qy0 & 15) * 16 + size_t(std::clamp<int64_t>(spanY, 0, 15))];
        const uint32_t empty = uint32_t((spanX | spanY) >> 63);  // all ones when a span is empty
        return mx & my & ~empty;
    }

    // The samples of the pattern that can reach the sink.
    uint32_t keep() const { return keep_; }

    // True when some kept sample position lies in the box.
    bool MayCover(int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax) const {
        return (Candidates(xMin, xMax, yMin, yMax) & keep_) != 0;
    }

    // One table per pattern, made once.
    struct Tables {
        // [first * 16 + span]: the samples whose offset, modulo 16, lies in first ..
        // first + span (32 bits each, so that vector code can gather them).
        std::array<uint32_t, 256> byColumn{};
        std::array<uint32_t, 256> byRow{};
        uint32_t all = 0;  // every sample of the pattern (as is [first * 16 + 15])
    };

    // The tables Candidates reads (vector versions of the test read them too).
    const Tables& tables() const { return *tables_; }

private:
    const Tables* tables_;
    uint32_t keep_ = 0;  // samples of the pattern that can reach the sink
};

}  // namespace platform::d3d8::ref
