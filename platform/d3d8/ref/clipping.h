// Clipping of triangles in clip space.
//
// Transformed triangles are clipped to the near and far planes (0 <= z <= w); every
// triangle is clipped to w > 0 and to a guard band of +-kGuardBand pixels around the
// screen origin in x and y, which keeps snapped coordinates small enough for exact
// 64-bit edge functions. Inside the guard band nothing is cut: the rasterizer's
// scissor (the viewport rectangle) decides which pixels are touched, so edges keep
// their exact snapped positions. Triangles wholly outside one plane, or wholly
// outside the viewport rectangle, are rejected early; triangles with a NaN or
// infinite position are dropped.
//
// Attributes of new vertices are interpolated linearly in clip space, which is
// perspective-correct. User clip planes are not supported.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

constexpr double kGuardBand = 1048576.0;

// Smallest w kept: the projected position of anything nearer the eye plane would
// not be representable.
constexpr double kMinW = 1e-30;

// Rejection margin around the scissor rectangle in pixels: a vertex further out
// than this cannot bring a sample of the viewport inside, whatever snapping does.
constexpr double kRejectMargin = 1.0;

// The clip and rejection planes of one draw.
struct ClipSetup {
    ScreenMap map;
    // Scissor rectangle in pixels: [left, right) x [top, bottom).
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t attributeCount = 0;  // attribute values per vertex (0: the vertices carry none)

    bool operator==(const ClipSetup&) const = default;
};

// Per-vertex plane codes: a set bit means outside that plane.
using Outcode = uint32_t;
constexpr Outcode kClipPlaneBits = 0x7f;     // planes that clipping cuts against
constexpr Outcode kNotFiniteBit = 0x800;     // the vertex cannot be drawn at all

Outcode ComputeOutcode(const ClipSetup& setup, const ProcessedVertex& v);

// The screen positions beyond which ComputeOutcode rejects a vertex (pixel k
// covers [k - 0.5, k + 0.5)).
inline double RejectLeft(const ClipSetup& s) { return s.left - 0.5 - kRejectMargin; }
inline double RejectRight(const ClipSetup& s) { return s.right - 0.5 + kRejectMargin; }
inline double RejectTop(const ClipSetup& s) { return s.top - 0.5 - kRejectMargin; }
inline double RejectBottom(const ClipSetup& s) { return s.bottom - 0.5 + kRejectMargin; }

enum class ClipResult { Reject, Inside, Clipped };

// Classifies a triangle by its vertices' outcodes: wholly outside one plane (or not
// finite), wholly inside the clip planes, or in need of clipping.
inline ClipResult Classify(Outcode a, Outcode b, Outcode c) {
    if ((a | b | c) & kNotFiniteBit) return ClipResult::Reject;
    if (a & b & c) return ClipResult::Reject;
    if (((a | b | c) & kClipPlaneBits) == 0) return ClipResult::Inside;
    return ClipResult::Clipped;
}

// What remains of a clipped triangle: a convex polygon (empty, or three or more
// vertices in the triangle's winding). New vertices keep their attributes here, so
// the polygon must outlive the triangles set up from it.
struct ClippedPolygon {
    std::vector<ProcessedVertex> vertices;
    std::array<AttributeSet, 16> attributes{};  // each plane adds at most two vertices
    uint32_t used = 0;
};

// Clips triangle (a, b, c) against the clip planes.
void ClipTriangle(const ClipSetup& setup, const ProcessedVertex& a, const ProcessedVertex& b,
                  const ProcessedVertex& c, ClippedPolygon* polygon);

}  // namespace platform::d3d8::ref
