// The fast path's shortcuts: every place where it takes a cheaper way than the
// general rasterizer (front end, binning to tiles, edge functions, one shader and
// one writer per draw, threads) because of something it knows of the draw, the
// frame or the target. Each gives the bytes the general way gives, and each has a
// switch here, so that the tests draw with any of them off and compare with the
// scalar path (tests/ref/differential_test.cpp runs every switch off in turn, and
// all of them off).
//
// The switches are a plain struct a device is given (SetShortcuts in inspect.h,
// for tests and tools); a device starts with every shortcut on. They are read once
// per draw, per triangle or per flush, never per pixel: the fast path costs the
// same with them as without.
//
// Each entry says when the shortcut is taken, what it saves and which tests guard
// it. "Guarded by" names the suites that fail when the shortcut is made wrong (each
// was broken on purpose to see which do; "probe" marks those of
// tessary_tests_probe, the rest are tessary_tests_ref's). "Saves" is what turning
// the shortcut off costs: the frame's time with it off over its time with every
// shortcut on, in the same run, for three of the probe's frames, each drawn again
// and moving (given as again/moving): the tiled window at grid 64 and 4 samples
// (tiled), the three squares at grid 64 without multisampling (squares) and the
// fullscreen frame at grid 32 and 16 samples (fullscreen), on one thread, from
//   tessary_bench --threads 1 --benchmark_repetitions=3 --benchmark_min_time=0.3
//     --benchmark_filter='^BM_Probe(Frame/Both/64/4|Frame/ThreeSquare/64/0|Fullscreen/32/16|FrameMoving/Both/64/4|FrameMoving/ThreeSquare/64/0|FullscreenMoving/32/16)/real_time$|^BM_Probe(Moving)?ShortcutOff/NAME/'
// one run per shortcut, the median of three such passes (bench/probe_frames.cpp).
// A ratio near 1 says the probe's frames do not need the shortcut, not that
// nothing does. With every shortcut off ("all"):
// Saves: tiled 35/11; squares 6.13/4.54; fullscreen 18/9.04.
#pragma once

#include <cstdint>

namespace platform::d3d8::ref {

struct Shortcuts {
    // ---- The front end (fast_path.cpp, segment_front_end.h, list_looks.h)

    // Vector kernels for the front end and the first look at a list (SSE2, AVX2 or
    // AVX-512, front_end_levels.h), which leave out a transform's products with its
    // zeros and its division where w is 1. When: the level passed its check on this
    // machine. Off: the scalar stages one vertex at a time.
    // Saves: tiled 1.08/5.94; squares 1.03/2.07; fullscreen 2.25/3.18.
    // Guarded by KernelCheck, FrontEndKernel, ListLooksKernel (every level against
    // the scalar code).
    bool vectorKernels = true;

    // Draws off the screen: a draw of named vertex bytes (draw_copies.h) of 64
    // primitives or more, with a transform that keeps w = 1, whose positions' box
    // puts every vertex past one edge of the screen draws nothing and is not queued
    // (off_screen.h). When: the probe's tiled mode draws a lattice of tiles that
    // reaches past the right and bottom edges, about a third of its tiles in the
    // window. The box of a run of vertices is worked out at its fourth draw in a row.
    // Saves, moving, on one thread (against the build before it, two rounds in turn):
    // 0.21 to 0.24 of the tiled window's frame at grid 64 and 4 samples, 0.31 at grid
    // 96, 0.16 at grid 32 and 16 samples, 0.04 to 0.07 of the fullscreen frame at grid
    // 32 and 16 samples. Guarded by OffScreenDraws.*.
    // Saves (measured as the others): tiled 0.98/1.23; squares 1.00/1.00;
    // fullscreen 0.97/0.99.
    bool offScreenDraws = true;

    // Box rejection: a triangle whose snapped bounding box holds no sample position
    // the draw keeps is dropped before setup (early_rejection.h). When: the
    // triangle needs no clipping.
    // Saves: tiled 1.02/2.04; squares 0.99/1.39; fullscreen 1.31/1.74.
    // Guarded by ListLooksKernel, FastPathDifferential; probe: FastPathFrames,
    // ProbePictures, ProbeViewportSizes.
    bool boxRejection = true;

