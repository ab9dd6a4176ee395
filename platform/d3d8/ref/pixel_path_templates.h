// The pieces the pixel paths are made of (pixel_paths.h): the shaders that need
// nothing of a texture, and the sink of the rasterizer loop that hands their
// colours to the draw's PixelWriter, as templates. The fixed-stage shaders are in
// fixed_stage_shader.h, their runs of pixels in texel_runs.h. Each family of paths
// is instantiated in a file of its own, so that they compile side by side.
#pragma once

#include <type_traits>

#include "platform/d3d8/ref/pixel_paths.h"
#include "platform/d3d8/ref/pixel_shading.h"
#include "platform/d3d8/ref/texel_runs.h"

namespace platform::d3d8::ref::pixel_paths_detail {

// The families, each in its own file. The texture paths return null for a
// texture format they do not fix.
TriangleDrawer ConstantColourPath();
TriangleDrawer GeneralPath();
TriangleDrawer TextureTimesFactorPath(D3DFORMAT texture);
TriangleDrawer TextureTimesDiffusePath(D3DFORMAT texture);
TriangleDrawer TextureAlonePath(D3DFORMAT texture);

// A shader's Triangle holds what it loads once per triangle; these need nothing.
struct NoTriangle {
    NoTriangle(const DrawSetup&, const PixelDraw&, const SetupTriangle&) {}
};

struct ConstantShader {
    using Triangle = NoTriangle;
    static bool Shade(const DrawSetup&, const PixelDraw& d, const Triangle&, const SetupTriangle&, const int64_t*,
                      Colour* c) {
        *c = d.constant;
        return true;
    }
};

struct PixelShader {
    using Triangle = NoTriangle;
    static bool Shade(const DrawSetup& s, const PixelDraw&, const Triangle&, const SetupTriangle& t,
                      const int64_t* centre, Colour* c) {
        return ShadePixel(s, t, centre, c);
    }
};

template <class Shader>
class Sink {
public:
    // The sink of a triangle drawn within one tile, whose top left pixel is (left, top).
    Sink(const DrawSetup& setup, const PixelDraw& draw, const SetupTriangle& t, RenderTarget* target, int32_t left,
         int32_t top)
        : s_(setup),
          d_(draw),
          tri_(setup, draw, t),
          tile_(target, left, top),
          put_(draw.writer->put),
          putRun_(draw.writer->putRun),
          shadesFirst_(setup.alphaTest && draw.shortcuts.shadeBeforeCoverage) {}

    // Pixels [x0, x1] of row y, each with the samples of `mask` (every sample the
    // draw keeps) covered, `centre` the edge values at the first one's centre.
    // (Fragment is called, not inlined here too: a second inlined copy of every
    // path would more than double the time these files take to compile.)
    void Run(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, const int64_t centre[3], uint32_t mask) {
        if constexpr (std::is_same_v<Shader, ConstantShader>) {
            // A colour that does not vary: the writer merges it into the run at once.
            PutRun(d_.constant, x0, x1, y, mask);
        } else {
            int64_t e[3] = {centre[0], centre[1], centre[2]};
            if constexpr (requires { &Shader::ShadeTexel; }) {
                if (tri_.linearPixels) {
                    TexelRuns<Shader, Sink>(*this, s_, tri_).Run(t, x0, x1, y, e, mask);
                    return;
                }
            }
            for (int32_t x = x0; x <= x1; ++x, e[0] += t.a[0] * 256, e[1] += t.a[1] * 256, e[2] += t.a[2] * 256)
                Fragment(t, x, y, e, mask);
        }
    }

    [[gnu::flatten]] void Fragment(const SetupTriangle& t, int32_t x, int32_t y, const int64_t centre[3],
                                   uint32_t mask) {
        Colour colour;
        if (!Shader::Shade(s_, d_, tri_, t, centre, &colour)) return;
        Put(colour, x, y, mask);
    }

    // Whether a pixel cut by an edge is better shaded before the samples it covers
    // are worked out (ShadeCut): with the alpha test on, a texel may fail it
    // whatever the coverage, and most of the probe's texels do; working out which
    // samples an edge leaves costs about as much as shading the pixel.
    bool ShadesFirst() const {
        if constexpr (std::is_same_v<Shader, ConstantShader>) {
            return false;
        } else {
            return shadesFirst_;
        }
    }
    // Fragment for pixel (x, y) cut by an edge, shaded first; `coverage()` gives the
    // samples it covers, which are worked out only for a colour that passes.
    template <typename Coverage>
    [[gnu::flatten]] void ShadeCut(const SetupTriangle& t, int32_t x, int32_t y, const int64_t centre[3],
                                   Coverage&& coverage) {
        Colour colour;
        if (!Shader::Shade(s_, d_, tri_, t, centre, &colour)) return;
        const uint32_t mask = coverage();
        if (mask != 0) Put(colour, x, y, mask);
    }

    // Pixels [x0, x1] of row y take colour (the fragments of one texel).
    void PutRun(Colour colour, int32_t x0, int32_t x1, int32_t y, uint32_t mask) {
        putRun_(s_.merge, tile_, colour, x0, x1, y, mask);
    }

private:
    // Merges a shaded colour into the samples of `mask` of pixel (x, y).
    void Put(Colour colour, int32_t x, int32_t y, uint32_t mask) { put_(s_.merge, tile_, colour, x, y, mask); }

    const DrawSetup& s_;
    const PixelDraw& d_;
    const typename Shader::Triangle tri_;
    const TileTarget tile_;
    decltype(PixelWriter::put) put_;
    decltype(PixelWriter::putRun) putRun_;
    const bool shadesFirst_;
};

template <class Shader>
void DrawTriangle(const DrawSetup& setup, const PixelDraw& draw, const SetupTriangle& t, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, RenderTarget* target) {
    Sink<Shader> sink(setup, draw, t, target, left, top);
    RasterizeInRect(draw.pattern, draw.box, draw.shortcuts, left, top, right, bottom, t, sink);
}

}  // namespace platform::d3d8::ref::pixel_paths_detail
