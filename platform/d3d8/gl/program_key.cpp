/*
 * Packs a program key into a byte string that differs whenever a used field differs. Each count
 * goes in ahead of its entries, and entries past a count are left out, so leftovers there cannot
 * split equal keys.
 */
#include "platform/d3d8/gl/program_key.h"

namespace platform::d3d8::gl {

std::string ProgramKey::Bytes() const {
    std::string b;
    b.reserve(16 + 10 * stageCount);
    b += char(preTransformed | (hasDiffuse << 1) | (hasSpecular << 2) | (flat << 3));
    b += char(texCoordSets);
    for (uint32_t i = 0; i < texCoordSets; ++i) b += char(texComponents[i]);
    b += char(alphaFunc);
    // targetBits fills the low two bits: kTarget565 with dither gives 1 | 4 = 5.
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

}  // namespace platform::d3d8::gl
