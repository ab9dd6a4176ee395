/*
 * Keeps the colour buffer that draws go to and, when multisampled, a single-sampled twin used both
 * for resolving and for drawing one sample at a time. Allocate builds them; a pass then binds its
 * framebuffer, lets StartPass set state and program, sets its uniforms and any scissor, and draws
 * one triangle. A per-sample draw runs ReadyForSamples, BeginSample, the draw, then EndSample.
 * ReadBack overwrites the twin through Resolve, so it must not come between BeginSample and
 * EndSample. Passes leave most of their GL state behind for the next draw to replace.
 */
#include "platform/d3d8/gl/target.h"

#include <epoxy/gl.h>

#include "platform/d3d8/gl/formats.h"
#include "platform/d3d8/gl/link.h"
#include "platform/d3d8/gpu/program_key.h"
#include "platform/d3d8/gpu/target_formats.h"

namespace platform::d3d8::gl {
namespace {

// Vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a triangle that covers the
// whole viewport without any vertex attributes.
constexpr char kResolveVertex[] = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// uTop holds each channel's highest stored value, from which the bit width follows: 31 gives 5, 63
// gives 6, 255 gives 8. A 5-bit 16 widens to (16 << 3) | (16 >> 2) = 132. With four samples, two
// at 255 and two at 0, the sum 510 averages to (510 + 2) / 4 = 128, which reduces to (128 * 31 * 2
// + 255) / 510 = 16.
constexpr char kResolveFragment[] = R"(#version 330 core
uniform sampler2DMS uSamples;
uniform int uCount;
uniform vec3 uTop;
out vec4 oColour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec3 steps = ivec3(uTop);
    ivec3 bits = ivec3(5) + ivec3(greaterThan(steps, ivec3(31))) + 2 * ivec3(greaterThan(steps, ivec3(63)));
    ivec3 sum = ivec3(0);
    for (int i = 0; i < uCount; ++i) {
        ivec3 k = ivec3(floor(texelFetch(uSamples, p, i).rgb * uTop + 0.5));
        sum += (k << (8 - bits)) | (k >> (2 * bits - 8));
    }
    ivec3 average = (sum + uCount / 2) / uCount;
    ivec3 reduced = (average * steps * 2 + 255) / 510;
    oColour = vec4(vec3(reduced) / uTop, 1.0);
}
)";

// Copies the samples of one pixel into a row, sample i at column i.
constexpr char kFetchFragment[] = R"(#version 330 core
uniform sampler2DMS uSamples;
uniform ivec2 uPixel;
out vec4 oColour;
void main() { oColour = texelFetch(uSamples, uPixel, int(gl_FragCoord.x)); }
)";

// Copies one sample of every pixel into a single-sampled buffer.
constexpr char kTakeSampleFragment[] = R"(#version 330 core
uniform sampler2DMS uSamples;
uniform int uSample;
out vec4 oColour;
void main() { oColour = texelFetch(uSamples, ivec2(gl_FragCoord.xy), uSample); }
)";

// Copies the pixels [uArea.xy, uArea.zw) of a single-sampled buffer into the samples
// the sample mask keeps. The area is checked here as well as by the scissor: Mesa's
// software driver lets multisampled draws reach one pixel past the scissor's top and
// left.
constexpr char kPutSampleFragment[] = R"(#version 330 core
uniform sampler2D uPixels;
uniform ivec4 uArea;
out vec4 oColour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (any(lessThan(p, uArea.xy)) || any(greaterThanEqual(p, uArea.zw))) discard;
    oColour = texelFetch(uPixels, p, 0);
}
)";

// The passes of this file read through the texture unit after the stages' units, so
// a draw's textures stay bound through them.
constexpr GLenum kPassUnit = GL_TEXTURE0 + gpu::kStages;

GLuint Shader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Every pass shares the one vertex shader, so the programs differ only in how they fetch and write
// a fragment.
GLuint LinkProgram(const char* fragmentSource) {
    const GLuint vertex = Shader(GL_VERTEX_SHADER, kResolveVertex);
    const GLuint fragment = Shader(GL_FRAGMENT_SHADER, fragmentSource);
    return LinkShaders(vertex, fragment, nullptr);
}

