// GLSL 3.30 sources of the program for one ProgramKey.
//
// The vertex shader gives the driver positions it snaps itself: screen positions
// (x, y, z, rhw) go to GL window position (x + 0.5, y + 0.5) with w = 1, through a
// mapping exact in float (see renderer.cpp), and their attributes are interpolated
// perspective-correct by passing them scaled by rhw and dividing per fragment;
// transformed positions are multiplied by world x view x projection and the mapping
// to the window, and the driver clips and divides them. Colours arrive as normalised
// bytes.
//
// The fragment shader is the fixed-function texture cascade worked in the reference
// device's 8-bit integer arithmetic: inputs rounded to 0..255, products a * b / 255
// rounded to nearest, results saturated; then the alpha test as the comparison of the
// final alpha with the reference value. Texels come from the driver's sampler. An
// unblended colour is rounded (or dithered) into a 16-bit target as the reference
// device does; a blended one is left to the driver's blending.
//
// Uniforms: uTransform (mat4), uScreen (vec2: 2 / side of the square viewport), uMap
// (vec4), uFactor (vec4, 0..255), uAlphaRef (int), uScissor (vec4: the viewport
// rectangle's left, top, right and bottom in pixels), uTexture0..7 (sampler2D).
#pragma once

#include <string>

#include "platform/d3d8/gl/program_key.h"

namespace platform::d3d8::gl {

// Vertex attribute locations.
constexpr unsigned kPositionLocation = 0;
constexpr unsigned kDiffuseLocation = 1;
constexpr unsigned kSpecularLocation = 2;
constexpr unsigned kTexCoordLocation = 3;  // set k at 3 + k

std::string VertexShaderSource(const ProgramKey& key);
std::string FragmentShaderSource(const ProgramKey& key);

}  // namespace platform::d3d8::gl
