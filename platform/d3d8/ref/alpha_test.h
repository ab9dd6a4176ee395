// The alpha test, once per pixel: the pixel's final alpha (0..255) is compared with
// the low eight bits of D3DRS_ALPHAREF by D3DRS_ALPHAFUNC; a pixel that fails writes
// no sample. Depth and stencil tests are not done (the device has no depth buffer).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::ref {

inline bool PassesAlphaTest(D3DCMPFUNC func, uint32_t alpha, uint32_t reference) {
    reference &= 0xff;
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return alpha < reference;
    case D3DCMP_EQUAL: return alpha == reference;
    case D3DCMP_LESSEQUAL: return alpha <= reference;
    case D3DCMP_GREATER: return alpha > reference;
    case D3DCMP_NOTEQUAL: return alpha != reference;
    case D3DCMP_GREATEREQUAL: return alpha >= reference;
    default: return true;
    }
}

}  // namespace platform::d3d8::ref
