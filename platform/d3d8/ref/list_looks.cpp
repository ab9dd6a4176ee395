/*
 * Reduces a chunk of a triangle list to the indices of the triangles worth a closer look. A vector
 * kernel, when given, takes whole groups of triangles from the front and returns the index where
 * it stopped. The scalar loop carries on from there, appending to the same list with the same
 * tests, so the stopping point does not affect the result.
 */
#include "platform/d3d8/ref/list_looks.h"

#include <algorithm>

#include "platform/d3d8/ref/front_end_isa.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {

uint32_t ListLooks(FrontEndLevel level, const FrontEndVertices& vertices, uint32_t count, const TilePattern& pattern,
                   const SampleBoxTest& box, D3DCULL cull, uint32_t* look) {
    return ListLooksWith(KernelsOf(level), vertices, count, pattern, box, cull, look);
}

uint32_t ListLooksWith(const FrontEndKernels* kernels, const FrontEndVertices& vertices, uint32_t count,
                       const TilePattern& pattern, const SampleBoxTest& box, D3DCULL cull, uint32_t* look) {
    const Outcode* code = vertices.code.data();
    const int32_t* snapX = vertices.snapX.data();
    const int32_t* snapY = vertices.snapY.data();
    uint32_t looks = 0, t = 0;
    if (kernels != nullptr) {
        ListLookInput in{};
        in.code = code;
        in.snapX = snapX;
        in.snapY = snapY;
        in.count = count;
        // The kernel loads 4T entries to pick out 3T, so it needs the length of the shortest array
        // to stop before reading past it.
        in.room = std::min({vertices.code.size(), vertices.snapX.size(), vertices.snapY.size()});
        in.byColumn = box.tables().byColumn.data();
        in.byRow = box.tables().byRow.data();
        in.keep = box.keep();
        for (uint32_t s = 0; s < 16; ++s) {
            in.ox[s] = int32_t(pattern.ox[s] >> 4);
            in.oy[s] = int32_t(pattern.oy[s] >> 4);
        }
        // Among small boxes, 1 drops negative areas, 2 positive ones and 0 neither; flat triangles
        // go in each case.
        in.cull = cull == D3DCULL_CCW ? 1 : cull == D3DCULL_CW ? 2 : 0;
        t = kernels->listLooks(in, look, &looks);
    }
    for (uint32_t i = 3 * t; t < count; ++t, i += 3) {
        const Outcode c0 = code[i], c1 = code[i + 1], c2 = code[i + 2];
        const bool clip = ((c0 | c1 | c2) & (kClipPlaneBits | kNotFiniteBit)) != 0;
        const bool outside = (c0 & c1 & c2) != 0;
        // Triangles outside the screen come in long runs (whole parts of a mesh),
        // so this branch is well predicted.
        if (outside && !clip) continue;
        const int64_t sx[3] = {snapX[i], snapX[i + 1], snapX[i + 2]};
        const int64_t sy[3] = {snapY[i], snapY[i + 1], snapY[i + 2]};
        const int64_t xMin = std::min({sx[0], sx[1], sx[2]}), xMax = std::max({sx[0], sx[1], sx[2]});
        const int64_t yMin = std::min({sy[0], sy[1], sy[2]}), yMax = std::max({sy[0], sy[1], sy[2]});
        bool covers = box.MayCover(xMin, xMax, yMin, yMax);
        // A box under a pixel of the sample lattice each way (as MayCoverSample tells it).
        const bool small = (xMax >> 4) + ((-xMin) >> 4) < 15 && (yMax >> 4) + ((-yMin) >> 4) < 15;
        if (covers && !clip && small) {
            std::array<int, 3> o;
            int64_t area2;
            covers = OrderSnappedTriangle(sx, sy, cull, &o, &area2) &&
                     MayCoverSample(pattern, box, {sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]},
                                    xMin, xMax, yMin, yMax);
        }
        // A rejected triangle's entry is overwritten by the next one or left past the returned
        // length; looks never exceeds t, so the write stays inside count entries.
        look[looks] = t;
        looks += uint32_t(clip | covers);
    }
    return looks;
}

}  // namespace platform::d3d8::ref
