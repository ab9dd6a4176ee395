// The first look at a chunk of a triangle list, which most of a list's triangles do
// not pass: the triangles that need a closer look, found without branching on the
// outcomes of the tests (they are random for the probe's tiny triangles). Those are
// the triangles that need clipping (or are to be dropped as not finite), and those
// inside every clip plane, not wholly past one edge of the screen, whose snapped
// bounding box may hold a sample (SampleBoxTest::MayCover) and which, when the box
// spans less than a pixel of the sample lattice each way, are neither flat nor
// culled (OrderSnappedTriangle) and cover a sample (MayCoverSample). A triangle
// left out yields no fragment, so dropping it changes nothing.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/front_end.h"
#include "platform/d3d8/ref/tile_rasterizer.h"

namespace platform::d3d8::ref {

// Whether set-up triangle (x, y) (clockwise, with a box that may hold a sample)
// covers a sample the draw keeps, decided as the rasterizer decides it, for
// triangles whose box spans less than a pixel of the sample lattice each way: in
// such a box each candidate sample (SampleBoxTest::Candidates) has one position.
// A triangle that covers none yields no fragment, so dropping it changes nothing;
// most of the probe's tiny triangles whose box holds a sample are such, as the
// other half of their square covers it. Larger triangles are kept (true).
// The box is [xMin, xMax] x [yMin, yMax].
inline bool MayCoverSample(const TilePattern& p, const SampleBoxTest& box, const std::array<int64_t, 3>& x,
                           const std::array<int64_t, 3>& y, int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax) {
    // The box's span of the 1/16 pixel lattice, as Candidates works it out.
    const int64_t qx0 = -((-xMin) >> 4), qy0 = -((-yMin) >> 4);
    if ((xMax >> 4) - qx0 >= 15 || (yMax >> 4) - qy0 >= 15) return true;
    int64_t dx[3], dy[3], bias[3];
    for (int i = 0; i < 3; ++i) {
        // The edge opposite vertex i, from vertex j to vertex k, as MakeSetupTriangle
        // makes it: E_i(p) = dx * (py - y[j]) - dy * (px - x[j]).
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        dx[i] = x[k] - x[j];
        dy[i] = y[k] - y[j];
        bias[i] = (dy[i] == 0 && dx[i] > 0) || dy[i] < 0 ? 0 : -1;
    }
    for (uint32_t c = box.Candidates(xMin, xMax, yMin, yMax) & box.keep(); c != 0; c &= c - 1) {
        const uint32_t s = uint32_t(__builtin_ctz(c));
        // The one lattice point in the box at the sample's offset within a pixel.
        const int64_t px = 16 * (qx0 + (((p.ox[s] >> 4) - qx0) & 15));  // the offsets are whole 16ths
        const int64_t py = 16 * (qy0 + (((p.oy[s] >> 4) - qy0) & 15));
        bool in = true;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            in = in && dx[i] * (py - y[j]) - dy[i] * (px - x[j]) + bias[i] >= 0;
        }
        if (in) return true;
    }
    return false;
}

// Lists in `look` (room for `count`), in order, the triangles t < count that need a
// closer look, of the chunk whose triangle t has its vertices at entries
// [3t, 3t + 3) of `vertices`, for a draw with sample pattern `pattern`, early
// rejection `box` and culling `cull`; returns how many. `level`'s kernel (which the
// processor must offer) gives the same list as the scalar code.
uint32_t ListLooks(FrontEndLevel level, const FrontEndVertices& vertices, uint32_t count, const TilePattern& pattern,
                   const SampleBoxTest& box, D3DCULL cull, uint32_t* look);
// The same with the given kernels (null: the scalar code alone).
uint32_t ListLooksWith(const FrontEndKernels* kernels, const FrontEndVertices& vertices, uint32_t count,
                       const TilePattern& pattern, const SampleBoxTest& box, D3DCULL cull, uint32_t* look);

}  // namespace platform::d3d8::ref
