#include "platform/d3d8/ref/list_looks.h"

#include <algorithm>

#include "platform/d3d8/ref/front_end_isa.h"

namespace platform::d3d8::ref {

uint32_t ListLooks(FrontEndLevel level, const FrontEndVertices& vertices, uint32_t count, const SampleBoxTest& box,
                   uint32_t* look) {
    const Outcode* code = vertices.code.data();
    const int32_t* snapX = vertices.snapX.data();
    const int32_t* snapY = vertices.snapY.data();
    uint32_t looks = 0, t = 0;
    if (level != FrontEndLevel::Scalar) {
        const ListLookInput in{code,
                               snapX,
                               snapY,
                               count,
                               std::min({vertices.code.size(), vertices.snapX.size(), vertices.snapY.size()}),
                               box.tables().byColumn.data(),
                               box.tables().byRow.data(),
                               box.keep()};
        switch (level) {
        case FrontEndLevel::Avx512: t = ListLooksAvx512(in, look, &looks); break;
        case FrontEndLevel::Avx2: t = ListLooksAvx2(in, look, &looks); break;
        default: t = ListLooksSse2(in, look, &looks); break;
        }
    }
    for (uint32_t i = 3 * t; t < count; ++t, i += 3) {
        const Outcode c0 = code[i], c1 = code[i + 1], c2 = code[i + 2];
        const bool clip = ((c0 | c1 | c2) & (kClipPlaneBits | kNotFiniteBit)) != 0;
        const bool outside = (c0 & c1 & c2) != 0;
        // Triangles outside the screen come in long runs (whole parts of a mesh),
        // so this branch is well predicted.
        if (outside && !clip) continue;
        const int32_t x0 = snapX[i], x1 = snapX[i + 1], x2 = snapX[i + 2];
        const int32_t y0 = snapY[i], y1 = snapY[i + 1], y2 = snapY[i + 2];
        const bool covers = box.MayCover(std::min({x0, x1, x2}), std::max({x0, x1, x2}), std::min({y0, y1, y2}),
                                         std::max({y0, y1, y2}));
        look[looks] = t;
        looks += uint32_t(clip | covers);
    }
    return looks;
}

}  // namespace platform::d3d8::ref
