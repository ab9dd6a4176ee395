// What the fast path's front end reads of one segment of a draw (a run of its
// primitives), gathered in one struct that is all it reads besides the vertex bytes
// the segment names and the shortcuts it takes (shortcuts.h), which are the batch's. Two segments whose inputs compare equal, over bytes that are
// the same, bin the same triangles and fragments: so the inputs are the key by
// which a frame drawn again keeps what it binned (fast_path.h), and a field the
// front end comes to read is in the key because it is here.
//
// Doubles are compared bit for bit: == on doubles calls 0 and -0 alike, which can
// lead to other positions, and calls a NaN unlike itself, which only costs a frame
// its kept bins.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/rasterizer.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

// A transform compared bit for bit.
struct ExactTransform {
    Matrix m{};

    bool operator==(const ExactTransform& o) const { return std::memcmp(&m, &o.m, sizeof m) == 0; }
};
// No padding for the comparison to read.
static_assert(sizeof(Matrix) == 16 * sizeof(double));

struct SegmentInputs {
    uint32_t draw = 0;          // the draw's place in the queue, which binned primitives name
    uint32_t first = 0, end = 0;  // its primitives [first, end)
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    const uint8_t* data = nullptr;  // the draw's vertices, `stride` bytes apart
    uint32_t stride = 0;
    uint64_t content = 0;  // names the bytes at data (FastPath::Draw); 0 names nothing
    VertexLayout layout;
    ExactTransform transform;
    ClipSetup clip;
    RasterConfig raster;
    D3DCULL cull = D3DCULL_NONE;
    // Every fragment of the draw has one colour, so that a triangle whose samples
    // reach one pixel is binned as a fragment of that pixel.
    bool oneColour = false;

    bool operator==(const SegmentInputs&) const = default;
};

// The inputs of a batch of segments: the target's tiles, the shortcuts the front
// end takes, and the segments in order.
struct BatchInputs {
    int32_t tilesX = 0, tilesY = 0;
    Shortcuts shortcuts;
    std::vector<SegmentInputs> segments;

    bool operator==(const BatchInputs&) const = default;
};

}  // namespace platform::d3d8::ref
