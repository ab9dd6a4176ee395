#include "platform/d3d8/gl/driver.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/egl_displays.h"
#include "platform/d3d8/gl/formats.h"

namespace platform::d3d8::gl {
namespace {

// A counter rather than a flag, so that guards can nest: with two alive it is 2, and ending the
// inner one leaves 1, still off.
int& SwitchedOffDepth() {
    static int depth = 0;
    return depth;
}

int& EnumerationOffDepth() {
    static int depth = 0;
    return depth;
}

// Read afresh on each call and compared without regard to case, so OFF works too; an unset
// variable or any other value leaves the driver on.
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
    // Clears errors left by earlier calls, since the glGetError checks below would otherwise blame
    // this format for them.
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
    // Stays -1 if the query fails, which matches no requested count. A driver may round a count
    // up, say 3 to 4, and the comparison with samples then rejects it.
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
        // Replaces the renderbuffer on the same attachment, so the completeness check that follows
        // judges the texture alone.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
        ok = glGetError() == GL_NO_ERROR && made == samples &&
             glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (ok && positions) {
        positions->clear();
        for (GLint i = 0; i < samples; ++i) {
            // GL gives positions within the pixel from 0 to 1 with the centre at 0.5, so 0.75 is
            // stored as 0.25. A failed query leaves the centre.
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

// Reads the facts of the driver on `egl` into `facts`; false with the reason in `why`
// when it is not usable.
bool ReadFacts(const EglDisplay& egl, DriverFacts* facts, std::string* why) {
    std::unique_ptr<Context> context = Context::Create(egl, why);
    if (!context) return false;
    facts->display = &egl;
    facts->displayKind = KindName(egl.kind);
    facts->place = egl.name;
    facts->renderer = GlString(GL_RENDERER);
    facts->vendor = GlString(GL_VENDOR);
    facts->version = GlString(GL_VERSION);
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
        *why = "the driver renders none of the back-buffer formats";
        return false;
    }
    return true;
}

// The drivers of one way of finding them, with the displays they live on.
struct Found {
    std::vector<std::unique_ptr<EglDisplay>> displays;
    std::vector<DriverFacts> drivers;
    std::vector<std::string> passedOver;
};

// Adds the driver on `egl` to `found`, or its reason to the ones passed over.
void Try(std::unique_ptr<EglDisplay> egl, Found* found) {
    DriverFacts facts;
    std::string why = egl->error;
    if (why.empty() && ReadFacts(*egl, &facts, &why)) {
        found->drivers.push_back(std::move(facts));
    } else {
        found->passedOver.push_back(egl->name + ": " + why);
    }
    found->displays.push_back(std::move(egl));
}

// True when the default display is a device already among the drivers (or, where EGL
// cannot say which device it lives on, when any device is).
bool AlreadyListed(const EglDisplay& fallback, const Found& found) {
    if (fallback.device == EGL_NO_DEVICE_EXT) return !found.drivers.empty();
    for (const DriverFacts& driver : found.drivers)
        if (driver.display->device == fallback.device) return true;
    return false;
}

Found FindDrivers(bool enumerate) {
    Found found;
    if (enumerate) {
        for (std::unique_ptr<EglDisplay>& egl : DeviceDisplays()) Try(std::move(egl), &found);
    }
    std::unique_ptr<EglDisplay> fallback = DefaultDisplay();
    if (!AlreadyListed(*fallback, found)) Try(std::move(fallback), &found);
    return found;
}

// Each way of finding the drivers runs once, when first asked for.
const Found& TheDrivers() {
    if (EnumerationOffDepth() > 0) {
        static const Found defaultOnly = FindDrivers(false);
        return defaultOnly;
    }
    static const Found enumerated = FindDrivers(true);
    return enumerated;
}

}  // namespace


bool DriverSwitchedOff() { return SwitchedOffDepth() > 0 || EnvironmentSaysOff(); }

const std::vector<DriverFacts>& Drivers() {
    static const std::vector<DriverFacts> none;
    if (DriverSwitchedOff()) return none;
    return TheDrivers().drivers;
}

const DriverFacts* Driver(uint32_t device) {
    const std::vector<DriverFacts>& drivers = Drivers();
    return device < drivers.size() ? &drivers[device] : nullptr;
}

uint32_t DriverCount() { return uint32_t(Drivers().size()); }

std::string DriverUnavailableReason() {
    if (SwitchedOffDepth() > 0) return "the OpenGL driver is switched off";
    if (EnvironmentSaysOff()) return "the OpenGL driver is switched off by TESSARY_GL";
    const Found& found = TheDrivers();
    if (!found.drivers.empty()) return "";
    std::string reason;
    for (const std::string& why : found.passedOver) reason += (reason.empty() ? "OpenGL on " : "; OpenGL on ") + why;
    return reason.empty() ? "no EGL display could be opened" : reason;
}

std::vector<std::string> PassedOver() {
    if (DriverSwitchedOff()) return {};
    return TheDrivers().passedOver;
}

ScopedDriverOff::ScopedDriverOff() { ++SwitchedOffDepth(); }
ScopedDriverOff::~ScopedDriverOff() { --SwitchedOffDepth(); }

ScopedDeviceEnumerationOff::ScopedDeviceEnumerationOff() { ++EnumerationOffDepth(); }
ScopedDeviceEnumerationOff::~ScopedDeviceEnumerationOff() { --EnumerationOffDepth(); }

}  // namespace platform::d3d8::gl