// Readies a pass of the full-screen triangle over `width` x `height` of the bound
// framebuffer with `program`, every fragment written as it comes, and `texture` (of
// `kind`) bound as the program's `name`.
void StartPass(GLuint program, GLenum kind, GLuint texture, const char* name, uint32_t width, uint32_t height) {
    // The caller binds the framebuffer first. Blending, dithering or a colour mask left by a draw
    // would alter the copied values, and the clip distance must be off because the pass's vertex
    // shader writes none.
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SAMPLE_MASK);
    glDisable(GL_CLIP_DISTANCE0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glActiveTexture(kPassUnit);
    // With no sampler object on the unit, the texture's own parameters decide whether it is
    // complete.
    glBindSampler(gpu::kStages, 0);
    glBindTexture(kind, texture);
    glActiveTexture(GL_TEXTURE0);
    // The sampler uniform takes the unit's index, not its GL_TEXTURE enum. The program stays
    // current, so callers can set their other uniforms right after this.
    glUniform1i(glGetUniformLocation(program, name), GLint(gpu::kStages));
}

// The same with the multisampled colour `samples` as the program's "uSamples".
void StartSamplesPass(GLuint program, GLuint samples, uint32_t width, uint32_t height) {
    StartPass(program, GL_TEXTURE_2D_MULTISAMPLE, samples, "uSamples", width, height);
}

// Limits the pass to `area`.
void ScissorTo(const PixelRect& area) {
    // Must follow StartPass, which turns the scissor off. x1 and y1 are exclusive: (2, 3) to (10,
    // 7) limits the pass to 8 x 4 pixels.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(area.x0), GLint(area.y0), GLsizei(area.x1 - area.x0), GLsizei(area.y1 - area.y0));
}

}  // namespace

// Needs the context current. Names never made are 0, which GL ignores on deletion.
Target::~Target() {
    Free();
    glDeleteProgram(resolveProgram_);
    glDeleteProgram(fetchProgram_);
    glDeleteProgram(takeSampleProgram_);
    glDeleteProgram(putSampleProgram_);
    glDeleteVertexArrays(1, &resolveVao_);
}

// Frees only what depends on size, format or sample count; the programs and the vertex array
// survive for the next Allocate.
void Target::Free() {
    const GLuint fbos[] = {drawFbo_, resolveFbo_};
    glDeleteFramebuffers(2, fbos);
    // samples_ tells which kind of object drawColour_ names, so it must still hold the count that
    // object was made with.
    if (samples_ > 0) {
        glDeleteTextures(1, &drawColour_);
    } else {
        glDeleteRenderbuffers(1, &drawColour_);
    }
    glDeleteTextures(1, &resolveColour_);
    drawFbo_ = drawColour_ = resolveFbo_ = resolveColour_ = 0;
}

bool Target::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t samples) {
    Free();
    // Drains errors left by earlier calls, so that the check at the end sees only those raised
    // here.
    while (glGetError() != GL_NO_ERROR) {
    }
    const TargetFormat gl = TargetFormatOf(format);
    // Set only after Free, which needed the old count.
    samples_ = samples;
    if (gl.internalFormat == 0) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    hasAlpha_ = gl.hasAlpha;
    glGenFramebuffers(1, &drawFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (samples > 0) {
        glGenTextures(1, &drawColour_);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, drawColour_);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(samples), gl.internalFormat, GLsizei(width),
                                GLsizei(height), GL_TRUE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, drawColour_, 0);
    } else {
        glGenRenderbuffers(1, &drawColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, drawColour_);
        glRenderbufferStorage(GL_RENDERBUFFER, gl.internalFormat, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColour_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        // A driver may round the sample count up, for instance making 4 for a request of 2. That
        // is refused, since the resolve and the sample masks count on exactly samples_ samples.
        // The query reads the texture still bound from above.
        GLint made = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
        ok = made == GLint(samples);
        glGenFramebuffers(1, &resolveFbo_);
        glGenTextures(1, &resolveColour_);
        glBindTexture(GL_TEXTURE_2D, resolveColour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internalFormat), GLsizei(width), GLsizei(height), 0, gl.readFormat,
                     gl.readType, nullptr);
        // One level, so that it is complete for texelFetch.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColour_, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Made once, on the first multisampled allocation. The vertex array holds no attributes,
        // but the core profile draws nothing without one bound.
        if (!resolveProgram_) {
            resolveProgram_ = LinkProgram(kResolveFragment);
            fetchProgram_ = LinkProgram(kFetchFragment);
            glGenVertexArrays(1, &resolveVao_);
        }
        ok = ok && resolveProgram_ != 0 && fetchProgram_ != 0;
    }
    // Catches failures that framebuffer completeness may not show, such as running out of memory
    // for the storage.
    if (glGetError() != GL_NO_ERROR) ok = false;
    if (!ok) {
        Free();
        return false;
    }
    // Black, with the alpha of formats without alpha at one.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // glClear obeys the scissor, the dither state and the colour mask, so a draw's leftovers could
    // keep it from filling the whole buffer.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, hasAlpha_ ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void Target::BindForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }

