#include "platform/d3d8/gl/driver.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/formats.h"

namespace platform::d3d8::gl {
namespace {

int& SwitchedOffDepth() {
    static int depth = 0;
    return depth;
}

bool EnvironmentSaysOff() {
    const char* value = std::getenv("TESSARY_GL");
    if (!value) return false;
    for (const char* off : {"off", "0", "no", "false"})
        if (strcasecmp(value, off) == 0) return true;
    return false;
}

std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// True when a colour buffer of `internalFormat` with `samples` samples (0: a plain
// renderbuffer) is made with exactly that count and completes a framebuffer. The
// device draws multisampled pictures into multisample textures, so those are made
// too; when both are exact and `positions` is given, fills in the driver's sample
// positions for the texture the device would draw into.
bool RendersExactly(GLenum internalFormat, GLsizei samples, std::vector<DriverSamplePosition>* positions) {
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint fbo = 0, rb = 0, texture = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, 16, 16);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, 16, 16);
    }
    GLint made = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    bool ok = glGetError() == GL_NO_ERROR && made == samples &&
              glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, internalFormat, 16, 16, GL_TRUE);
        made = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
        ok = glGetError() == GL_NO_ERROR && made == samples &&
             glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (ok && positions) {
        positions->clear();
        for (GLint i = 0; i < samples; ++i) {
            GLfloat at[2] = {0.5f, 0.5f};
            glGetMultisamplefv(GL_SAMPLE_POSITION, GLuint(i), at);
            positions->push_back(DriverSamplePosition{at[0] - 0.5f, at[1] - 0.5f});
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &rb);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

// The sample counts the driver lists for a format, from the largest down.
std::vector<GLint> ListedSampleCounts(GLenum internalFormat) {
    GLint count = 0;
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    if (count <= 0 || count > 64) return {};
    std::vector<GLint> samples(size_t(count), 0);
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, count, samples.data());
    return samples;
}

struct Probed {
    std::unique_ptr<DriverFacts> facts;
    std::string reason;
};

Probed ProbeDriver() {
    Probed probed;
    std::string error;
    std::unique_ptr<Context> context = Context::Create(&error);
    if (!context) {
        probed.reason = error;
        return probed;
    }
    auto facts = std::make_unique<DriverFacts>();
    facts->renderer = GlString(GL_RENDERER);
    facts->vendor = GlString(GL_VENDOR);
    facts->version = GlString(GL_VERSION);
    facts->displayKind = context->DisplayKind();
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    facts->maxTextureSize = uint32_t(value > 0 ? value : 0);
    value = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &value);
    facts->maxTargetSize = uint32_t(value > 0 ? value : 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    value = -1;
    glGetIntegerv(GL_SUBPIXEL_BITS, &value);
    if (glGetError() == GL_NO_ERROR && value >= 0) facts->subpixelBits = uint32_t(value);
    for (D3DFORMAT format : gpu::CandidateTargetFormats()) {
        const TargetFormat target = TargetFormatOf(format);
        if (!RendersExactly(target.internalFormat, 0, nullptr)) continue;
        FormatFacts formatFacts;
        formatFacts.format = format;
        for (GLint samples : ListedSampleCounts(target.internalFormat)) {
            if (samples < 2 || samples > 16) continue;
            std::vector<DriverSamplePosition> positions;
            if (!RendersExactly(target.internalFormat, samples, &positions)) continue;
            formatFacts.sampleCounts.insert(formatFacts.sampleCounts.begin(), uint32_t(samples));
            facts->samplePositions.emplace(uint32_t(samples), std::move(positions));
        }
        facts->targets.push_back(std::move(formatFacts));
    }
    if (facts->targets.empty()) {
        probed.reason = "the driver renders none of the back-buffer formats";
        return probed;
    }
    probed.facts = std::move(facts);
    return probed;
}

const Probed& Probe() {
    static const Probed probed = ProbeDriver();
    return probed;
}

}  // namespace


bool DriverSwitchedOff() { return SwitchedOffDepth() > 0 || EnvironmentSaysOff(); }

const DriverFacts* Driver() {
    if (DriverSwitchedOff()) return nullptr;
    return Probe().facts.get();
}

std::string DriverUnavailableReason() {
    if (SwitchedOffDepth() > 0) return "the OpenGL driver is switched off";
    if (EnvironmentSaysOff()) return "the OpenGL driver is switched off by TESSARY_GL";
    return Probe().reason;
}

ScopedDriverOff::ScopedDriverOff() { ++SwitchedOffDepth(); }
ScopedDriverOff::~ScopedDriverOff() { --SwitchedOffDepth(); }

}  // namespace platform::d3d8::gl
