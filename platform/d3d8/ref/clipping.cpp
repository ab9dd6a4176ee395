#include "platform/d3d8/ref/clipping.h"

#include <array>

namespace platform::d3d8::ref {
namespace {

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

ProcessedVertex Lerp(const ClipSetup& setup, const ProcessedVertex& a, const ProcessedVertex& b, double t,
                     ClippedPolygon* out) {
    ProcessedVertex r;
    for (int j = 0; j < 4; ++j) r.clip[j] = a.clip[j] + t * (b.clip[j] - a.clip[j]);
    r.screen = ToScreen(setup.map, r.clip);
    if (setup.attributeCount > 0) {
        double* attr = out->attributes[out->used++].data();
        for (uint32_t k = 0; k < setup.attributeCount; ++k) attr[k] = a.attr[k] + t * (b.attr[k] - a.attr[k]);
        r.attr = attr;
    }
    return r;
}

}  // namespace

Outcode ComputeOutcode(const ClipSetup& setup, const ProcessedVertex& v) {
    if (!v.finite) return kNotFiniteBit;
    // The planes of Distance(), written out.
    const ScreenMap& m = setup.map;
    const double x = v.clip[0], y = v.clip[1], z = v.clip[2], w = v.clip[3];
    Outcode code = 0;
    if (w - kMinW < 0) code |= 0x01;
    if (m.clipDepth && z < 0) code |= 0x02;
    if (m.clipDepth && w - z < 0) code |= 0x04;
    if (m.xScale * x + (m.xOffset + kGuardBand) * w < 0) code |= 0x08;
    if ((kGuardBand - m.xOffset) * w - m.xScale * x < 0) code |= 0x10;
    if (m.yScale * y + (m.yOffset + kGuardBand) * w < 0) code |= 0x20;
    if ((kGuardBand - m.yOffset) * w - m.yScale * y < 0) code |= 0x40;
    if (w > 0) {
        const double sx = v.screen[0], sy = v.screen[1];
        if (sx < RejectLeft(setup)) code |= 0x080;
        if (sx > RejectRight(setup)) code |= 0x100;
        if (sy < RejectTop(setup)) code |= 0x200;
        if (sy > RejectBottom(setup)) code |= 0x400;
    }
    return code;
}

void ClipTriangle(const ClipSetup& setup, const ProcessedVertex& a, const ProcessedVertex& b,
                  const ProcessedVertex& c, ClippedPolygon* polygon) {
    polygon->used = 0;
    polygon->vertices.clear();
    // Each plane adds at most one corner to a convex polygon: three and one per
    // plane fit, in two buffers that take turns.
    std::array<std::array<ProcessedVertex, 3 + kPlaneCount>, 2> buffers;
    buffers[0][0] = a;
    buffers[0][1] = b;
    buffers[0][2] = c;
    size_t count = 3;
    int from = 0;
    for (int plane = 0; plane < kPlaneCount && count > 0; ++plane) {
        const std::array<ProcessedVertex, 3 + kPlaneCount>& current = buffers[from];
        std::array<ProcessedVertex, 3 + kPlaneCount>& next = buffers[1 - from];
        size_t out = 0;
        for (size_t i = 0; i < count; ++i) {
            const ProcessedVertex& p = current[i];
            const ProcessedVertex& q = current[(i + 1) % count];
            const double dp = Distance(setup.map, plane, p.clip);
            const double dq = Distance(setup.map, plane, q.clip);
            if (dp >= 0) {
                if (out == next.size()) return;  // cannot happen for a convex polygon
                next[out++] = p;
            }
            if ((dp >= 0) != (dq >= 0)) {
                // Always from the inside end: an edge shared by two triangles then gets
                // the same new vertex in both, and no crack or overlap opens along it.
                if (polygon->used == polygon->attributes.size() || out == next.size()) return;
                if (dp >= 0) {
                    next[out++] = Lerp(setup, p, q, dp / (dp - dq), polygon);
                } else {
                    next[out++] = Lerp(setup, q, p, dq / (dq - dp), polygon);
                }
            }
        }
        count = out < 3 ? 0 : out;
        from = 1 - from;
    }
    polygon->vertices.assign(buffers[from].begin(), buffers[from].begin() + count);
}

}  // namespace platform::d3d8::ref
