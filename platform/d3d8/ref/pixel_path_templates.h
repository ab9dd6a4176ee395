// The pieces the pixel paths are made of (pixel_paths.h): shaders and the
// rasterizer loop that hands their colours to the draw's PixelWriter, as
// templates. Each family of paths is instantiated in a file of its own, so that
// they compile side by side.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/d3d8/ref/linear_texel.h"
#include "platform/d3d8/ref/pixel_paths.h"
#include "platform/d3d8/ref/pixel_shading.h"

namespace platform::d3d8::ref::pixel_paths_detail {

// The probe's texture pass: the texture's colour times the texture factor, its
// alpha.
inline constexpr StageSetup kTextureTimesFactor{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
                                                D3DTA_TEXTURE,   D3DTA_TFACTOR, D3DTA_CURRENT};
// The overlay's texture strip: the texture as it is.
inline constexpr StageSetup kTextureAlone{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
                                          D3DTA_TEXTURE,     D3DTA_TFACTOR, D3DTA_CURRENT};
// The font: the glyph's texels times the vertex colour.
inline constexpr StageSetup kTextureTimesDiffuse{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
                                                 D3DTA_TEXTURE,   D3DTA_DIFFUSE, D3DTA_CURRENT};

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

// One stage the system draws with, its texture in one format.
//
// When the draw reads its texture with point filtering through interpolated
// coordinates (the system's texture quads, strips and glyphs), the pixel is shaded
// here from values loaded once per triangle, by the same operations in the same
// order as ShadePixelWith; colours the stage does not read are not worked out.
// Otherwise ShadePixelWith shades it.
template <const StageSetup& Stage, D3DFORMAT Format>
struct OneStageShader {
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
                    LinearRun(t, x0, x1, y, e, mask);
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

private:
    // A run of a triangle whose texels the linear shortcut finds. Where a texel is
    // magnified over several pixels of the row, a stretch of pixels that read the
    // same texel has one colour and is shaded once. A pixel the shortcut declines
    // is shaded in full.
    void LinearRun(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, int64_t e[3], uint32_t mask) {
        const int64_t step[3] = {t.a[0] * 256, t.a[1] * 256, t.a[2] * 256};
        double du, dv;
        tri_.linear.Steps(step, &du, &dv);
        if (!(std::fabs(du) < 0.5 && std::fabs(dv) < 0.5)) {
            // Texels change every pixel or two: nothing to share, unless they all
            // lie on rows or columns of one value.
            ScatteredRun(t, x0, x1, y, e, step, mask);
            return;
        }
        if (!tri_.stretches) {
            for (int32_t x = x0; x <= x1; ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2])
                Fragment(t, x, y, e, mask);
            return;
        }
        for (int32_t x = x0; x <= x1;) {
            int64_t i, j;
            const int64_t n = tri_.linear.Stretch(e, step, du, dv, x1 - x, &i, &j);
            if (n < 0) {
                Fragment(t, x, y, e, mask);
            } else {
                Colour colour;
                if (Shader::ShadeTexel(s_, tri_, i, j, &colour)) PutRun(colour, x, x + int32_t(n), y, mask);
            }
            const int64_t done = n < 0 ? 1 : n + 1;
            x += int32_t(done);
            for (int k = 0; k < 3; ++k) e[k] += step[k] * done;
        }
    }

