/*
 * Reduces a decoded draw to the values that choose its program, then packs them into a string.
 * KeyFor folds some differences that cannot matter to the program into one value, so that such
 * draws get equal keys. Bytes writes just the coordinate sets and stages in use, each list after
 * its count, so keys of different lengths stay distinct.
 */
#include "platform/d3d8/gpu/program_key.h"

namespace platform::d3d8::gpu {

ProgramKey KeyFor(const DecodedDraw& d) {
    ProgramKey key;
    const VertexLayout& layout = d.layout;
    key.preTransformed = layout.preTransformed;
    key.hasDiffuse = layout.hasDiffuse;
    key.hasSpecular = layout.hasSpecular;
    key.flat = d.flat;
    key.texCoordSets = uint8_t(layout.texCoordSets);
    for (uint32_t k = 0; k < layout.texCoordSets; ++k) key.texComponents[k] = layout.texComponents[k] == 1 ? 1 : 2;
    key.stageCount = uint8_t(d.stageCount);
    for (uint32_t i = 0; i < d.stageCount; ++i) {
        const DecodedStage& in = d.stages[i];
        StageKey& s = key.stages[i];
        s.colourOp = uint8_t(in.colourOp);
        s.colourArg1 = uint8_t(in.colourArg1);
        s.colourArg2 = uint8_t(in.colourArg2);
        s.alphaOp = uint8_t(in.alphaOp);
        s.alphaArg1 = uint8_t(in.alphaArg1);
        s.alphaArg2 = uint8_t(in.alphaArg2);
        s.toTemp = in.toTemp;
        s.readsTexture = in.readsTexture;
        s.textureBound = in.texture != nullptr;
        // A set the vertices lack becomes 8 (none): with one set in the layout, index 0 stays 0
        // and index 3 becomes 8.
        s.texCoordSet = uint8_t(in.texCoordSet < layout.texCoordSets ? in.texCoordSet : kTexCoordSets);
    }
    // A disabled test drops its comparison, so draws differing in that alone share a key.
    key.alphaFunc = d.alphaTest.enabled ? uint8_t(d.alphaTest.func) : uint8_t(D3DCMP_ALWAYS);
    const ChannelBits& bits = d.target.bits;
    key.targetBits = !d.target.Narrow() ? kTarget888 : bits.green == 6 ? kTarget565 : kTarget555;
    key.blended = d.blend.enabled;
    key.dither = d.target.Narrow() && d.target.dither && !key.blended;
    key.scissored = d.Scissored();
    return key;
}

// The result can hold zero bytes, so it must be handled by its length, not as a C string.
std::string ProgramKey::Bytes() const {
    std::string b;
    b.reserve(16 + 10 * stageCount);
    b += char(preTransformed | (hasDiffuse << 1) | (hasSpecular << 2) | (flat << 3));
    b += char(texCoordSets);
    for (uint32_t i = 0; i < texCoordSets; ++i) b += char(texComponents[i]);
    b += char(alphaFunc);
    // The target's precision reaches 2 and takes bits 0 and 1: a dithered 565 target, unscissored
    // and unblended, gives 1 | 4 = 5.
    b += char(targetBits | (dither << 2) | (scissored << 3) | (blended << 4));
    b += char(stageCount);
    for (uint32_t i = 0; i < stageCount; ++i) {
        const StageKey& s = stages[i];
        b += char(s.colourOp);
        b += char(s.alphaOp);
        b += char(s.colourArg1);
        b += char(s.colourArg2);
        b += char(s.alphaArg1);
        b += char(s.alphaArg2);
        b += char(s.toTemp | (s.readsTexture << 1) | (s.textureBound << 2));
        b += char(s.texCoordSet);
    }
    return b;
}

}  // namespace platform::d3d8::gpu
