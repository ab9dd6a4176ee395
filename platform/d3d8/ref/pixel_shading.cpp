/*
 * Gives a pixel its colour in two ways that must agree: once for a whole draw whose inputs are the
 * same at every pixel, or pixel by pixel through the shared template with the draw's own stages
 * and texture format.
 */
#include "platform/d3d8/ref/pixel_shading.h"

namespace platform::d3d8::ref {

bool ConstantColour(const DrawSetup& s, Colour* colour, bool* passes) {
    if (s.layout.hasDiffuse || s.layout.hasSpecular) return false;
    // A stage whose texture has no bits still counts as constant, since sampling it gives white at
    // every pixel.
    for (uint32_t i = 0; i < s.stageCount; ++i)
        if (s.readsTexture[i] && s.textures[i].bits) return false;
    // ShadePixel's inputs, none of which depends on the pixel.
    using namespace shading_detail;
    StageInputs in;
    in.factor = s.factor;
    in.diffuse = kWhite;
    in.specular = kNoSpecular;
    std::array<Colour, kStageCount> texels;
    texels.fill(kWhite);  // what SampleStage gives without a texture
    in.texture = texels.data();
    *colour = RunStages(s.stages.data(), s.stageCount, in);
    *passes = !s.alphaTest || PassesAlphaTest(s.alphaFunc, colour->a, s.alphaRef);
    return true;
}

bool ShadePixel(const DrawSetup& s, const SetupTriangle& t, const int64_t centre[3], Colour* colour) {
    return ShadePixelWith<DrawStages, ViewFormat>(s, t, centre, colour);
}

}  // namespace platform::d3d8::ref