    // Coverage rejection: a triangle whose box spans less than a pixel of the
    // sample lattice each way and that covers none of its box's samples is dropped
    // before it is binned (MayCoverSample, list_looks.h). When: every triangle that
    // reaches binning.
    // Saves: tiled 1.02/1.60; squares 1.03/1.24; fullscreen 1.73/1.91.
    // Guarded by ListLooksKernel, TransformClip, FastPathDifferential; probe:
    // FastPathFrames, ProbePictures.
    bool coverageRejection = true;

    // The first look at a chunk of a triangle list: the box and coverage rejections
    // of a whole chunk without branching, listing the few triangles that go on
    // (list_looks.h). When: a triangle list, with both rejections on. Off: each
    // triangle is assembled, classified and rejected one at a time, as a strip's
    // are.
    // Saves: tiled 1.00/1.50; squares 1.00/1.11; fullscreen 1.20/1.56.
    // Guarded by ListLooksKernel, ProbeGeometry, FillRule, FrameAgain; probe:
    // FastPathFrames, ProbePictures.
    bool listLooks = true;

    // One-pixel fragments: a triangle of a draw of one colour whose samples reach a
    // single pixel is binned as that pixel and the samples it covers, and the tile
    // merges it without setting it up (segment_front_end.h, RunTile). When: the draw
    // has one colour (constantColour) and the triangle reaches one pixel. It moves
    // the work of a moving frame from the tiles to the front end, and saves it when
    // the frame is drawn again.
    // Saves: tiled 1.14/1.03; squares 1.01/0.98; fullscreen 1.28/1.02.
    // Guarded by ProbeGeometry, ProbeGeometrySquare, FrameAgain; probe:
    // FastPathFrames, ProbePictures.
    bool onePixelFragments = true;

    // A frame drawn again: a batch whose draws read the same named vertex bytes with
    // the same front-end inputs as at the flush before keeps what it binned then
    // (fast_path.h, front_end_inputs.h). When: every draw of the batch reads a
    // resource's copy (draw_copies.h), none the caller's own memory.
    // Saves: tiled 3.40/1.00; squares 1.18/0.98; fullscreen 1.81/0.99.
    // Guarded by FrameAgain (its case of a new version whose copy lands where the
    // old one lay, told from it by the copy's serial alone), FastPathDifferential;
    // probe: FastPathFrames.
    bool keptBins = true;

    // Shared setups: a draw whose states differ from the draw before's in its
    // transforms alone takes that draw's setup and pixel path again, and a run of
    // such draws is queued with one copy of the setup (setup_cache.h, FastPath::
    // Draw). When: the states, the target and the textures' contents are the same
    // bit for bit. Off: every draw's setup is built from its states.
    // Saves: tiled 1.01/0.99; squares 1.02/1.00; fullscreen 1.11/1.07.
    // Guarded by SetupReuse, Blending, Texturing.
    bool sharedSetups = true;

    // Kept copies: a vertex buffer's or texture's copy, made once per version, is
    // kept from one flush to the next (draw_copies.h), so that an unchanging frame
    // copies nothing. When: the resource is not locked while it is drawn. Off:
    // every flush copies anew (and so no batch is kept either).
    // Saves: tiled 3.39/1.03; squares 1.39/1.08; fullscreen 1.95/1.02.
    // Guarded by FrameAgain, SetupReuse, FastPathDifferential; probe:
    // FastPathFrames, FrameText.
    bool keptCopies = true;

    // ---- The rasterizer (tile_rasterizer.h)

    // One-pixel triangles: a triangle whose samples reach one pixel has that pixel's
    // coverage worked out at once, without the rows' setup. The probe's tiny
    // triangles are of one colour and take onePixelFragments instead, so its frames
    // do not show what this saves.
    // Saves: tiled 1.00/1.01; squares 0.99/1.01; fullscreen 0.97/1.00.
    // Guarded by ProbeGeometry, PixelForm, RowNarrowing, SamplePositions,
    // FrameAgain; probe: FastPathFrames, ProbePictures.
    bool onePixelTriangles = true;

    // Runs of full pixels: along a row of a triangle that reaches more than four
    // pixels, the pixels with every sample in go to the pixel path as one run,
    // which shades and writes them together (a constant colour fills them a word
    // at a time; a magnified texel is shaded once).
    // Saves: tiled 1.66/1.16; squares 1.53/1.39; fullscreen 1.20/1.05.
    // Guarded by FillRule, PixelForm, RowNarrowing, Shading, Texturing and most
    // others.
    bool fullPixelRuns = true;

