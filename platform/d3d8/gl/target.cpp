/*
 * Allocates the drawing surface, renders into it through BindForDrawing, and copies it back to the
 * CPU. Allocate must succeed first, since the other calls use the names, size, format and sample
 * count it stores. ReadBack runs Resolve only when there are samples to average, then converts the
 * pixels read. ReadSampleBits bypasses the averaging. Both reads finish with the drawing
 * framebuffer bound again, but the viewport, program, texture and capability changes made on the
 * way stay in the context, so later drawing must set its own state.
 */
#include "platform/d3d8/gl/target.h"

#include <epoxy/gl.h>

#include "platform/d3d8/gl/formats.h"

namespace platform::d3d8::gl {
namespace {

// One oversized triangle made from gl_VertexID alone: vertices 0, 1 and 2 land at (-1, -1), (3,
// -1) and (-1, 3), which covers the whole viewport without a vertex buffer.
constexpr char kResolveVertex[] = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Averages in 8-bit integers. uTop selects 5, 6 or 8 bits per channel; each stored value is
// widened, averaged with halves up, and scaled back with rounding. For two 5-bit samples 31 and 0:
// widened to 255 and 0, average (255 + 1) / 2 = 128, reduced (128 * 31 * 2 + 255) / 510 = 16,
// written as 16 / 31 so that the buffer stores 16. With 8 bits both shifts leave the value
// unchanged.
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

// The compile status is not queried here: a shader that failed to compile makes the link fail, and
// LinkProgram checks that.
GLuint Shader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Pairs the fragment source with the shared full-viewport vertex shader. Returns 0 when linking
// fails, which Allocate turns into a failed allocation.
GLuint LinkProgram(const char* fragmentSource) {
    const GLuint vertex = Shader(GL_VERTEX_SHADER, kResolveVertex);
    const GLuint fragment = Shader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only flags it; GL frees it together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The largest channel value of a target format's red, green and blue.
void ChannelTops(D3DFORMAT format, float top[3]) {
    top[0] = top[1] = top[2] = 255.0f;
    if (format == D3DFMT_R5G6B5) {
        top[0] = top[2] = 31.0f;
        top[1] = 63.0f;
    } else if (format == D3DFMT_X1R5G5B5) {
        top[0] = top[1] = top[2] = 31.0f;
    }
}

}  // namespace

// GL ignores the name 0 in these deletes, so a target that was never allocated or never
// multisampled needs no special case. The context that owns the names must be current.
Target::~Target() {
    Free();
    glDeleteProgram(resolveProgram_);
    glDeleteProgram(fetchProgram_);
    glDeleteVertexArrays(1, &resolveVao_);
}

// samples_ tells whether drawColour_ names a texture or a renderbuffer, so it must still describe
// the old buffer when this runs. Clearing the names makes a second call harmless. The programs and
// the vertex array survive for the next allocation.
void Target::Free() {
    const GLuint fbos[] = {drawFbo_, resolveFbo_};
    glDeleteFramebuffers(2, fbos);
    if (samples_ > 0) {
        glDeleteTextures(1, &drawColour_);
    } else {
        glDeleteRenderbuffers(1, &drawColour_);
    }
    glDeleteRenderbuffers(1, &resolveColour_);
    drawFbo_ = drawColour_ = resolveFbo_ = resolveColour_ = 0;
}

bool Target::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t samples) {
    Free();
    // Drains errors left by earlier calls, so that the check at the end reports only this
    // allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    const TargetFormat gl = TargetFormatOf(format);
    // Set only after Free() has used the old value to delete the old colour buffer.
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
        GLint made = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
        // GL may give more samples than requested. An exact match is required because the resolve
        // loop and the size of ReadSampleBits' result both use samples_.
        ok = made == GLint(samples);
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
        glRenderbufferStorage(GL_RENDERBUFFER, gl.internalFormat, GLsizei(width), GLsizei(height));
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Built on the first multisampled allocation and kept, since neither program depends on
        // size, format or sample count: those arrive as uniforms or through the viewport.
        if (!resolveProgram_) {
            resolveProgram_ = LinkProgram(kResolveFragment);
            fetchProgram_ = LinkProgram(kFetchFragment);
            glGenVertexArrays(1, &resolveVao_);
        }
        ok = ok && resolveProgram_ != 0 && fetchProgram_ != 0;
    }
    if (glGetError() != GL_NO_ERROR) ok = false;
    if (!ok) {
        Free();
        return false;
    }
    // Black, with the alpha of formats without alpha at one.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // glClear obeys the scissor and the colour mask, so leftover state could leave part of the new
    // buffer undefined.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, hasAlpha_ ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void Target::BindForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }

// Draws the averaged picture into resolveFbo_ and leaves that framebuffer bound; ReadBack rebinds.
// Valid only when samples_ > 0, as the resolve objects do not exist otherwise.
void Target::Resolve() {
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glViewport(0, 0, GLsizei(width_), GLsizei(height_));
    glDisable(GL_SCISSOR_TEST);
    // Blending would mix the averages with whatever the resolve buffer held before.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SAMPLE_MASK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(resolveProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, drawColour_);
    glUniform1i(glGetUniformLocation(resolveProgram_, "uSamples"), 0);
    glUniform1i(glGetUniformLocation(resolveProgram_, "uCount"), GLint(samples_));
    float top[3];
    ChannelTops(format_, top);
    glUniform3fv(glGetUniformLocation(resolveProgram_, "uTop"), 1, top);
    // The shader reads no attributes, but a core profile context still refuses to draw without a
    // vertex array bound.
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// glReadPixels cannot read a multisampled framebuffer, so the samples are first drawn into a
// single-sampled row. With 4 samples the viewport is 4 x 1, and the fragment at x = 2.5 truncates
// to sample 2, which lands at column 2. Without multisampling the pixel is read directly as one
// sample.
void Target::ReadSampleBits(uint32_t x, uint32_t y, std::vector<uint8_t>* bits) {
    const TargetFormat gl = TargetFormatOf(format_);
    const uint32_t count = samples_ > 0 ? samples_ : 1;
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
    glViewport(0, 0, GLsizei(count), 1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SAMPLE_MASK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(fetchProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, drawColour_);
    glUniform1i(glGetUniformLocation(fetchProgram_, "uSamples"), 0);
    glUniform2i(glGetUniformLocation(fetchProgram_, "uPixel"), GLint(x), GLint(y));
    glBindVertexArray(resolveVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, GLsizei(count), 1, gl.readFormat, gl.readType, bits->data());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    BindForDrawing();
}

void Target::ReadBack(display::Image* image) {
    GLuint source = drawFbo_;
    if (samples_ > 0) {
        Resolve();
        source = resolveFbo_;
    }
    const TargetFormat gl = TargetFormatOf(format_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // Rows must follow each other without padding, as the loop below steps by readBytes alone. At
    // 2 bytes per pixel and width 3 a row is 6 bytes, which GL's default alignment of 4 would pad
    // to 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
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
    // Binding GL_FRAMEBUFFER restores the read and draw bindings together.
    BindForDrawing();
}

}  // namespace platform::d3d8::gl