// Leaves resolveFbo_ bound with the averaged picture in it; drawColour_ is only read.
void Target::Resolve() {
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    StartSamplesPass(resolveProgram_, drawColour_, width_, height_);
    glUniform1i(glGetUniformLocation(resolveProgram_, "uCount"), GLint(samples_));
    float top[3];
    gpu::ChannelTops(format_, top);
    glUniform3fv(glGetUniformLocation(resolveProgram_, "uTop"), 1, top);
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// A program that failed to link stays 0 and is tried again on the next call. A single-sampled
// target gets false.
bool Target::ReadyForSamples() {
    // Linked on first use: most targets never take a draw one sample at a time.
    if (!takeSampleProgram_) takeSampleProgram_ = LinkProgram(kTakeSampleFragment);
    if (!putSampleProgram_) putSampleProgram_ = LinkProgram(kPutSampleFragment);
    return samples_ > 0 && takeSampleProgram_ != 0 && putSampleProgram_ != 0;
}

// Reads drawColour_ while writing the twin, so no buffer is both source and target. Pixels outside
// `area` keep older contents, so the draw that follows has to stay inside it.
void Target::BeginSample(uint32_t sample, const PixelRect& area) {
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    StartSamplesPass(takeSampleProgram_, drawColour_, width_, height_);
    glUniform1i(glGetUniformLocation(takeSampleProgram_, "uSample"), GLint(sample));
    ScissorTo(area);
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Target::EndSample(uint32_t sample, const PixelRect& area) {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    StartPass(putSampleProgram_, GL_TEXTURE_2D, resolveColour_, "uPixels", width_, height_);
    glUniform4i(glGetUniformLocation(putSampleProgram_, "uArea"), GLint(area.x0), GLint(area.y0), GLint(area.x1),
                GLint(area.y1));
    ScissorTo(area);
    // The full-screen triangle covers every sample; the mask keeps one.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_SAMPLE_MASK);
    // Sample 2 gives the mask binary 100. Mask word 0 covers samples 0 to 31, so `sample` must be
    // below 32.
    glSampleMaski(0, GLbitfield(1u << sample));
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Left on, the mask would confine later draws to this one sample.
    glDisable(GL_SAMPLE_MASK);
}

void Target::ReadSampleBits(uint32_t x, uint32_t y, std::vector<uint8_t>* bits) {
    const TargetFormat gl = TargetFormatOf(format_);
    const uint32_t count = samples_ > 0 ? samples_ : 1;
    // Sized to one pixel per sample; the bytes stay zero if the read fails.
    bits->assign(size_t(count) * gl.readBytes, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (samples_ == 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glReadPixels(GLint(x), GLint(y), 1, 1, gl.readFormat, gl.readType, bits->data());
        BindForDrawing();
        return;
    }
    // A row of a fresh buffer of the target's format takes the copies.
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, gl.internalFormat, GLsizei(count), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The viewport is `count` x 1, so the fragment in column i, centred at i + 0.5, truncates to
    // sample i.
    StartSamplesPass(fetchProgram_, drawColour_, count, 1);
    glUniform2i(glGetUniformLocation(fetchProgram_, "uPixel"), GLint(x), GLint(y));
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, GLsizei(count), 1, gl.readFormat, gl.readType, bits->data());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    // Deleting the bound framebuffer leaves the default one bound, so the target's own must be
    // bound again.
    BindForDrawing();
}

void Target::ReadBack(display::Image* image) {
    GLuint source = drawFbo_;
    // glReadPixels cannot read a multisampled framebuffer, so the resolved twin stands in.
    if (samples_ > 0) {
        Resolve();
        source = resolveFbo_;
    }
    const TargetFormat gl = TargetFormatOf(format_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // Rows are read tightly packed. With the default alignment of 4, a row of three 2-byte pixels
    // would take 8 bytes instead of 6 and the walk below would drift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffer is a member so that repeated reads reuse its memory.
    readBuffer_.resize(size_t(width_) * height_ * gl.readBytes);
    glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), gl.readFormat, gl.readType, readBuffer_.data());
    image->width = width_;
    image->height = height_;
    image->pixels.resize(size_t(width_) * height_);
    // GL's row 0 is the first row read, and it is device row 0: no flip.
    const uint8_t* p = readBuffer_.data();
    for (uint32_t& pixel : image->pixels) {
        pixel = ReadBackPixel(format_, p);
        p += gl.readBytes;
    }
    // Restores the framebuffer only; the state set by a resolve stays.
    BindForDrawing();
}

}  // namespace platform::d3d8::gl