    // A run whose texels move by half a texel or more from pixel to pixel (a
    // texture seen from afar, or repeated many times over the pixels). Where every
    // texel a stretch of it may read holds one value, every pixel of the stretch
    // has the same colour: it is shaded once, and a colour that fails the alpha
    // test leaves the stretch at once. The probe's texture tiles read such texels
    // on most rows (only those through the white square vary), the overlay's
    // vertical strip along most of each row (every column of its texture holds one
    // value). Pixels whose centre lies outside the triangle (where samples of an
    // edge pixel are covered) are shaded in full.
    void ScatteredRun(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, int64_t e[3], const int64_t step[3],
                      uint32_t mask) {
        auto outside = [](const int64_t* at) { return (at[0] | at[1] | at[2]) < 0; };
        int32_t x = x0;
        for (; x <= x1 && outside(e); ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2])
            Fragment(t, x, y, e, mask);
        // The last pixel whose centre is inside; the centres between are inside too.
        int32_t last = x1;
        int64_t f[3] = {e[0] + step[0] * (x1 - x), e[1] + step[1] * (x1 - x), e[2] + step[2] * (x1 - x)};
        for (; last > x && outside(f); --last, f[0] -= step[0], f[1] -= step[1], f[2] -= step[2]) {
        }
        // Runs of a few pixels (text at its size) are not worth the look.
        if (last - x >= kShortestLook && s_.textures[0].oneValueRows != nullptr) {
            OneValueStretches(t, x, last, y, e, step, mask);
            const int64_t done = last + 1 - x;
            x = last + 1;
            for (int k = 0; k < 3; ++k) e[k] += step[k] * done;
        }
        for (; x <= x1; ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2]) Fragment(t, x, y, e, mask);
    }

    // Pixels [x0, x1] of row y, every centre inside the triangle, e at x0's. When
    // the texels they may read hold one value, they are one stretch; when those
    // texels lie on lines of one value each, but not the same one, each half is
    // looked at again; otherwise each pixel is shaded in full.
    void OneValueStretches(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, const int64_t e[3],
                           const int64_t step[3], uint32_t mask) {
        LinearTexel::Box box;
        if (x1 > x0 && tri_.linear.BoxOf(e, step, x1 - x0, &box)) {
            const BoxValue value = ValueOf(box);
            if (value == BoxValue::One) {
                Colour colour;
                if (Shader::ShadeTexel(s_, tri_, box.i0, box.j0, &colour)) PutRun(colour, x0, x1, y, mask);
                return;
            }
            if (value == BoxValue::Lines && x1 - x0 >= 3) {
                const int32_t middle = x0 + (x1 - x0) / 2;
                OneValueStretches(t, x0, middle, y, e, step, mask);
                const int64_t k = middle + 1 - x0;
                const int64_t at[3] = {e[0] + step[0] * k, e[1] + step[1] * k, e[2] + step[2] * k};
                OneValueStretches(t, middle + 1, x1, y, at, step, mask);
                return;
            }
        }
        int64_t at[3] = {e[0], e[1], e[2]};
        for (int32_t x = x0; x <= x1; ++x, at[0] += step[0], at[1] += step[1], at[2] += step[2])
            Fragment(t, x, y, at, mask);
    }

    static constexpr int32_t kShortestLook = 7;

    // What the texels of a box hold: one value (the border colour counting as one),
    // rows (or columns) of one value each but not all the same, or anything.
    enum class BoxValue { One, Lines, Any };
    // The lines of a box looked at, at most.
    static constexpr int64_t kMostLines = 64;

    BoxValue ValueOf(const LinearTexel::Box& box) const {
        const TextureView& tex = s_.textures[0];
        const SamplerState& sampler = s_.samplers[0];
        const int64_t rows = box.j1 - box.j0 + 1, columns = box.i1 - box.i0 + 1;
        // The box's columns (rows) after addressing, when none is the border's.
        auto within = [](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode) {
            return mode != D3DTADDRESS_BORDER || (a0 >= 0 && a1 < size);
        };
        // Every row (column) of the box a line of one value: One when they all hold
        // the same, Lines when not, Any when a line does not hold one value.
        auto lines = [&](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode, const uint8_t* flags,
                         bool byRow) {
            uint32_t first = 0;
            for (int64_t a = a0; a <= a1; ++a) {
                const int64_t line = sampler_detail::Address(a, size, mode);
                if (line < 0 || !flags[line]) return BoxValue::Any;
                const uint8_t* texel = byRow ? tex.bits + size_t(line) * tex.pitch : tex.bits + size_t(line) * tex.texelBytes;
                uint32_t raw = 0;
                std::memcpy(&raw, texel, tex.texelBytes);
                if (a == a0) first = raw;
                if (raw != first) return BoxValue::Lines;
            }
            return BoxValue::One;
        };
        // Every texel the border's, along an axis wholly outside.
        auto outside = [](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode) {
            return mode == D3DTADDRESS_BORDER && (a1 < 0 || a0 >= size);
        };
        if (outside(box.i0, box.i1, tex.width, sampler.addressU) || outside(box.j0, box.j1, tex.height, sampler.addressV))
            return BoxValue::One;
        BoxValue result = BoxValue::Any;
        if (rows <= kMostLines && within(box.i0, box.i1, tex.width, sampler.addressU)) {
            result = lines(box.j0, box.j1, tex.height, sampler.addressV, tex.oneValueRows, true);
            if (result == BoxValue::One) return result;
        }
        if (columns <= kMostLines && within(box.j0, box.j1, tex.height, sampler.addressV)) {
            const BoxValue byColumn = lines(box.i0, box.i1, tex.width, sampler.addressU, tex.oneValueColumns, false);
            if (byColumn != BoxValue::Any) result = byColumn;
        }
        return result;
    }

    // Pixels [x0, x1] of row y take colour (the fragments of one texel).
    void PutRun(Colour colour, int32_t x0, int32_t x1, int32_t y, uint32_t mask) {
        putRun_(s_.merge, tile_, colour, x0, x1, y, mask);
    }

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

// The paths of one of the stages above on the texture formats they fix; null for another format.
template <const StageSetup& Stage>
TriangleDrawer OneStagePath(D3DFORMAT texture) {
    switch (texture) {
    case D3DFMT_A4R4G4B4: return &DrawTriangle<OneStageShader<Stage, D3DFMT_A4R4G4B4>>;
    case D3DFMT_A8R8G8B8: return &DrawTriangle<OneStageShader<Stage, D3DFMT_A8R8G8B8>>;
    default: return nullptr;
    }
}

}  // namespace platform::d3d8::ref::pixel_paths_detail
