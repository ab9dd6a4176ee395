#include "platform/d3d8/ref/clipping.h"

namespace platform::d3d8::ref {
namespace {

// Smallest w kept: the projected position of anything nearer the eye plane would
// not be representable.
constexpr double kMinW = 1e-30;

// Rejection margin around the scissor rectangle in pixels: a vertex further out
// than this cannot bring a sample of the viewport inside, whatever snapping does.
constexpr double kRejectMargin = 1.0;

constexpr int kPlaneCount = 7;

// Signed distance of clip-space position p to plane `plane`: >= 0 is inside.
double Distance(const ScreenMap& map, int plane, const std::array<double, 4>& p) {
    const double x = p[0], y = p[1], z = p[2], w = p[3];
    switch (plane) {
    case 0: return w - kMinW;
    case 1: return map.clipDepth ? z : 1.0;
    case 2: return map.clipDepth ? w - z : 1.0;
    // Guard band: with w > 0, (xScale * x + xOffset * w) / w >= -G and so on.
    case 3: return map.xScale * x + (map.xOffset + kGuardBand) * w;
    case 4: return (kGuardBand - map.xOffset) * w - map.xScale * x;
    case 5: return map.yScale * y + (map.yOffset + kGuardBand) * w;
    default: return (kGuardBand - map.yOffset) * w - map.yScale * y;
    }
}

ProcessedVertex Lerp(const ClipSetup& setup, const ProcessedVertex& a, const ProcessedVertex& b, double t) {
    ProcessedVertex r;
    for (int j = 0; j < 4; ++j) r.clip[j] = a.clip[j] + t * (b.clip[j] - a.clip[j]);
    for (uint32_t k = 0; k < setup.attributeCount; ++k) r.attr[k] = a.attr[k] + t * (b.attr[k] - a.attr[k]);
    r.screen = ToScreen(setup.map, r.clip);
    return r;
}

}  // namespace

Outcode ComputeOutcode(const ClipSetup& setup, const ProcessedVertex& v) {
    if (!v.finite) return kNotFiniteBit;
    Outcode code = 0;
    for (int plane = 0; plane < kPlaneCount; ++plane)
        if (Distance(setup.map, plane, v.clip) < 0) code |= Outcode(1) << plane;
    if (v.clip[3] > 0) {
        const double x = v.screen[0], y = v.screen[1];
        // Pixel k covers [k - 0.5, k + 0.5).
        if (x < setup.left - 0.5 - kRejectMargin) code |= 0x080;
        if (x > setup.right - 0.5 + kRejectMargin) code |= 0x100;
        if (y < setup.top - 0.5 - kRejectMargin) code |= 0x200;
        if (y > setup.bottom - 0.5 + kRejectMargin) code |= 0x400;
    }
    return code;
}

void ClipTriangle(const ClipSetup& setup, const ProcessedVertex& a, const ProcessedVertex& b,
                  const ProcessedVertex& c, std::vector<ProcessedVertex>* polygon) {
    std::vector<ProcessedVertex> current = {a, b, c};
    std::vector<ProcessedVertex> next;
    for (int plane = 0; plane < kPlaneCount && !current.empty(); ++plane) {
        next.clear();
        const size_t n = current.size();
        for (size_t i = 0; i < n; ++i) {
            const ProcessedVertex& p = current[i];
            const ProcessedVertex& q = current[(i + 1) % n];
            const double dp = Distance(setup.map, plane, p.clip);
            const double dq = Distance(setup.map, plane, q.clip);
            if (dp >= 0) next.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                // Always from the inside end: an edge shared by two triangles then gets
                // the same new vertex in both, and no crack or overlap opens along it.
                if (dp >= 0) {
                    next.push_back(Lerp(setup, p, q, dp / (dp - dq)));
                } else {
                    next.push_back(Lerp(setup, q, p, dq / (dq - dp)));
                }
            }
        }
        if (next.size() < 3) next.clear();
        current.swap(next);
    }
    *polygon = std::move(current);
}

}  // namespace platform::d3d8::ref
