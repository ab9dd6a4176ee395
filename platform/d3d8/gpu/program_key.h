// What decides the fixed-function program of a draw on a GPU device, built from the
// draw the core decoded: the vertex format's parts, flat or smooth shading, the
// texture stages up to the first disabled one (operations, arguments with their
// modifiers, result register, coordinate set, whether a texture is bound), the alpha
// test's comparison, and how the colour is stored (the target's precision, dither,
// blending). Everything else (matrices, texture factor, alpha reference, blend
// factors, masks, samplers) is a uniform or pipeline state, so one program serves
// every value of those.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gpu {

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

// The channel precision of a back buffer, which the program rounds its colour to.
enum TargetBits : uint8_t { kTarget888 = 0, kTarget565 = 1, kTarget555 = 2 };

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
    uint8_t targetBits = kTarget888;
    bool dither = false;     // the program dithers into a 16-bit target
    bool blended = false;    // the driver blends, and stores the blend at the target's precision
    bool scissored = false;  // the viewport rectangle leaves part of the target out

    // The key as bytes, for a program cache.
    std::string Bytes() const;
};

// The key of a draw.
ProgramKey KeyFor(const DecodedDraw& draw);

}  // namespace platform::d3d8::gpu
