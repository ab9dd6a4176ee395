// The fixed-stage shaders (shortcuts.h: fixed stages and the shortcuts of a point-
// sampled texture): one texture stage of the kinds the system draws with, its
// texture in one format, shaded by code with both fixed at compile time, and the
// paths made of them (pixel_paths_texture_*.cpp).
#pragma once

#include <cmath>
#include <cstring>

#include "platform/d3d8/ref/linear_texel.h"
#include "platform/d3d8/ref/pixel_path_templates.h"
#include "platform/d3d8/ref/pixel_shading.h"

namespace platform::d3d8::ref::pixel_paths_detail {

// The texture's colour times the texture factor, its alpha (the probe's texture
// tiles).
inline constexpr StageSetup kTextureTimesFactor{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
                                                D3DTA_TEXTURE,   D3DTA_TFACTOR, D3DTA_CURRENT};
// The texture as it is (the overlay's texture strip).
inline constexpr StageSetup kTextureAlone{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
                                          D3DTA_TEXTURE,     D3DTA_TFACTOR, D3DTA_CURRENT};
// The texture times the vertex colour (the font's glyphs).
inline constexpr StageSetup kTextureTimesDiffuse{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
                                                 D3DTA_TEXTURE,   D3DTA_DIFFUSE, D3DTA_CURRENT};

// One stage the system draws with, its texture in one format.
//
// When the draw reads its texture with point filtering through interpolated
// coordinates (the system's texture quads, strips and glyphs), the pixel is shaded
// here from values loaded once per triangle, by the same operations in the same
// order as ShadePixelWith; colours the stage does not read are not worked out.
// Otherwise ShadePixelWith shades it.
template <const StageSetup& Stage, D3DFORMAT Format>
struct FixedStageShader {
    struct Stages {
        static constexpr uint32_t kMost = 1;
        static Colour Run(const DrawSetup&, const StageInputs& in) { return RunStages(&Stage, 1, in); }
    };
    struct TexFormat {
        static D3DFORMAT Of(const TextureView&) { return Format; }
    };
    // Whether the stage reads the vertex colour (a first stage's current colour is it).
    static constexpr bool ReadsDiffuse(DWORD arg) {
        return (arg & D3DTA_SELECTMASK) == D3DTA_DIFFUSE || (arg & D3DTA_SELECTMASK) == D3DTA_CURRENT;
    }
    static constexpr bool kReadsDiffuse = ReadsDiffuse(Stage.colourArg1) || ReadsDiffuse(Stage.colourArg2) ||
                                          ReadsDiffuse(Stage.alphaArg1) || ReadsDiffuse(Stage.alphaArg2);

    static bool PointSampled(const DrawSetup& s) {
        const SamplerState& sampler = s.samplers[0];
        return s.clip.attributeCount > 0 && !s.flatShading && s.texCoordSet[0] < s.layout.texCoordSets &&
               sampler.minFilter == sampler.magFilter &&
               (sampler.magFilter == D3DTEXF_POINT || sampler.magFilter == D3DTEXF_NONE);
    }

    struct Triangle {
        bool point;
        std::array<double, 3> q{};             // 1/w of each vertex
        std::array<const double*, 3> attr{};  // each vertex's attributes
        double area;
        uint32_t tex;  // the texture coordinates' first attribute
        // With linear coordinates and a vertex colour that does not vary, most
        // pixels take their texel from `linear` and their colour from `diffuse`.
        LinearTexel linear;
        bool linearPixels = false;
        Colour diffuse = shading_detail::kWhite;
        // The shortcuts of the draw that stand on `linearPixels`.
        bool texelEdges = false, lastTexel = false, stretches = false;
        // The last texel value ShadeTexel shaded and what it gave: text and the
        // texture quads read long stretches of one value. (A triangle is drawn by
        // one thread.)
        mutable uint32_t lastRaw = 0;
        mutable bool remembered = false, lastPasses = false;
        mutable Colour lastColour;
        // With both axes wrapping over a power of two texels, a texel's address
        // after addressing is its coordinates' low bits (as sampler_detail::Address
        // gives it): the masks, else 0.
        std::array<int64_t, 2> wrapMask{};

