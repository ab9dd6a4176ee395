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

// The instruction sets the front end has a version for: the scalar stages one
// vertex at a time, and vector kernels for SSE2 (every x86-64 processor), AVX2 and
// AVX-512. BestFrontEndLevel() is the widest the processor offers.
enum class FrontEndLevel { Scalar, Sse2, Avx2, Avx512 };
bool ProcessorOffers(FrontEndLevel level);
FrontEndLevel BestFrontEndLevel();

// Processes the `count` vertices at `data` (`stride` bytes apart) into entries
// [at, at + count) of `out`, which must have room for them, with the kernel of
// `level` (which the processor must offer). Every level gives the same values.
void RunFrontEnd(FrontEndLevel level, const FrontEndSetup& setup, const uint8_t* data, uint32_t stride,
                 uint32_t count, FrontEndVertices* out, size_t at);

}  // namespace platform::d3d8::ref
