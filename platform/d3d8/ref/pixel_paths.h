// The fast path's pixel code: one rasterizer and pixel loop per shader, chosen once
// per draw, with no virtual call per fragment; the shaded colours are written
// through the draw's PixelWriter (pixel_writer.h), chosen once per draw for its
// merge state.
//
// Shaders: the draw's colour worked out once (a draw without vertex colours that
// reads no bound texture; one whose colour fails the alpha test writes nothing and
// is dropped); ShadePixel with the one texture stage and the texture format fixed
// at compile time for the stages the system draws with (texture times texture
// factor, texture times diffuse, the texture alone, on A4R4G4B4 and A8R8G8B8
// textures); or ShadePixel as it is. Fixed state only removes choices: every path
// computes what the scalar stages compute.
#pragma once

#include <cstdint>

#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/pixel_writer.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "platform/d3d8/ref/tile_rasterizer.h"

namespace platform::d3d8::ref {

struct PixelDraw;

// Rasterizes `t` within [left, right) x [top, bottom) and shades and merges its fragments.
using TriangleDrawer = void (*)(const DrawSetup& setup, const PixelDraw& draw, const SetupTriangle& t, int32_t left,
                                int32_t top, int32_t right, int32_t bottom, RenderTarget* target);

struct PixelDraw {
    TilePattern pattern;
    SampleBoxTest box;
    Colour constant;  // the colour of every pixel, for the shader that knows it
    TriangleDrawer draw = nullptr;
    const PixelWriter* writer = nullptr;
    bool oneColour = false;  // every fragment of every triangle has the colour `constant`
    Shortcuts shortcuts;     // those the draw may take

    explicit PixelDraw(const DrawSetup& setup) : pattern(setup.raster), box(setup.raster) {}

    // Merges the fragment of pixel (x, y) with the samples `mask`, for a draw of one
    // colour.
    void PutFragment(const MergeState& merge, int32_t x, int32_t y, uint32_t mask, RenderTarget* target) const {
        writer->put(merge, TileTarget(target, x, y), constant, x, y, mask);
    }
};

// Chooses the draw's path, taking only the given shortcuts; false when the draw
// cannot write any sample.
bool ChoosePixelPath(const DrawSetup& setup, const Shortcuts& shortcuts, PixelDraw* draw);

}  // namespace platform::d3d8::ref