        Triangle(const DrawSetup& s, const PixelDraw& d, const SetupTriangle& t)
            : point(PointSampled(s)),
              area(double(t.area2)),
              tex(TexAttr(s.texCoordSet[0])),
              linear(Linear(s, t, point && d.shortcuts.linearTexels)) {
            if (!point) return;  // without attributes the vertices are not kept
            for (int i = 0; i < 3; ++i) {
                q[i] = t.v[i]->screen[3];
                attr[i] = t.v[i]->attr;
            }
            linearPixels = linear.usable() && (!kReadsDiffuse || !s.layout.hasDiffuse || SameColour());
            texelEdges = linearPixels && d.shortcuts.texelEdges;
            lastTexel = linearPixels && d.shortcuts.lastTexel;
            stretches = linearPixels && d.shortcuts.magnifiedStretches;
            const TextureView& texture = s.textures[0];
            auto powerOfTwo = [](uint32_t n) { return n != 0 && (n & (n - 1)) == 0; };
            if (linearPixels && d.shortcuts.maskedWrap && texture.bits != nullptr &&
                s.samplers[0].addressU == D3DTADDRESS_WRAP &&
                s.samplers[0].addressV == D3DTADDRESS_WRAP && powerOfTwo(texture.width) && powerOfTwo(texture.height))
                wrapMask = {int64_t(texture.width) - 1, int64_t(texture.height) - 1};
        }
        double Interpolate(const PixelWeights& w, uint32_t index) const {
            return platform::d3d8::ref::Interpolate(attr, w, index);
        }

    private:
        LinearTexel Linear(const DrawSetup& s, const SetupTriangle& t, bool point) const {
            if (!point) return LinearTexel();
            const std::array<const double*, 3> a{t.v[0]->attr, t.v[1]->attr, t.v[2]->attr};
            return LinearTexel({t.v[0]->screen[3], t.v[1]->screen[3], t.v[2]->screen[3]}, t.area2, t.c,
                               {a[0][tex], a[1][tex], a[2][tex]}, {a[0][tex + 1], a[1][tex + 1], a[2][tex + 1]},
                               s.textures[0].bits ? s.textures[0].width : 0, s.textures[0].height);
        }
        // True when the three vertices have one colour of whole channel values
        // (0 to 255), which is then every pixel's: the weights sum to 1 within a few
        // units of the last place, so the interpolated channel rounds to the same
        // whole value. The colour is kept in `diffuse`.
        bool SameColour() {
            uint8_t channel[4];
            for (uint32_t k = 0; k < 4; ++k) {
                const double c = attr[0][kDiffuseAttr + k];
                if (!(c == attr[1][kDiffuseAttr + k] && c == attr[2][kDiffuseAttr + k])) return false;
                if (!(c >= 0 && c <= 255) || c != std::floor(c)) return false;
                channel[k] = uint8_t(c);
            }
            diffuse = Colour{channel[0], channel[1], channel[2], channel[3]};
            return true;
        }
    };

    // The colour of a pixel of a triangle with `linearPixels` that reads texel
    // (i, j), and whether it passes the alpha test: the same for every such pixel.
    [[gnu::always_inline, gnu::flatten]] static bool ShadeTexel(const DrawSetup& s, const Triangle& tri, int64_t i,
                                                                int64_t j, Colour* c) {
        // As sampler_detail::Fetch, with the texel's bits compared with the last.
        const uint8_t* at = TexelAt(s, tri, i, j);
        if (at == nullptr) return ShadeTexelColour(s, tri, s.samplers[0].border, c);
        uint32_t raw = 0;
        std::memcpy(&raw, at, kTexelBytes);
        if (tri.remembered && raw == tri.lastRaw) {
            *c = tri.lastColour;
            return tri.lastPasses;
        }
        const bool passes = ShadeTexelColour(s, tri, DecodeTexel(Format, at), c);
        tri.lastRaw = raw;
        tri.lastColour = *c;
        tri.lastPasses = passes;
        tri.remembered = tri.lastTexel;
        return passes;
    }

    // The bytes of texel (i, j) after addressing; null for the border colour.
    static const uint8_t* TexelAt(const DrawSetup& s, const Triangle& tri, int64_t i, int64_t j) {
        return tri.wrapMask[0] != 0 ? s.textures[0].bits + size_t(j & tri.wrapMask[1]) * s.textures[0].pitch +
                                          size_t(i & tri.wrapMask[0]) * kTexelBytes
                                    : sampler_detail::TexelBytes(s.textures[0], s.samplers[0], i, j);
    }

