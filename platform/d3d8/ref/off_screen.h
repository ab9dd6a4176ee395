// Draws wholly past one edge of the screen. A triangle whose three vertices lie
// past the same edge (the same screen bit of their outcodes, ComputeOutcode) is
// rejected whole (Classify), so a draw all of whose vertices lie past one edge
// draws nothing, and the fast path leaves it out before its front end runs.
//
// That is decided from the box of the draw's positions, without transforming each
// vertex. For a transform that keeps w = 1 (its last column is (0, 0, 0, 1)) a
// vertex's screen x is ((x m00 + y m10) + z m20) + m30, scaled and moved by the
// screen map, each operation rounded as ProcessPosition rounds it; rounding to
// nearest is monotonic, so each product, each sum and so the whole is monotonic in
// each of x, y and z: rising in x where m00 >= 0 and falling where it is below, and
// so on. Its least value over the box is then its value at the box's corner chosen
// by the signs, which is worked out with the same operations in the same order, and
// likewise its greatest value and those of y. When no value along the way can
// overflow (the positions finite, the terms bounded), no infinity or NaN breaks
// that order, and a corner's value past an edge puts every vertex past it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

// The least and greatest x, y and z of a run of vertex positions.
struct PositionBox {
    bool finite = false;  // every coordinate of every position is finite
    std::array<float, 3> low{}, high{};
};

// The box of the positions of the `count` vertices at `data`, `stride` bytes apart
// (a position's x, y and z are the vertex's first three floats).
PositionBox BoxOfPositions(const uint8_t* data, uint32_t stride, uint32_t count);

// Whether every vertex whose position lies in `box` lies past one edge of the screen
// for a draw of `layout`, `transform` and `clip`, as ComputeOutcode finds it. False
// whenever that cannot be told from the box: a pre-transformed layout, a transform
// that does not keep w = 1, positions that are not finite, terms so large that a
// value could overflow.
bool PastOneEdge(const VertexLayout& layout, const Matrix& transform, const ClipSetup& clip,
                 const PositionBox& box);

}  // namespace platform::d3d8::ref
