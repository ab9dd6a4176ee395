#include "platform/d3d8/ref/texture_stages.h"

#include <algorithm>

namespace platform::d3d8::ref {
namespace {

struct Registers {
    Colour current;
    Colour temp;
};

Colour Select(DWORD arg, const StageInputs& in, const Registers& regs, uint32_t stage) {
    Colour c;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: c = in.diffuse; break;
    case D3DTA_CURRENT: c = regs.current; break;
    case D3DTA_TEXTURE: c = in.texture[stage]; break;
    case D3DTA_TFACTOR: c = in.factor; break;
    case D3DTA_SPECULAR: c = in.specular; break;
    default: c = regs.temp; break;
    }
    if (arg & D3DTA_COMPLEMENT) c = Colour{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), uint8_t(255 - c.a)};
    if (arg & D3DTA_ALPHAREPLICATE) c = Colour{c.a, c.a, c.a, c.a};
    return c;
}

uint8_t Saturate(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// One channel of operation `op` on a and b. ADDSIGNED subtracts a half of 255,
// which is 127.5: 2 * (a + b) - 255 is worked out before halving so it rounds once.
uint8_t Combine(D3DTEXTUREOP op, uint32_t a, uint32_t b, uint32_t current) {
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

}  // namespace

bool StageReadsTexture(const StageSetup& s) {
    auto reads = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    const bool colour = s.colourOp != D3DTOP_DISABLE &&
                        ((reads(s.colourArg1) && s.colourOp != D3DTOP_SELECTARG2) ||
                         (reads(s.colourArg2) && s.colourOp != D3DTOP_SELECTARG1));
    const bool alpha = s.alphaOp != D3DTOP_DISABLE &&
                       ((reads(s.alphaArg1) && s.alphaOp != D3DTOP_SELECTARG2) ||
                        (reads(s.alphaArg2) && s.alphaOp != D3DTOP_SELECTARG1));
    return colour || alpha;
}

Colour RunStages(const StageSetup* stages, uint32_t count, const StageInputs& in) {
    Registers regs{in.diffuse, Colour{0, 0, 0, 0}};
    for (uint32_t i = 0; i < count; ++i) {
        const StageSetup& s = stages[i];
        const Colour c1 = Select(s.colourArg1, in, regs, i);
        const Colour c2 = Select(s.colourArg2, in, regs, i);
        Colour out;
        out.r = Combine(s.colourOp, c1.r, c2.r, regs.current.r);
        out.g = Combine(s.colourOp, c1.g, c2.g, regs.current.g);
        out.b = Combine(s.colourOp, c1.b, c2.b, regs.current.b);
        if (s.alphaOp == D3DTOP_DISABLE) {
            out.a = regs.current.a;
        } else {
            const Colour a1 = Select(s.alphaArg1, in, regs, i);
            const Colour a2 = Select(s.alphaArg2, in, regs, i);
            out.a = Combine(s.alphaOp, a1.a, a2.a, regs.current.a);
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
