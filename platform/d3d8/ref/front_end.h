// The front end of the fast path: the outcode and the snapped screen position of a
// run of vertices at once, into arrays. It performs the scalar stages' operations
// in their order (ProcessPosition, ComputeOutcode, SnapCoordinate), so every
// double it works with and every integer it gives is the one those give.
//
// Snapped coordinates are only worked out for vertices inside every clip plane
// (the only ones whose snapped position setup reads without clipping first); they
// are 0 elsewhere. Positions and attributes are not kept: the fast path works them
// out again with the scalar stages for the few triangles that reach the pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/front_end_levels.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

struct FrontEndVertices {
    std::vector<Outcode> code;
    std::vector<int32_t> snapX, snapY;

    // Makes room for `count` vertices (keeps what is there).
    void Reserve(size_t count);
};

// What the front end needs of a draw.
struct FrontEndSetup {
    const VertexLayout* layout = nullptr;
    const Matrix* transform = nullptr;
    const ClipSetup* clip = nullptr;
};

// Processes the `count` vertices at `data` (`stride` bytes apart) into entries
// [at, at + count) of `out`, which must have room for them, with the kernel of
// `level` (which the processor must offer; front_end_levels.h). Every level gives
// the same values.
void RunFrontEnd(FrontEndLevel level, const FrontEndSetup& setup, const uint8_t* data, uint32_t stride,
                 uint32_t count, FrontEndVertices* out, size_t at);
// The same with the given kernels (null: the scalar stages alone).
void RunFrontEndWith(const FrontEndKernels* kernels, const FrontEndSetup& setup, const uint8_t* data, uint32_t stride,
                     uint32_t count, FrontEndVertices* out, size_t at);

}  // namespace platform::d3d8::ref