    // Shading before coverage: with the alpha test on, a pixel that an edge of such
    // a triangle cuts is shaded first, and its covered samples are worked out only
    // if its colour passes (Sink::ShadeCut).
    // Saves: tiled 1.06/1.06; squares 1.05/1.04; fullscreen 1.09/1.03.
    // Guarded by RepeatedTexture, SetupReuse, FastPathDifferential; probe:
    // FastPathFrames.
    bool shadeBeforeCoverage = true;

    // ---- The pixel paths (pixel_paths.h, fixed_stage_shader.h, texel_runs.h)

    // A constant colour: a draw without vertex colours that reads no bound texture
    // has its colour worked out once; a draw whose colour fails the alpha test is
    // dropped.
    // Saves: tiled 1.45/1.15; squares 1.82/1.58; fullscreen 1.50/1.21.
    // Guarded by FastPathDifferential.
    bool constantColour = true;

    // Fixed stages: a draw of one texture stage of the three kinds the system draws
    // with (the texture times the texture factor, times the vertex colour, or alone)
    // on an A4R4G4B4 or A8R8G8B8 texture is shaded by code with the stage and the
    // format fixed, from values loaded once per triangle. Off: the general pixel
    // stages, and none of the six shortcuts below.
    // Saves: tiled 4.39/1.99; squares 2.67/2.33; fullscreen 2.49/1.72.
    // Guarded by SetupReuse; probe: FastPathFrames.
    bool fixedStages = true;

    // Linear texels: with fixed stages, a point-sampled texture whose coordinates are
    // linear on the screen (equal 1/w at the three vertices) and a vertex colour that
    // does not vary find a pixel's texel without dividing, declining near a texel's
    // edge (linear_texel.h). The five shortcuts below stand on it.
    // Saves: tiled 2.45/1.47; squares 1.83/1.65; fullscreen 1.66/1.29.
    // Guarded by LinearTexel.
    bool linearTexels = true;

    // Texel edges: a centre that linearTexels declines, but whose candidate texels
    // (two by two at most) all hold one value, reads that value.
    // Saves: tiled 0.99/1.02; squares 0.98/0.97; fullscreen 0.99/1.00.
    // Guarded by TexelEdges; probe: FastPathFrames.
    bool texelEdges = true;

    // The last texel: a texel with the bits of the last one a triangle shaded takes
    // its colour again.
    // Saves: tiled 1.15/1.06; squares 1.08/1.03; fullscreen 1.14/1.05.
    // Guarded by RepeatedTexture; probe: FastPathFrames.
    bool lastTexel = true;

    // Magnified stretches: along a run whose texels move by less than half a texel a
    // pixel, the pixels that read one texel are found by two looks and shaded once
    // (LinearTexel::Stretch).
    // Saves: tiled 1.02/0.99; squares 1.11/1.05; fullscreen 1.03/1.01.
    // Guarded by LinearTexel; probe: FastPathFrames, ProbeOverlay.
    bool magnifiedStretches = true;

    // One-value lines: along a run whose texels move by half a texel or more a
    // pixel, a stretch whose texels all lie on rows or columns of the texture that
    // hold one value each, the same one, is shaded once (the lines are found once per
    // texture version, draw_copies.h).
    // Saves: tiled 1.46/1.11; squares 1.11/1.00; fullscreen 1.19/1.13.
    // Guarded by RepeatedTexture.
    bool oneValueLines = true;

    // Masked wrap: both axes wrapping over a power of two texels, a texel's address
    // is its coordinates' low bits.
    // Saves: tiled 1.04/1.02; squares 1.01/1.02; fullscreen 1.03/1.05.
    // Guarded by RepeatedTexture, TexelEdges; probe: FastPathFrames, ProbePictures,
    // FrameText.
    bool maskedWrap = true;

    // ---- Writing (pixel_writer.h, render_target.h)

    // Fixed merges: the merge states the system draws with (each target format
    // without dither; blending off, ONE/ONE, ZERO/INVSRCCOLOR, SRCALPHA/INVSRCALPHA)
    // merge with the state fixed at compile time. Off: MergeSample with the draw's
    // state.
    // Saves: tiled 1.18/1.09; squares 1.41/1.36; fullscreen 1.27/1.12.
    // Guarded by Blending, Shading, PixelForm, RepeatedTexture,
    // FastPathDifferential.
    bool fixedMerges = true;

