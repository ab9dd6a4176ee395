// The fast path's writing of shaded colours into the target: MergeSample over the
// covered samples of a pixel or of a run of pixels, in each of the tile forms of
// render_target.h. The shaders and the rasterizer loop (pixel_path_templates.h) are
// built once per shader and reach the writing through a PixelWriter, chosen once
// per draw for its merge state; so a shader is not built again for every merge
// state, and the merge, the part that runs per sample, still has its state fixed at
// compile time for the combinations the system draws with (each target format
// without dither; blending off, ONE/ONE, ZERO/INVSRCCOLOR and SRCALPHA/INVSRCALPHA,
// with ADD and every channel written). Other states merge with the draw's state as
// it is. Fixed state only removes choices: every writer computes what MergeSample
// computes.
#pragma once

#include <cstdint>

#include "platform/d3d8/ref/output_merger.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/shortcuts.h"

namespace platform::d3d8::ref {

// The target of the fragments of one triangle within one tile: whether the tile is
// kept by pixel (TileForm::ByPixel; else it is whole), and the mask of every sample
// of a pixel.
struct TileTarget {
    RenderTarget* target;
    bool byPixel;
    uint32_t every;

    TileTarget(RenderTarget* t, int32_t x, int32_t y)
        : target(t),
          byPixel(t->FormAt(uint32_t(x), uint32_t(y)) == TileForm::ByPixel),
          every((1u << t->samples()) - 1) {}
};

struct PixelWriter {
    // Merges `colour` into the samples `mask` of pixel (x, y).
    void (*put)(const MergeState& merge, const TileTarget& tile, Colour colour, int32_t x, int32_t y, uint32_t mask);
    // The same for pixels [x0, x1] of row y, from left to right.
    void (*putRun)(const MergeState& merge, const TileTarget& tile, Colour colour, int32_t x0, int32_t x1, int32_t y,
                   uint32_t mask);
};

// The writer of a merge state, taking only the given shortcuts (fixedMerges,
// filledRuns).
const PixelWriter& ChoosePixelWriter(const MergeState& merge, const Shortcuts& shortcuts);

}  // namespace platform::d3d8::ref
