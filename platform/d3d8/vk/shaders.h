// The device's programs as SPIR-V, compiled at run time with shaderc.
//
// The fixed-function programs are the shared generator's (gpu/program_generator.h)
// in Vulkan's dialect of GLSL: version 450, the plain uniforms in one push-constant
// block laid out as PushConstants below, each stage's sampler at binding i of set 0,
// varyings at explicit locations, and D3D's depth range 0 <= z <= w kept as Vulkan's
// own clip range.
//
// The resolve program averages the samples of a multisampled image as the OpenGL
// device's does; its other modes copy the samples of one pixel into a row and one
// sample of every pixel into a single-sampled image. The put-sample program copies a
// single-sampled image back into one sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/gpu/program_key.h"
#include "platform/d3d8/gpu/program_uniforms.h"

namespace platform::d3d8::vk {

// The plain uniforms of the fixed-function programs, pushed as they are.
using PushConstants = gpu::ProgramUniforms;

// The resolve program's push constants.
struct ResolveConstants {
    float top[4];       // the largest value of red, green and blue in the target's format
    int32_t area[4] = {};  // the put-sample program: the pixels [x0, y0) to [x1, y1) copied
    int32_t pixel[2];   // mode 1: the pixel whose samples are copied
    int32_t count = 0;  // samples per pixel
    int32_t mode = 0;   // 0: resolve; 1: copy the samples of `pixel`, sample i to column i; 2: copy `sample`
    int32_t sample = 0;  // mode 2 and the put-sample program: the sample copied
};

enum class Stage { Vertex, Fragment };

struct Spirv {
    std::vector<uint32_t> words;  // empty when the compiler refused the source
    std::string error;
};

// The program for `key` in the Vulkan dialect.
std::string VertexSource(const gpu::ProgramKey& key);
std::string FragmentSource(const gpu::ProgramKey& key);
// The resolve program's stages.
const char* ResolveVertexSource();
std::string ResolveFragmentSource();
std::string PutSampleFragmentSource();

// Compiles GLSL of the Vulkan dialect for `stage`.
Spirv Compile(const std::string& source, Stage stage);

}  // namespace platform::d3d8::vk
