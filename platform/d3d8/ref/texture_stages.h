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

#include <algorithm>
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

struct StageInputs {
    Colour diffuse;
    Colour specular;
    Colour factor;
    const Colour* texture = nullptr;  // one texel per stage; only read for stages that read their texture
};

// a * b / 255, rounded to nearest.
inline uint8_t Mul8(uint32_t a, uint32_t b) { return uint8_t((a * b * 2 + 255) / 510); }

namespace stages_detail {

struct Registers {
    Colour current;
    Colour temp;
};

inline Colour Select(DWORD arg, const StageInputs& in, const Registers& regs, uint32_t stage) {
    Colour c;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: c = in.diffuse; break;
    case D3DTA_CURRENT: c = regs.current; break;
    case D3DTA_TEXTURE: c = in.texture[stage]; break;
    case D3DTA_TFACTOR: c = in.factor; break;
    case D3DTA_SPECULAR: c = in.specular; break;
    default: c = regs.temp; break;
    }
    if (arg & D3DTA_COMPLEMENT)
        c = Colour{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), uint8_t(255 - c.a)};
    if (arg & D3DTA_ALPHAREPLICATE) c = Colour{c.a, c.a, c.a, c.a};
    return c;
}

inline uint8_t Saturate(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// One channel of operation `op` on a and b. ADDSIGNED subtracts a half of 255,
// which is 127.5: 2 * (a + b) - 255 is worked out before halving so it rounds once.
inline uint8_t Combine(D3DTEXTUREOP op, uint32_t a, uint32_t b, uint32_t current) {
    switch (op) {
    case D3DTOP_SELECTARG1: return uint8_t(a);
    case D3DTOP_SELECTARG2: return uint8_t(b);
    case D3DTOP_MODULATE: return Mul8(a, b);
    case D3DTOP_MODULATE2X: return Saturate(int32_t((a * b * 4 + 255) / 510));
    case D3DTOP_MODULATE4X: return Saturate(int32_t((a * b * 8 + 255) / 510));
    case D3DTOP_ADD: return Saturate(int32_t(a + b));
    case D3DTOP_ADDSIGNED: {
        const int32_t twice = 2 * int32_t(a + b) - 255;  // 2 * (a + b - 127.5)
        return Saturate(twice >= 0 ? (twice + 1) / 2 : -((-twice) / 2));
    }
    case D3DTOP_ADDSIGNED2X: return Saturate(2 * int32_t(a + b) - 255);
    case D3DTOP_SUBTRACT: return Saturate(int32_t(a) - int32_t(b));
    case D3DTOP_ADDSMOOTH: return Saturate(int32_t(a + b) - Mul8(a, b));
    default: return uint8_t(current);
    }
}

}  // namespace stages_detail

// Runs stages 0..count-1 (the caller stops at the first stage whose colour
// operation is DISABLE) and returns the final colour. Inline, so that a caller
// whose stages are constants loses every choice among arguments and operations.
inline Colour RunStages(const StageSetup* stages, uint32_t count, const StageInputs& in) {
    stages_detail::Registers regs{in.diffuse, Colour{0, 0, 0, 0}};
    for (uint32_t i = 0; i < count; ++i) {
        const StageSetup& s = stages[i];
        const Colour c1 = stages_detail::Select(s.colourArg1, in, regs, i);
        const Colour c2 = stages_detail::Select(s.colourArg2, in, regs, i);
        Colour out;
        out.r = stages_detail::Combine(s.colourOp, c1.r, c2.r, regs.current.r);
        out.g = stages_detail::Combine(s.colourOp, c1.g, c2.g, regs.current.g);
        out.b = stages_detail::Combine(s.colourOp, c1.b, c2.b, regs.current.b);
        if (s.alphaOp == D3DTOP_DISABLE) {
            out.a = regs.current.a;
        } else {
            const Colour a1 = stages_detail::Select(s.alphaArg1, in, regs, i);
            const Colour a2 = stages_detail::Select(s.alphaArg2, in, regs, i);
            out.a = stages_detail::Combine(s.alphaOp, a1.a, a2.a, regs.current.a);
        }
        if ((s.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP) {
            regs.temp = out;
        } else {
            regs.current = out;
        }
    }
    return regs.current;
}


}  // namespace platform::d3d8::ref
