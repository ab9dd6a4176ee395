// The values the fixed-function programs' uniforms take for one draw
// (gpu/program_generator.h names them), computed once for every GPU API. The struct
// is laid out as the push-constant block the programs declare (std430), so an API
// that pushes its uniforms sends it as it is; another sets each member on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/core/decoded_draw.h"

namespace platform::d3d8::gpu {

struct ProgramUniforms {
    float transform[16] = {};  // uTransform: world x view x projection, column-major
    float map[4] = {};         // uMap: the viewport's x scale and offset, y scale and offset
    float factor[4] = {};      // uFactor: the texture factor's red, green, blue, alpha (0..255)
    float scissor[4] = {};     // uScissor: the viewport rectangle's left, top, right, bottom
    float screen[2] = {};      // uScreen: 2 / the viewport's side
    int32_t alphaRef = 0;      // uAlphaRef
    int32_t unused = 0;
};
static_assert(offsetof(ProgramUniforms, map) == 64 && offsetof(ProgramUniforms, factor) == 80 &&
                  offsetof(ProgramUniforms, scissor) == 96 && offsetof(ProgramUniforms, screen) == 112 &&
                  offsetof(ProgramUniforms, alphaRef) == 120 && sizeof(ProgramUniforms) == 128,
              "the push-constant block the programs declare");

// The side of the square viewport a GPU device draws a target with: the smallest
// power of two that holds both of its sides, so that the mapping from device
// positions to framebuffer positions multiplies by powers of two only and a device
// position arrives exactly, whatever the target's size.
uint32_t ViewportSide(uint32_t width, uint32_t height);

// The uniforms of `draw` into a target of `width` x `height` pixels. uTransform and
// uMap are left zero for pre-transformed vertices, whose programs do not read them.
ProgramUniforms UniformsFor(const DecodedDraw& draw, uint32_t width, uint32_t height);

}  // namespace platform::d3d8::gpu