    // Filled runs: a run of a colour whose merge ignores the target (no blending)
    // is written as one value into each pixel, a stretch of words at a time.
    // Saves: tiled 1.00/0.97; squares 1.06/1.02; fullscreen 0.97/0.97.
    // Guarded by RepeatedTexture, TransformClip, FastPathDifferential; probe:
    // FastPathFrames, ProbePictures, ProbeOverlay.
    bool filledRuns = true;

    // Two-colour pixels: a cleared tile of a multisampled target is kept by pixel,
    // each pixel as one or two colours and the samples of the second, until a
    // fragment needs more (render_target.h); such a pixel merges once per colour
    // and resolves without reading its samples.
    // Saves: tiled 1.74/1.16; squares 1.00/0.99; fullscreen 1.60/1.24.
    // Guarded by PixelForm, RenderTargetForms, FrameAgain, RepeatedTexture;
    // probe: FastPathFrames.
    bool twoColourPixels = true;

    // Uniform tiles: a tile a clear covers whole is kept as one colour, written
    // once, and resolved without reading its samples. Off: a clear writes every
    // sample.
    // Saves: tiled 1.71/1.22; squares 1.05/1.05; fullscreen 2.06/1.45.
    // Guarded by RenderTargetForms.
    bool uniformTiles = true;

    bool operator==(const Shortcuts&) const = default;
};

// Each switch by name, for the tests and the benchmarks.
struct ShortcutSwitch {
    const char* name;
    bool Shortcuts::*flag;
};

inline constexpr ShortcutSwitch kShortcutSwitches[] = {
    {"vectorKernels", &Shortcuts::vectorKernels},
    {"offScreenDraws", &Shortcuts::offScreenDraws},
    {"boxRejection", &Shortcuts::boxRejection},
    {"coverageRejection", &Shortcuts::coverageRejection},
    {"listLooks", &Shortcuts::listLooks},
    {"onePixelFragments", &Shortcuts::onePixelFragments},
    {"keptBins", &Shortcuts::keptBins},
    {"sharedSetups", &Shortcuts::sharedSetups},
    {"keptCopies", &Shortcuts::keptCopies},
    {"onePixelTriangles", &Shortcuts::onePixelTriangles},
    {"fullPixelRuns", &Shortcuts::fullPixelRuns},
    {"shadeBeforeCoverage", &Shortcuts::shadeBeforeCoverage},
    {"constantColour", &Shortcuts::constantColour},
    {"fixedStages", &Shortcuts::fixedStages},
    {"linearTexels", &Shortcuts::linearTexels},
    {"texelEdges", &Shortcuts::texelEdges},
    {"lastTexel", &Shortcuts::lastTexel},
    {"magnifiedStretches", &Shortcuts::magnifiedStretches},
    {"oneValueLines", &Shortcuts::oneValueLines},
    {"maskedWrap", &Shortcuts::maskedWrap},
    {"fixedMerges", &Shortcuts::fixedMerges},
    {"filledRuns", &Shortcuts::filledRuns},
    {"twoColourPixels", &Shortcuts::twoColourPixels},
    {"uniformTiles", &Shortcuts::uniformTiles},
};
// A field added to Shortcuts is given its name above.
static_assert(sizeof(Shortcuts) == sizeof(kShortcutSwitches) / sizeof(kShortcutSwitches[0]));

// Every shortcut off: the fast path with its general techniques alone.
inline Shortcuts NoShortcuts() {
    Shortcuts s;
    for (const ShortcutSwitch& k : kShortcutSwitches) s.*k.flag = false;
    return s;
}

// How the thresholds of the shortcuts were chosen. Where the reason is not plain,
// the constant was swept: read from the environment in a build made for the sweep
// alone (not kept), each value run in turn, two rounds, with
//   tessary_bench --threads 1 --benchmark_repetitions=3 --benchmark_min_time=0.2
//     --benchmark_filter='^BM_Probe(Frame/Both/64/4|Frame/Both/64/0|Frame/ThreeSquare/64/0|Fullscreen/32/16)/real_time$'
// (the frames drawn again, which leave out most of the front end and so show the
// pixels' work), and the medians of the rounds' medians compared; the note beside
// the constant gives the result. The front end's batching was swept the same way
// on four threads, three rounds, with the moving frames too, and the list chunk on
// one thread over the moving frames.

}  // namespace platform::d3d8::ref
