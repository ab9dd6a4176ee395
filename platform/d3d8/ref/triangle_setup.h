// Triangle setup: primitive assembly, snapping, culling and edge equations.
//
// Assembly turns triangle lists, strips and fans into vertex index triples. Strip
// triangles alternate their vertex order (k, k+1, k+2) and (k+1, k, k+2) so that all
// keep the winding of the first; the flat-shading vertex is k for lists and strips
// and k+1 for fans.
//
// Setup snaps screen positions to 1/256 pixel (round to nearest, ties to even),
// measures the winding on the y-down screen, culls (D3DCULL_CCW removes triangles
// that run counter-clockwise on the screen, D3DCULL_CW clockwise ones) and builds
// three 64-bit integer edge equations with the top-left rule folded into a bias.
// A clipped polygon is split into a fan; its pieces are culled by the winding of the
// whole polygon, and pieces that snapping flattened or turned over are dropped. A
// corner without a screen position (clipped onto the eye point) is left out: the
// polygon covers what its other corners span.
//
// Not done here: point and line primitives, wireframe and point fill modes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

// One assembled triangle: vertex indices in primitive order and the flat-shading vertex.
struct AssembledTriangle {
    uint32_t v0, v1, v2;
    uint32_t flat;
};

// Triangle `index` of a list, strip or fan.
AssembledTriangle AssembleTriangle(D3DPRIMITIVETYPE type, uint32_t index);

// Rounds a screen coordinate to the nearest 1/256 pixel, ties to even. The value
// must lie inside the guard band.
int64_t SnapCoordinate(double value);

struct SetupTriangle {
    std::array<int64_t, 3> x{}, y{};                // snapped, 1/256 pixel, clockwise on the screen
    std::array<const ProcessedVertex*, 3> v{};      // the vertices in that order
    const ProcessedVertex* flat = nullptr;          // flat-shading vertex
    int64_t area2 = 0;                              // twice the area in (1/256 pixel)^2, > 0
    // Edge i is the edge opposite vertex i: E_i(p) = a[i] * px + b[i] * py + c[i]
    // (p in 1/256 pixel) is area2 at vertex i and 0 on the edge. A point is covered
    // when E_i(p) + bias[i] >= 0 for every edge; bias is 0 on top and left edges, -1
    // elsewhere, so points on the edge between two triangles belong to exactly one.
    std::array<int64_t, 3> a{}, b{}, c{}, bias{};
};

// The most corners a polygon may have: three plus one per clip plane.
constexpr size_t kMaxCorners = 16;

// Snaps and culls a convex polygon (three to kMaxCorners vertices, in primitive
// order) and appends its triangles to `out`.
void SetupPolygon(std::span<const ProcessedVertex* const> polygon, const ProcessedVertex* flat, D3DCULL cull,
                  std::vector<SetupTriangle>* out);

// The same for a polygon whose corners are already snapped: (sx[i], sy[i]) is
// SnapCoordinate of corner i's screen position.
void SetupSnappedPolygon(std::span<const ProcessedVertex* const> polygon, const int64_t* sx, const int64_t* sy,
                         const ProcessedVertex* flat, D3DCULL cull, std::vector<SetupTriangle>* out);

// Twice the signed area of snapped triangle (a, b, c): > 0 when it runs clockwise
// on the y-down screen.
inline int64_t SnappedCross(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Culls a snapped triangle and orders it as SetupSnappedPolygon does: false when
// it is flat or culled; else `order` lists its corners clockwise on the screen,
// starting with corner 0, and `area2` is twice its area. Inline, as the fast path
// calls it for every triangle that passes the early rejection.
inline bool OrderSnappedTriangle(const int64_t* sx, const int64_t* sy, D3DCULL cull, std::array<int, 3>* order,
                                 int64_t* area2) {
    const int64_t area = SnappedCross(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]);
    if (area == 0) return false;
    // area > 0: clockwise on the y-down screen.
    if (cull == D3DCULL_CCW && area < 0) return false;
    if (cull == D3DCULL_CW && area > 0) return false;
    *order = area > 0 ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{0, 2, 1};
    *area2 = area > 0 ? area : -area;
    return true;
}

// The edge equations of a triangle whose snapped corners (x, y) run clockwise on
// the screen with twice its area `area2` > 0.
SetupTriangle MakeSetupTriangle(const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y,
                                const std::array<const ProcessedVertex*, 3>& v, const ProcessedVertex* flat,
                                int64_t area2);

}  // namespace platform::d3d8::ref
