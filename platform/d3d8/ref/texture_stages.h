// The texture stages: the fixed-function colour and alpha combiners of up to eight
// stages, in 8-bit arithmetic.
//
// Arguments: DIFFUSE (the interpolated vertex colour, opaque white for vertices
// without one), CURRENT (the previous stage's result; DIFFUSE at stage 0), TEXTURE
// (the stage's sampled texel; opaque white when no texture is bound), TFACTOR
// (D3DRS_TEXTUREFACTOR), SPECULAR and TEMP, each optionally with COMPLEMENT (1 - x)
// and ALPHAREPLICATE (alpha in all channels). Operations: DISABLE (ends the cascade
// at this stage for colour; for alpha, passes the current alpha on), SELECTARG1,
// SELECTARG2, MODULATE, MODULATE2X, MODULATE4X, ADD, ADDSIGNED, ADDSIGNED2X, SUBTRACT
// and ADDSMOOTH. Products a * b / 255 round to nearest; results saturate to 0..255.
// D3DTSS_RESULTARG chooses CURRENT or TEMP as the destination.
//
// Not done here: bump mapping, the three-argument operations, specular addition and fog.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

struct StageSetup {
    D3DTEXTUREOP colourOp = D3DTOP_DISABLE;
    DWORD colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_CURRENT;
    D3DTEXTUREOP alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    DWORD resultArg = D3DTA_CURRENT;
};

// True when the stage reads its texture through any of its arguments.
bool StageReadsTexture(const StageSetup& stage);

struct StageInputs {
    Colour diffuse;
    Colour specular;
    Colour factor;
    const Colour* texture = nullptr;  // one texel per stage; only read for stages that read their texture
};

// Runs stages 0..count-1 (the caller stops at the first stage whose colour
// operation is DISABLE) and returns the final colour.
Colour RunStages(const StageSetup* stages, uint32_t count, const StageInputs& in);

// a * b / 255, rounded to nearest.
inline uint8_t Mul8(uint32_t a, uint32_t b) { return uint8_t((a * b * 2 + 255) / 510); }

}  // namespace platform::d3d8::ref
