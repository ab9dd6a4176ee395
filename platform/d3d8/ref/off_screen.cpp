#include "platform/d3d8/ref/off_screen.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d8::ref {
namespace {

// Bounds on the terms under which no value in PastOneEdge can overflow: positions
// are floats (below 2^128, about 3.4e38), so a clip coordinate is below
// 4 * 3.4e38 * 1e200 and its screen value below that times 1e50, far from the
// largest double (1.8e308).
constexpr double kTransformBound = 1e200;
constexpr double kMapBound = 1e50;

bool Within(double v, double bound) { return v >= -bound && v <= bound; }  // false for NaN

}  // namespace

PositionBox BoxOfPositions(const uint8_t* data, uint32_t stride, uint32_t count) {
    PositionBox box;
    if (count == 0) return box;
    std::memcpy(box.low.data(), data, sizeof box.low);
    box.high = box.low;
    uint32_t notFinite = 0;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, data + size_t(i) * stride, sizeof p);
        for (int k = 0; k < 3; ++k) {
            uint32_t bits;
            std::memcpy(&bits, &p[k], sizeof bits);
            notFinite |= uint32_t((bits & 0x7f800000u) == 0x7f800000u);  // an infinity or a NaN
            box.low[k] = std::min(box.low[k], p[k]);
            box.high[k] = std::max(box.high[k], p[k]);
        }
    }
    box.finite = notFinite == 0;
    return box;
}

bool PastOneEdge(const VertexLayout& layout, const Matrix& m, const ClipSetup& clip, const PositionBox& box) {
    if (layout.preTransformed || !box.finite) return false;
    // w = x * 0 + y * 0 + z * 0 + 1 is 1 for every finite position.
    if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1) return false;
    for (int i = 0; i < 4; ++i)
        if (!Within(m[i][0], kTransformBound) || !Within(m[i][1], kTransformBound)) return false;
    const ScreenMap& map = clip.map;
    for (double v : {map.xScale, map.xOffset, map.yScale, map.yOffset})
        if (!Within(v, kMapBound)) return false;

    // Clip coordinate j (0 for x, 1 for y) at the box's corner where it is least
    // (or greatest), as ProcessPosition works it out.
    auto clipAt = [&](int j, bool least) {
        auto corner = [&](int k) { return double((m[k][j] >= 0) == least ? box.low[k] : box.high[k]); };
        return corner(0) * m[0][j] + corner(1) * m[1][j] + corner(2) * m[2][j] + m[3][j];
    };
    // ToScreen with w = 1 (1 / w is 1, and c * 1 is c): a screen coordinate is
    // monotonic in its clip coordinate, rising or falling with the scale's sign.
    const double x0 = map.xOffset + map.xScale * clipAt(0, true), x1 = map.xOffset + map.xScale * clipAt(0, false);
    const double y0 = map.yOffset + map.yScale * clipAt(1, true), y1 = map.yOffset + map.yScale * clipAt(1, false);
    return std::min(x0, x1) > RejectRight(clip) || std::max(x0, x1) < RejectLeft(clip) ||
           std::min(y0, y1) > RejectBottom(clip) || std::max(y0, y1) < RejectTop(clip);
}

}  // namespace platform::d3d8::ref
