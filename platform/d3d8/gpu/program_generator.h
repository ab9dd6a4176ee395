// The fixed-function programs of a GPU device, generated in GLSL from a ProgramKey.
// Every GPU API the system has uses these sources, adding only its dialect: the
// version line, how uniforms and samplers are bound, whether varyings carry
// locations, and the clip-space depth range.
//
// The vertex program gives the driver positions it snaps itself. Screen positions
// (x, y, z, rhw) go to window position (x + 0.5, y + 0.5) with w = 1, through a
// mapping exact in float: the viewport is a square of a power-of-two side at the
// origin and uScreen is 2 / side, so (x + 0.5) * uScreen - 1 and the driver's
// (ndc + 1) * side / 2 multiply by powers of two and add values whose sum is
// representable (every position on the 1/256 grid of a target up to 32768 pixels,
// on the 1/65536 grid of one up to 128). Their smooth attributes are passed scaled
// by rhw, with rhw beside them, interpolated linearly on the screen (smooth varyings
// with w = 1) and divided per fragment: the perspective-correct value, with the position left alone; where the
// interpolated rhw is not positive (a centre outside the triangle, beyond the horizon
// of its plane) the screen-linear value, as the reference device takes. A vertex
// that is not finite or whose rhw is not positive takes its triangles with it (a
// clip distance leaves nothing of them), as on the reference device. Transformed
// positions are multiplied by world x view x projection and the viewport's mapping,
// and the driver clips them to 0 <= z <= w and divides them itself.
//
// The fragment program is the fixed-function texture cascade in the reference
// device's 8-bit integer arithmetic: inputs rounded to 0..255, products a * b / 255
// rounded to nearest, results saturated; then the alpha test, comparing the final
// alpha with the reference value. Texels come from the driver's sampler. An
// unblended colour is rounded, or dithered with core/pixel_formats.h's thresholds,
// into a 16-bit target as the reference device stores it; a blended one goes to the
// driver as computed, which blends and stores it at the target's precision. Alpha
// is always the draw's own.
//
// Inputs: position at kPositionLocation, diffuse and specular as normalised BGRA
// bytes, texture set k at kTexCoordLocation + k. Uniforms (UniformLayout): uTransform
// (mat4, column vectors), uMap (vec4: the viewport's x scale and offset, y scale and
// offset), uFactor (vec4, 0..255), uScissor (vec4: the viewport rectangle's left,
// top, right and bottom in pixels), uScreen (vec2), uAlphaRef (int). Samplers
// uTexture0..7 at binding i for stage i.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d8/gpu/program_key.h"

namespace platform::d3d8::gpu {

constexpr unsigned kPositionLocation = 0;
constexpr unsigned kDiffuseLocation = 1;
constexpr unsigned kSpecularLocation = 2;
constexpr unsigned kTexCoordLocation = 3;  // set k at 3 + k

// What one GPU API's GLSL says its own way.
struct ShaderDialect {
    std::string version;  // the first line, e.g. "#version 330 core"
    // The uniforms as one push-constant block (std430: uTransform at byte 0, uMap 64,
    // uFactor 80, uScissor 96, uScreen 112, uAlphaRef 120; 124 bytes) rather than
    // as uniforms of their own.
    bool pushConstants = false;
    // Samplers declared with "layout(set = samplerSet, binding = stage)".
    bool samplerBindings = false;
    uint32_t samplerSet = 0;
    // Varyings between the stages carry explicit locations.
    bool varyingLocations = false;
    // Clip-space depth runs 0..w (else -w..w).
    bool depthZeroToOne = false;
};

// True when a stage samples with coordinate set `set`: the vertex program reads only
// those sets (an API that names every vertex input it feeds asks this).
bool SamplesWithSet(const ProgramKey& key, uint32_t set);

std::string VertexProgram(const ProgramKey& key, const ShaderDialect& dialect);
std::string FragmentProgram(const ProgramKey& key, const ShaderDialect& dialect);

}  // namespace platform::d3d8::gpu
