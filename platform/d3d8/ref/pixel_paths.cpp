/*
 * Picks a draw's triangle function and its colour writer once, so that no choice is left per
 * fragment. It tries the narrowest path first: one constant colour, then a single known texture
 * stage, then the general path.
 */
#include "platform/d3d8/ref/pixel_paths.h"

#include "platform/d3d8/ref/fixed_stage_shader.h"

namespace platform::d3d8::ref {
namespace {

// A difference in any of these fields, even an argument the operation ignores, only sends the draw
// to the general path, which gives the same colours.
bool Same(const StageSetup& a, const StageSetup& b) {
    return a.colourOp == b.colourOp && a.colourArg1 == b.colourArg1 && a.colourArg2 == b.colourArg2 &&
           a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 &&
           a.resultArg == b.resultArg;
}

}  // namespace

bool ChoosePixelPath(const DrawSetup& setup, const Shortcuts& shortcuts, PixelDraw* draw) {
    using namespace pixel_paths_detail;
    draw->shortcuts = shortcuts;
    draw->writer = &ChoosePixelWriter(setup.merge, shortcuts);
    bool passes = true;
    if (shortcuts.constantColour && ConstantColour(setup, &draw->constant, &passes)) {
        // The drawer has not been chosen at this point, so the caller must skip the draw.
        if (!passes) return false;
        draw->draw = ConstantColourPath();
        draw->oneColour = true;
        return true;
    }
    // One stage reading a bound texture in point sampling, as the system draws.
    draw->draw = nullptr;
    draw->oneColour = false;
    if (shortcuts.fixedStages && setup.stageCount == 1 && setup.readsTexture[0] && setup.textures[0].bits) {
        const D3DFORMAT format = setup.textures[0].format;
        if (Same(setup.stages[0], kTextureTimesFactor)) draw->draw = TextureTimesFactorPath(format);
        if (Same(setup.stages[0], kTextureTimesDiffuse)) draw->draw = TextureTimesDiffusePath(format);
        if (Same(setup.stages[0], kTextureAlone)) draw->draw = TextureAlonePath(format);
    }
    // Still null when no stage matched or the format has no fixed path, as with an R5G6B5 texture.
    if (draw->draw == nullptr) draw->draw = GeneralPath();
    return true;
}

}  // namespace platform::d3d8::ref
