// The first look at a chunk of a triangle list, which most of a list's triangles do
// not pass: the triangles that need a closer look, found without branching on the
// box test (its outcome is random for the probe's tiny triangles). Those are the
// triangles that need clipping (or are to be dropped as not finite), and those
// inside every clip plane, not wholly past one edge of the screen, whose snapped
// bounding box may hold a sample (SampleBoxTest::MayCover).
#pragma once

#include <cstdint>

#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/front_end.h"

namespace platform::d3d8::ref {

// Lists in `look` (room for `count`), in order, the triangles t < count that need a
// closer look, of the chunk whose triangle t has its vertices at entries
// [3t, 3t + 3) of `vertices`; returns how many. `level`'s kernel (which the
// processor must offer) gives the same list as the scalar code.
uint32_t ListLooks(FrontEndLevel level, const FrontEndVertices& vertices, uint32_t count, const SampleBoxTest& box,
                   uint32_t* look);

}  // namespace platform::d3d8::ref
