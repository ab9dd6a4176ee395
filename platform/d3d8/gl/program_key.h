// What decides the GLSL program of a draw: the vertex format's parts, flat or smooth
// shading, the texture stages up to the first disabled one (operations, arguments with
// their modifiers, result register, coordinate set, whether a texture is bound) and
// the alpha test's comparison. Everything else (matrices, texture factor, alpha
// reference, blending, masks, samplers) is a uniform or GL state, so one program
// serves every value of those.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gl {

constexpr uint32_t kStages = 8;
constexpr uint32_t kTexCoordSets = 8;

struct StageKey {
    uint8_t colourOp = 0, alphaOp = 0;
    uint8_t colourArg1 = 0, colourArg2 = 0, alphaArg1 = 0, alphaArg2 = 0;  // selector | modifiers
    bool toTemp = false;      // D3DTSS_RESULTARG is TEMP
    bool readsTexture = false;
    bool textureBound = false;
    uint8_t texCoordSet = 0;  // kTexCoordSets: none (the coordinates are 0, 0)
};

struct ProgramKey {
    bool preTransformed = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    bool flat = false;
    uint8_t texCoordSets = 0;
    std::array<uint8_t, kTexCoordSets> texComponents{};  // 1 or 2 read per set
    uint8_t stageCount = 0;
    std::array<StageKey, kStages> stages{};
    uint8_t alphaFunc = D3DCMP_ALWAYS;  // ALWAYS also when the test is off
    uint8_t targetBits = 0;  // TargetBits of the back buffer's format
    bool dither = false;     // ordered dither into a 16-bit target
    bool blended = false;    // D3DRS_ALPHABLENDENABLE: the driver blends and rounds into the target
    bool scissored = false;  // the viewport rectangle leaves part of the target out

    // The key as bytes, for the program cache.
    std::string Bytes() const;
};

// The channel precision of a back buffer, which the program rounds its colour to.
enum TargetBits : uint8_t { kTarget888 = 0, kTarget565 = 1, kTarget555 = 2 };

// True when a stage argument reads the stage's texture.
inline bool ReadsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

}  // namespace platform::d3d8::gl
