#include "platform/d3d8/gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/d3d8/core/pixel_formats.h"
#include "platform/d3d8/gpu/program_generator.h"
#include "platform/d3d8/gpu/program_uniforms.h"

namespace platform::d3d8::gl {
namespace {

using gpu::kStages;
using gpu::kTexCoordSets;

// D3DBLEND_ZERO and values without a case both end as GL_ZERO.
GLenum BlendFactor(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
    }
}

GLenum BlendEquation(BlendOperation op) {
    switch (op) {
    case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOperation::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min: return GL_MIN;
    case BlendOperation::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum Address(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLenum Filter(TextureFilter filter) { return filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR; }

GLenum Primitive(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

}  // namespace

Renderer::Renderer() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenSamplers(GLsizei(kStages), samplers_.data());
    // GL's default takes flat colours from the last vertex of a triangle, D3D from the first.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

Renderer::~Renderer() {
    glDeleteSamplers(GLsizei(kStages), samplers_.data());
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Apart from NONE, the enum's value is the sample count itself. Zero asks for a target without
// multisampling, which ApplyOutputState later tests through Samples().
bool Renderer::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples) {
    return target_.Allocate(width, height, format, samples == D3DMULTISAMPLE_NONE ? 0 : uint32_t(samples));
}

void Renderer::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    target_.BindForDrawing();
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour in the target's precision, rounded as the reference device rounds
    // it, so the driver stores it exactly.
    const ChannelBits bits = TargetChannelBits(target_.Format());
    const float alpha = bits.alpha ? float((colour >> 24) & 0xff) / 255.0f : 1.0f;
    auto channel = [](uint32_t v, uint32_t bits) {
        return float(ReduceChannel(v, bits, false, 0)) / float((1u << bits) - 1);
    };
    glClearColor(channel((colour >> 16) & 0xff, bits.red), channel((colour >> 8) & 0xff, bits.green),
                 channel(colour & 0xff, bits.blue), alpha);
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < count; ++i) {
        const PixelRect& r = rects[i];
        glScissor(GLint(r.x0), GLint(r.y0), GLsizei(r.x1 - r.x0), GLsizei(r.y1 - r.y0));
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Renderer::ApplyOutputState(const DecodedDraw& d, bool oneSample) {
    if (d.blend.enabled) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(d.blend.source), BlendFactor(d.blend.destination));
        glBlendEquation(BlendEquation(d.blend.operation));
    } else {
        glDisable(GL_BLEND);
    }
    const uint8_t mask = d.writeMask;
    // Targets without alpha keep theirs at one, so destination alpha reads opaque.
    glColorMask(GLboolean((mask & 1) != 0), GLboolean((mask & 2) != 0), GLboolean((mask & 4) != 0),
                GLboolean((mask & 8) != 0 && target_.HasAlpha()));
    // D3D's clockwise triangles on the y-down screen have a positive area in GL's
    // window coordinates (same numbers, no flip): they are GL's front faces.
    switch (d.cull) {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default: glDisable(GL_CULL_FACE); break;
    }
    // An unblended draw's program rounds (or dithers) into the target's precision
    // itself; a blended draw into a 16-bit target is stored by the driver, which
    // dithers as it does when the device state asks for dither.
    if (d.blend.enabled && d.target.dither && d.target.Narrow()) {
        glEnable(GL_DITHER);
    } else {
        glDisable(GL_DITHER);
    }
    if (target_.Samples() > 0 && !oneSample) {
        // With antialiasing off GL takes the pixel centre's coverage for every sample
        // and ignores the sample mask: Draw goes one sample at a time where the mask
        // leaves samples out.
        if (d.multisampleAntialias) {
            glEnable(GL_MULTISAMPLE);
        } else {
            glDisable(GL_MULTISAMPLE);
        }
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, GLbitfield(d.sampleMask));
    } else {
        glDisable(GL_SAMPLE_MASK);
    }
}

void Renderer::ApplySampler(uint32_t stage, const DecodedStage& d) {
    const GLuint s = samplers_[stage];
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GLint(Filter(d.magFilter)));
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(Filter(d.minFilter)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(Address(d.addressU)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(Address(d.addressV)));
    const D3DCOLOR b = d.border;
    const GLfloat border[4] = {float((b >> 16) & 0xff) / 255.0f, float((b >> 8) & 0xff) / 255.0f,
                               float(b & 0xff) / 255.0f, float(b >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
}

HRESULT Renderer::Draw(const DecodedDraw& d, const StageTextures& textures, D3DPRIMITIVETYPE type,
                       uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride) {
    const uint64_t count = VertexCountFor(type, primitiveCount);
    if (count < 3) return D3D_OK;
    const VertexLayout& layout = d.layout;
    const gpu::ProgramKey key = gpu::KeyFor(d);
    const Program* program = programs_.Get(key, &lastError_);
    if (!program) return D3DERR_INVALIDCALL;

    const uint32_t side = gpu::ViewportSide(target_.Width(), target_.Height());
    const DrawRect& r = d.scissor;
    const gpu::ProgramUniforms u = gpu::UniformsFor(d, target_.Width(), target_.Height());
    glUseProgram(program->name);
    glUniform2fv(program->screen, 1, u.screen);
    if (!layout.preTransformed) {
        glUniformMatrix4fv(program->transform, 1, GL_FALSE, u.transform);
        glUniform4fv(program->map, 1, u.map);
    }
    glUniform4fv(program->factor, 1, u.factor);
    glUniform1i(program->alphaRef, GLint(u.alphaRef));
    if (key.scissored) glUniform4fv(program->scissor, 1, u.scissor);

    for (uint32_t i = 0; i < key.stageCount; ++i) {
        if (!key.stages[i].readsTexture || !key.stages[i].textureBound) continue;
        const StageTexture& t = textures[i];
        if (!t.texture) continue;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, t.texture->Name(t.bits, t.pitch));
        ApplySampler(i, d.stages[i]);
        glBindSampler(i, samplers_[i]);
    }
    glActiveTexture(GL_TEXTURE0);

    const size_t bytes = size_t(count - 1) * stride + layout.size;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    auto at = [](uint32_t offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); };
    glEnableVertexAttribArray(gpu::kPositionLocation);
    glVertexAttribPointer(gpu::kPositionLocation, layout.preTransformed ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
    auto colour = [&](GLuint location, bool present, uint32_t offset) {
        if (present) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at(offset));
        } else {
            glDisableVertexAttribArray(location);
        }
    };
    colour(gpu::kDiffuseLocation, layout.hasDiffuse, layout.diffuseOffset);
    colour(gpu::kSpecularLocation, layout.hasSpecular, layout.specularOffset);
    for (uint32_t k = 0; k < kTexCoordSets; ++k) {
        const GLuint location = gpu::kTexCoordLocation + k;
        if (k < layout.texCoordSets) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, GLint(key.texComponents[k]), GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  at(layout.texOffset[k]));
        } else {
            glDisableVertexAttribArray(location);
        }
    }
    // What the target's sample copies change is set again before each draw.
    auto draw = [&](bool oneSample) {
        // A square GL viewport of a power-of-two side at the origin: the mapping from
        // device positions to window positions then multiplies by powers of two only,
        // so a device position arrives exactly, whatever the target's size.
        glViewport(0, 0, GLsizei(side), GLsizei(side));
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(r.left), GLint(r.top), GLsizei(r.right - r.left), GLsizei(r.bottom - r.top));
        ApplyOutputState(d, oneSample);
        // The programs drop the triangles of unusable vertices by a clip distance.
        glEnable(GL_CLIP_DISTANCE0);
        glUseProgram(program->name);
        glBindVertexArray(vao_);
        glDrawArrays(Primitive(type), 0, GLsizei(count));
    };
    const uint32_t samples = target_.Samples();
    const uint32_t every = samples > 0 ? (1u << samples) - 1 : 1;
    const uint32_t kept = uint32_t(d.sampleMask) & every;
    if (samples == 0 || d.multisampleAntialias || kept == every) {
        target_.BindForDrawing();
        draw(false);
        return D3D_OK;
    }
    // Antialiasing off with samples masked out: the draw goes to each kept sample on
    // its own, with one-sample rasterization (coverage at the pixel centre) into a copy
    // of that sample, which then goes back into it alone. Each sample blends against
    // its own values, as on the reference device.
    if (!target_.ReadyForSamples()) {
        lastError_ = "the programs that copy one sample could not be linked";
        return D3DERR_INVALIDCALL;
    }
    const PixelRect area{r.left, r.top, r.right, r.bottom};
    for (uint32_t sample = 0; sample < samples; ++sample) {
        if ((kept & (1u << sample)) == 0) continue;
        target_.BeginSample(sample, area);
        draw(true);
        target_.EndSample(sample, area);
    }
    return D3D_OK;
}

}  // namespace platform::d3d8::gl
