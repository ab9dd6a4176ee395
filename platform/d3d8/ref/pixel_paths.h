// The fast path's pixel code: one rasterizer and pixel loop per state combination,
// chosen once per draw, with no virtual call per fragment.
//
// A path pairs a shader with a merger. Shaders: the draw's colour worked out once
// (a draw without vertex colours that reads no bound texture; one whose colour
// fails the alpha test writes nothing and is dropped); ShadePixel with the one
// texture stage and the texture format fixed at compile time for the stages the
// system draws with (texture times texture factor, texture times diffuse, the
// texture alone, on A4R4G4B4 and A8R8G8B8 textures); or ShadePixel as it is.
// Mergers: MergeSample
// with the state fixed at compile time for the combinations the system draws with
// (each target format without dither; blending off, ONE/ONE, ZERO/INVSRCCOLOR and
// SRCALPHA/INVSRCALPHA, with ADD and every channel written), and MergeSample with
// the draw's state for the rest. Fixed state only removes choices: every path
// computes what the scalar stages compute.
#pragma once

#include <cstdint>

#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/tile_rasterizer.h"

namespace platform::d3d8::ref {

struct PixelDraw;

// Rasterizes `t` within [left, right) x [top, bottom) and shades and merges its fragments.
using TriangleDrawer = void (*)(const DrawSetup& setup, const PixelDraw& draw, const SetupTriangle& t, int32_t left,
                                int32_t top, int32_t right, int32_t bottom, RenderTarget* target);

// Shades and merges the fragment of pixel (x, y) with the samples `mask`, for a
// draw whose colour is the same for every fragment of every triangle.
using FragmentDrawer = void (*)(const DrawSetup& setup, const PixelDraw& draw, int32_t x, int32_t y, uint32_t mask,
                                RenderTarget* target);

struct PixelDraw {
    TilePattern pattern;
    SampleBoxTest box;
    Colour constant;  // the colour of every pixel, for the shader that knows it
    TriangleDrawer draw = nullptr;
    FragmentDrawer fragment = nullptr;  // for a draw of one constant colour; else null

    explicit PixelDraw(const DrawSetup& setup) : pattern(setup.raster), box(setup.raster) {}
};

// Chooses the draw's path; false when the draw cannot write any sample.
bool ChoosePixelPath(const DrawSetup& setup, PixelDraw* draw);

}  // namespace platform::d3d8::ref
