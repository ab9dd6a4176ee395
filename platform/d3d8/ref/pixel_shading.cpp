#include "platform/d3d8/ref/pixel_shading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/d3d8/ref/alpha_test.h"
#include "platform/d3d8/ref/interpolation.h"

namespace platform::d3d8::ref {
namespace {

// A colour attribute of one vertex, or `absent` when the vertices carry none.
Colour ColourAttr(const double* attr, uint32_t base, bool present, Colour absent) {
    if (!present) return absent;
    return Colour{RoundChannel(attr[base]), RoundChannel(attr[base + 1]), RoundChannel(attr[base + 2]),
                  RoundChannel(attr[base + 3])};
}

constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kNoSpecular{0, 0, 0, 0};

Colour InterpolatedColour(const SetupTriangle& t, const PixelWeights& pw, uint32_t base, bool present,
                          Colour absent) {
    if (!present) return absent;
    return Colour{RoundChannel(Interpolate(t, pw, base)), RoundChannel(Interpolate(t, pw, base + 1)),
                  RoundChannel(Interpolate(t, pw, base + 2)), RoundChannel(Interpolate(t, pw, base + 3))};
}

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
    return SampleTexture(view, sampler, filter, u, v);
}

}  // namespace

uint8_t RoundChannel(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(std::floor(v + 0.5));
}

bool ShadePixel(const DrawSetup& s, const SetupTriangle& t, const int64_t centre[3], Colour* colour) {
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
    std::array<Colour, kStageCount> texels;
    for (uint32_t i = 0; i < s.stageCount; ++i)
        if (s.readsTexture[i]) texels[i] = SampleStage(s, t, pw, centre, i);
    in.texture = texels.data();
    *colour = RunStages(s.stages.data(), s.stageCount, in);
    return !s.alphaTest || PassesAlphaTest(s.alphaFunc, colour->a, s.alphaRef);
}

}  // namespace platform::d3d8::ref
