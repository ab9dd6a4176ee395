#include "platform/d3d8/ref/triangle_setup.h"

#include <cmath>

#include "platform/d3d8/ref/clipping.h"

namespace platform::d3d8::ref {
SetupTriangle MakeSetupTriangle(const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y,
                                const std::array<const ProcessedVertex*, 3>& v, const ProcessedVertex* flat,
                                int64_t area2) {
    SetupTriangle t;
    t.x = x;
    t.y = y;
    t.v = v;
    t.flat = flat;
    t.area2 = area2;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Edge from vertex j to vertex k; the triangle's inside is where E > 0.
        const int64_t dx = x[k] - x[j], dy = y[k] - y[j];
        t.a[i] = -dy;
        t.b[i] = dx;
        t.c[i] = dy * x[j] - dx * y[j];
        // With y downward and the inside on the positive side, a top edge runs in +x
        // and a left edge runs upward (-y).
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        t.bias[i] = topLeft ? 0 : -1;
    }
    return t;
}


AssembledTriangle AssembleTriangle(D3DPRIMITIVETYPE type, uint32_t index) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        if (index & 1) return {index + 1, index, index + 2, index};
        return {index, index + 1, index + 2, index};
    case D3DPT_TRIANGLEFAN: return {0, index + 1, index + 2, index + 1};
    default: return {3 * index, 3 * index + 1, 3 * index + 2, 3 * index};
    }
}

int64_t SnapCoordinate(double value) {
    const double scaled = value * 256.0;
    // The floor by truncation (the value is far inside the range of int64_t).
    int64_t r = int64_t(scaled);
    if (double(r) > scaled) --r;
    const double rest = scaled - double(r);
    if (rest > 0.5 || (rest == 0.5 && (r & 1))) ++r;
    return r;
}

void SetupPolygon(std::span<const ProcessedVertex* const> polygon, const ProcessedVertex* flat, D3DCULL cull,
                  std::vector<SetupTriangle>* out) {
    if (polygon.size() < 3 || polygon.size() > kMaxCorners) return;
    // A corner clipped onto the eye point (clip-space origin, where w is 0) has no
    // screen position; every point between it and another corner projects onto that
    // corner, so the polygon covers what its other corners span. Clipping leaves no
    // other corner outside the guard band.
    const ProcessedVertex* kept[kMaxCorners];
    int64_t sx[kMaxCorners], sy[kMaxCorners];
    size_t n = 0;
    for (const ProcessedVertex* v : polygon) {
        if (!(std::fabs(v->screen[0]) <= 2 * kGuardBand && std::fabs(v->screen[1]) <= 2 * kGuardBand)) continue;
        kept[n] = v;
        sx[n] = SnapCoordinate(v->screen[0]);
        sy[n] = SnapCoordinate(v->screen[1]);
        ++n;
    }
    SetupSnappedPolygon(std::span<const ProcessedVertex* const>(kept, n), sx, sy, flat, cull, out);
}

void SetupSnappedPolygon(std::span<const ProcessedVertex* const> polygon, const int64_t* sx, const int64_t* sy,
                         const ProcessedVertex* flat, D3DCULL cull, std::vector<SetupTriangle>* out) {
    const size_t n = polygon.size();
    if (n < 3 || n > kMaxCorners) return;
    if (n == 3) {
        std::array<int, 3> o;
        int64_t area;
        if (!OrderSnappedTriangle(sx, sy, cull, &o, &area)) return;
        out->push_back(MakeSetupTriangle({sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]},
                                         {polygon[o[0]], polygon[o[1]], polygon[o[2]]}, flat, area));
        return;
    }
    int64_t areas[kMaxCorners];
    int64_t total = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        areas[i] = SnappedCross(sx[0], sy[0], sx[i], sy[i], sx[i + 1], sy[i + 1]);
        total += areas[i];
    }
    if (total == 0) return;
    // total > 0: clockwise on the y-down screen.
    if (cull == D3DCULL_CCW && total < 0) return;
    if (cull == D3DCULL_CW && total > 0) return;
    for (size_t i = 1; i + 1 < n; ++i) {
        const int64_t area = areas[i];
        if (area == 0 || (area > 0) != (total > 0)) continue;
        if (area > 0) {
            out->push_back(MakeSetupTriangle({sx[0], sx[i], sx[i + 1]}, {sy[0], sy[i], sy[i + 1]},
                                        {polygon[0], polygon[i], polygon[i + 1]}, flat, area));
        } else {
            out->push_back(MakeSetupTriangle({sx[0], sx[i + 1], sx[i]}, {sy[0], sy[i + 1], sy[i]},
                                        {polygon[0], polygon[i + 1], polygon[i]}, flat, -area));
        }
    }
}

}  // namespace platform::d3d8::ref
