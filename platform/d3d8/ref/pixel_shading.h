// The per-pixel and per-sample stages of a draw, as one call each: shading a pixel
// at its centre (interpolation, texture sampling, the texture stages and the alpha
// test) and merging the pixel's colour into its covered samples. Both paths of the
// pipeline call these, so that they compute every pixel the same way.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/d3d8/ref/alpha_test.h"
#include "platform/d3d8/ref/interpolation.h"
#include "platform/d3d8/ref/pipeline.h"

namespace platform::d3d8::ref {

// An interpolated colour channel (0..255 as a double) rounded to 8 bits.
inline uint8_t RoundChannel(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(int(v + 0.5));  // the floor: the value is positive
}

// The draw's texture stages as they are. kMost is the most stages a draw run this
// way can have.
struct DrawStages {
    static constexpr uint32_t kMost = kStageCount;
    static Colour Run(const DrawSetup& s, const StageInputs& in) { return RunStages(s.stages.data(), s.stageCount, in); }
};
// The texture's format as it is.
struct ViewFormat {
    static D3DFORMAT Of(const TextureView& view) { return view.format; }
};

namespace shading_detail {

// A colour attribute of one vertex, or `absent` when the vertices carry none.
inline Colour ColourAttr(const double* attr, uint32_t base, bool present, Colour absent) {
    if (!present) return absent;
    return Colour{RoundChannel(attr[base]), RoundChannel(attr[base + 1]), RoundChannel(attr[base + 2]),
                  RoundChannel(attr[base + 3])};
}

inline constexpr Colour kWhite{255, 255, 255, 255};
inline constexpr Colour kNoSpecular{0, 0, 0, 0};

inline Colour InterpolatedColour(const SetupTriangle& t, const PixelWeights& pw, uint32_t base, bool present,
                                 Colour absent) {
    if (!present) return absent;
    return Colour{RoundChannel(Interpolate(t, pw, base)), RoundChannel(Interpolate(t, pw, base + 1)),
                  RoundChannel(Interpolate(t, pw, base + 2)), RoundChannel(Interpolate(t, pw, base + 3))};
}

template <class TexFormat>
Colour SampleStage(const DrawSetup& s, const SetupTriangle& t, const PixelWeights& pw, const int64_t centre[3],
                   uint32_t stage) {
    const TextureView& view = s.textures[stage];
    if (!view.bits) return Colour{255, 255, 255, 255};  // no texture bound
    const uint32_t set = s.texCoordSet[stage];
    double u = 0, v = 0;
    if (set < s.layout.texCoordSets) {
        u = Interpolate(t, pw, TexAttr(set));
        v = Interpolate(t, pw, TexAttr(set) + 1);
    }
    const SamplerState& sampler = s.samplers[stage];
    D3DTEXTUREFILTERTYPE filter = sampler.magFilter;
    if (sampler.minFilter != sampler.magFilter) {
        double rho = 0;
        if (set < s.layout.texCoordSets) {
            const Derivatives d = DerivativesAt(t, centre, TexAttr(set));
            const double rx = std::hypot(d.dudx * view.width, d.dvdx * view.height);
            const double ry = std::hypot(d.dudy * view.width, d.dvdy * view.height);
            rho = std::max(rx, ry);
        }
        filter = Magnifies(rho) ? sampler.magFilter : sampler.minFilter;
    }
    return SampleTextureAs(TexFormat::Of(view), view, sampler, filter, u, v);
}

}  // namespace shading_detail

// ShadePixel with the stages run by `Stages::Run(setup, inputs)` (at most
// `Stages::kMost` of them) and textures read
// in the format `TexFormat::Of(view)`: a caller that knows them passes constants.
template <class Stages, class TexFormat>
bool ShadePixelWith(const DrawSetup& s, const SetupTriangle& t, const int64_t centre[3], Colour* colour) {
    using namespace shading_detail;
    // Vertices without attributes have nothing to interpolate.
    const PixelWeights pw = s.clip.attributeCount > 0 ? WeightsAt(t, centre) : PixelWeights{};
    StageInputs in;
    in.factor = s.factor;
    if (s.flatShading) {
        const double* flat = s.clip.attributeCount > 0 ? t.flat->attr : nullptr;
        in.diffuse = ColourAttr(flat, kDiffuseAttr, s.layout.hasDiffuse, kWhite);
        in.specular = ColourAttr(flat, kSpecularAttr, s.layout.hasSpecular, kNoSpecular);
    } else {
        in.diffuse = InterpolatedColour(t, pw, kDiffuseAttr, s.layout.hasDiffuse, kWhite);
        in.specular = InterpolatedColour(t, pw, kSpecularAttr, s.layout.hasSpecular, kNoSpecular);
    }
    // With at most one stage known at compile time the texel can stay in registers.
    std::array<Colour, Stages::kMost> texels;
    for (uint32_t i = 0; i < std::min(s.stageCount, Stages::kMost); ++i)
        if (s.readsTexture[i]) texels[i] = SampleStage<TexFormat>(s, t, pw, centre, i);
    in.texture = texels.data();
    *colour = Stages::Run(s, in);
    return !s.alphaTest || PassesAlphaTest(s.alphaFunc, colour->a, s.alphaRef);
}

// The colour of `t` at the pixel whose edge values at the centre are `centre`;
// false when the alpha test discards the pixel.
bool ShadePixel(const DrawSetup& setup, const SetupTriangle& t, const int64_t centre[3], Colour* colour);

// The colour ShadePixel gives every pixel of a draw whose pixels do not vary: no
// vertex colours and no bound texture read. False when the colour varies; else
// `passes` says whether it passes the alpha test.
bool ConstantColour(const DrawSetup& setup, Colour* colour, bool* passes);

// Merges `colour` into the samples of pixel (x, y) whose bits are set in `mask`.
inline void MergeSamples(const MergeState& merge, Colour colour, Colour* samples, uint32_t count, uint32_t mask,
                         uint32_t x, uint32_t y) {
    for (uint32_t i = 0; i < count; ++i)
        if (mask & (1u << i)) samples[i] = MergeSample(merge, colour, samples[i], x, y);
}

}  // namespace platform::d3d8::ref