    // Whether the texels of `box` (two columns and two rows at most) all hold the
    // same bits, or are all the border colour: the texel of a centre on a texel's
    // edge, where the cheap value cannot say which side, is one of them, and a
    // pixel reading any of them is shaded the same.
    static bool OneValueAround(const DrawSetup& s, const Triangle& tri, const LinearTexel::Box& box) {
        if (box.i1 - box.i0 > 1 || box.j1 - box.j0 > 1) return false;
        const uint8_t* first = TexelAt(s, tri, box.i0, box.j0);
        for (int64_t j = box.j0; j <= box.j1; ++j) {
            for (int64_t i = box.i0; i <= box.i1; ++i) {
                const uint8_t* at = TexelAt(s, tri, i, j);
                if ((at == nullptr) != (first == nullptr)) return false;
                if (at != nullptr && std::memcmp(at, first, kTexelBytes) != 0) return false;
            }
        }
        return true;
    }

    static constexpr uint32_t kTexelBytes = Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    static_assert(Format == D3DFMT_A8R8G8B8 || Format == D3DFMT_A4R4G4B4);

    // The stage and the alpha test on a texel.
    static bool ShadeTexelColour(const DrawSetup& s, const Triangle& tri, Colour texel, Colour* c) {
        StageInputs in;
        in.factor = s.factor;
        if constexpr (kReadsDiffuse) in.diffuse = tri.diffuse;
        in.texture = &texel;
        *c = RunStages(&Stage, 1, in);
        return !s.alphaTest || PassesAlphaTest(s.alphaFunc, c->a, s.alphaRef);
    }

    static bool Shade(const DrawSetup& s, const PixelDraw&, const Triangle& tri, const SetupTriangle& t,
                      const int64_t* centre, Colour* c) {
        if (!tri.point) return ShadePixelWith<Stages, TexFormat>(s, t, centre, c);
        using namespace shading_detail;
        int64_t i, j;
        if (tri.linearPixels) {
            if (tri.linear.At(centre, &i, &j)) return ShadeTexel(s, tri, i, j, c);
            // A centre on or next to a texel's edge (the probe's texture quads put
            // many there) reads one of the texels around it.
            static constexpr int64_t kNoStep[3] = {0, 0, 0};
            LinearTexel::Box box;
            if (tri.texelEdges && tri.linear.BoxOf(centre, kNoStep, 0, &box) && OneValueAround(s, tri, box))
                return ShadeTexel(s, tri, box.i0, box.j0, c);
        }
        const double e[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
        const PixelWeights w = WeightsOf(tri.q, tri.area, e);
        StageInputs in;
        in.factor = s.factor;
        if constexpr (kReadsDiffuse) {
            in.diffuse = s.layout.hasDiffuse ? Colour{RoundChannel(tri.Interpolate(w, kDiffuseAttr)),
                                                      RoundChannel(tri.Interpolate(w, kDiffuseAttr + 1)),
                                                      RoundChannel(tri.Interpolate(w, kDiffuseAttr + 2)),
                                                      RoundChannel(tri.Interpolate(w, kDiffuseAttr + 3))}
                                             : kWhite;
        }
        const double u = tri.Interpolate(w, tri.tex), v = tri.Interpolate(w, tri.tex + 1);
        const SamplerState& sampler = s.samplers[0];
        const Colour texel = SampleTextureAs(Format, s.textures[0], sampler, sampler.magFilter, u, v);
        in.texture = &texel;
        *c = RunStages(&Stage, 1, in);
        return !s.alphaTest || PassesAlphaTest(s.alphaFunc, c->a, s.alphaRef);
    }
};

// The paths of one of the stages above on the texture formats they fix; null for another format.
template <const StageSetup& Stage>
TriangleDrawer FixedStagePath(D3DFORMAT texture) {
    switch (texture) {
    case D3DFMT_A4R4G4B4: return &DrawTriangle<FixedStageShader<Stage, D3DFMT_A4R4G4B4>>;
    case D3DFMT_A8R8G8B8: return &DrawTriangle<FixedStageShader<Stage, D3DFMT_A8R8G8B8>>;
    default: return nullptr;
    }
}

}  // namespace platform::d3d8::ref::pixel_paths_detail
