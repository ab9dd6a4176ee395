#include "platform/d3d8/vk/shaders.h"

#include <shaderc/shaderc.h>

#include "platform/d3d8/gpu/program_generator.h"

namespace platform::d3d8::vk {
namespace {

gpu::ShaderDialect VulkanDialect() {
    gpu::ShaderDialect dialect;
    dialect.version = "#version 450";
    dialect.pushConstants = true;
    dialect.samplerBindings = true;
    dialect.samplerSet = 0;
    dialect.varyingLocations = true;
    dialect.depthZeroToOne = true;
    return dialect;
}

constexpr char kResolveVertex[] = R"(#version 450
void main() {
    vec2 corner = vec2(float((gl_VertexIndex & 1) * 4 - 1), float((gl_VertexIndex & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The average of the samples as the OpenGL device's resolve works it out: halves
// round up, 16-bit channels widen by bit replication before and round after.
// ResolveConstants, as the full-screen programs declare them.
constexpr char kResolveConstants[] = R"(layout(push_constant) uniform Constants {
    vec4 uTop;
    ivec4 uArea;
    ivec2 uPixel;
    int uCount;
    int uMode;
    int uSample;
};
)";

constexpr char kResolveFragment[] = R"(layout(set = 0, binding = 0) uniform sampler2DMS uSamples;
layout(location = 0) out vec4 oColour;
void main() {
    if (uMode == 1) {
        oColour = texelFetch(uSamples, uPixel, int(gl_FragCoord.x));
        return;
    }
    if (uMode == 2) {
        oColour = texelFetch(uSamples, ivec2(gl_FragCoord.xy), uSample);
        return;
    }
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec3 steps = ivec3(uTop.rgb);
    ivec3 bits = ivec3(5) + ivec3(greaterThan(steps, ivec3(31))) + 2 * ivec3(greaterThan(steps, ivec3(63)));
    ivec3 sum = ivec3(0);
    for (int i = 0; i < uCount; ++i) {
        ivec3 k = ivec3(floor(texelFetch(uSamples, p, i).rgb * uTop.rgb + 0.5));
        sum += (k << (8 - bits)) | (k >> (2 * bits - 8));
    }
    ivec3 average = (sum + uCount / 2) / uCount;
    ivec3 reduced = (average * steps * 2 + 255) / 510;
    oColour = vec4(vec3(reduced) / uTop.rgb, 1.0);
}
)";

// The pixels [uArea.xy, uArea.zw) of a single-sampled image into one sample: the
// full-screen triangle covers every sample, and the program's sample mask keeps one.
// The area is checked here as well as by the scissor: Mesa's software driver lets
// multisampled draws reach one pixel past the scissor's top and left.
constexpr char kPutSampleFragment[] = R"(layout(set = 0, binding = 0) uniform sampler2D uPixels;
layout(location = 0) out vec4 oColour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (any(lessThan(p, uArea.xy)) || any(greaterThanEqual(p, uArea.zw))) discard;
    oColour = texelFetch(uPixels, p, 0);
    gl_SampleMask[0] = 1 << uSample;
}
)";

}  // namespace

std::string VertexSource(const gpu::ProgramKey& key) { return gpu::VertexProgram(key, VulkanDialect()); }
std::string FragmentSource(const gpu::ProgramKey& key) { return gpu::FragmentProgram(key, VulkanDialect()); }
const char* ResolveVertexSource() { return kResolveVertex; }
std::string ResolveFragmentSource() { return std::string("#version 450\n") + kResolveConstants + kResolveFragment; }
std::string PutSampleFragmentSource() {
    return std::string("#version 450\n") + kResolveConstants + kPutSampleFragment;
}

Spirv Compile(const std::string& source, Stage stage) {
    Spirv spirv;
    // One compiler for the process, made on first use and kept, as the instance is:
    // glslang parses its tables of built-in names each time it starts, which took
    // most of the time of every compile, and compiles on one compiler may run on
    // several threads at once.
    static const shaderc_compiler_t compiler = shaderc_compiler_initialize();
    shaderc_compile_options_t options = shaderc_compile_options_initialize();
    if (!compiler || !options) {
        spirv.error = "the shader compiler could not start";
        if (options) shaderc_compile_options_release(options);
        return spirv;
    }
    shaderc_compile_options_set_target_env(options, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_1);
    shaderc_compile_options_set_optimization_level(options, shaderc_optimization_level_performance);
    const shaderc_shader_kind kind = stage == Stage::Vertex ? shaderc_vertex_shader : shaderc_fragment_shader;
    shaderc_compilation_result_t result = shaderc_compile_into_spv(
        compiler, source.data(), source.size(), kind, stage == Stage::Vertex ? "vertex" : "fragment", "main", options);
    if (result && shaderc_result_get_compilation_status(result) == shaderc_compilation_status_success) {
        const size_t bytes = shaderc_result_get_length(result);
        spirv.words.resize(bytes / 4);
        const char* data = shaderc_result_get_bytes(result);
        for (size_t i = 0; i < spirv.words.size(); ++i) {
            uint32_t word = 0;
            for (int b = 3; b >= 0; --b) word = (word << 8) | uint8_t(data[i * 4 + size_t(b)]);
            spirv.words[i] = word;
        }
    } else {
        spirv.error = result ? shaderc_result_get_error_message(result) : "the shader compiler failed";
    }
    if (result) shaderc_result_release(result);
    shaderc_compile_options_release(options);
    return spirv;
}

}  // namespace platform::d3d8::vk
