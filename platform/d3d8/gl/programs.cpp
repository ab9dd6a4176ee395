/*
 * Turns a program key into a linked GLSL program and keeps it under the key's bytes. A miss
 * generates and compiles both shaders, links them, looks up the uniforms and fixes the sampler
 * units; a hit is a map lookup. The context must be current throughout, including on destruction.
 */
#include "platform/d3d8/gl/programs.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d8/gl/link.h"
#include "platform/d3d8/gpu/program_generator.h"

namespace platform::d3d8::gl {
namespace {

GLuint Compile(GLenum type, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so the log reads as an empty string even when the driver
        // reports length 0.
        std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data() +
                 "\n" + source;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// OpenGL 3.3's GLSL: plain uniforms, samplers set by glUniform1i, varyings matched
// by name, clip-space depth -w..w.
gpu::ShaderDialect OpenGlDialect() { return gpu::ShaderDialect{"#version 330 core", false, false, 0, false, false}; }

}  // namespace

ProgramCache::~ProgramCache() {
    for (auto& [key, program] : programs_) glDeleteProgram(program.name);
}

// The pointer stays valid as the cache grows, since std::map does not move its nodes. Failures are
// not stored, so the same key is compiled again on the next call.
const Program* ProgramCache::Get(const gpu::ProgramKey& key, std::string* error) {
    const std::string bytes = key.Bytes();
    if (auto found = programs_.find(bytes); found != programs_.end()) return &found->second;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, gpu::VertexProgram(key, OpenGlDialect()), error);
    if (!vertex) return nullptr;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, gpu::FragmentProgram(key, OpenGlDialect()), error);
    if (!fragment) {
        // Needed only on this path: LinkShaders deletes both shaders itself.
        glDeleteShader(vertex);
        return nullptr;
    }
    std::string log;
    const GLuint name = LinkShaders(vertex, fragment, &log);
    if (!name) {
        *error = "link: " + log;
        return nullptr;
    }
    Program program;
    program.name = name;
    program.transform = glGetUniformLocation(name, "uTransform");
    program.screen = glGetUniformLocation(name, "uScreen");
    program.map = glGetUniformLocation(name, "uMap");
    program.factor = glGetUniformLocation(name, "uFactor");
    program.alphaRef = glGetUniformLocation(name, "uAlphaRef");
    program.scissor = glGetUniformLocation(name, "uScissor");
    // glUniform1i writes to the program in use, so this comes before the sampler loop.
    glUseProgram(name);
    for (uint32_t i = 0; i < gpu::kStages; ++i) {
        const std::string sampler = "uTexture" + std::to_string(i);
        const GLint at = glGetUniformLocation(name, sampler.c_str());
        // Sampler i reads texture unit i, where Renderer::Draw binds stage i. The program keeps
        // the value, so setting it once is enough.
        if (at >= 0) glUniform1i(at, GLint(i));
    }
    return &programs_.emplace(bytes, program).first->second;
}

}  // namespace platform::d3d8::gl
