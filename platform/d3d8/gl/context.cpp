/*
 * Makes an OpenGL 3.3 core context on an already open EGL display, without a window, and tells
 * when it has been lost. Create goes through its needs in order, and at the first one not met
 * writes the reason to `error` and returns null. A Context owns its EGL context and pbuffer but
 * not the display, which it leaves open. `robust` links creation to Lost: the reset status is
 * asked for only when the context was made with reset notification.
 */
#include "platform/d3d8/gl/context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d8/gl/egl_displays.h"

namespace platform::d3d8::gl {

struct Context::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // the pbuffer, where the display needs one
    bool robust = false;
};

std::unique_ptr<Context> Context::Create(const EglDisplay& display, std::string* error) {
    if (display.display == EGL_NO_DISPLAY) {
        *error = display.error.empty() ? "the EGL display is not open" : display.error;
        return nullptr;
    }
    auto egl = std::make_unique<Egl>();
    egl->display = display.display;
    const char* extensions = eglQueryString(egl->display, EGL_EXTENSIONS);
    if (!HasExtension(extensions, "EGL_KHR_create_context")) {
        *error = "the EGL display cannot make OpenGL core contexts (no EGL_KHR_create_context)";
        return nullptr;
    }
    const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "the EGL display offers no desktop OpenGL";
        return nullptr;
    }
    // A surface type of 0 asks for nothing; leaving the attribute out would make EGL require
    // window support by default.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(egl->display, configAttributes, &config, 1, &configs) || configs < 1) {
        *error = "the EGL display has no OpenGL configuration";
        return nullptr;
    }
    egl->robust = HasExtension(extensions, "EGL_EXT_create_context_robustness");
    // Attempt 0 asks for reset notification and attempt 1 does without. A display lacking the
    // extension starts at 1, and a failed attempt 0 clears `robust` before the plain one.
    for (int attempt = egl->robust ? 0 : 1; attempt < 2 && egl->context == EGL_NO_CONTEXT; ++attempt) {
        std::vector<EGLint> attributes = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
        if (attempt == 0) {
            attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT,
                                                 EGL_LOSE_CONTEXT_ON_RESET_EXT});
        }
        attributes.push_back(EGL_NONE);
        egl->context = eglCreateContext(egl->display, config, EGL_NO_CONTEXT, attributes.data());
        if (egl->context == EGL_NO_CONTEXT) egl->robust = false;
    }
    if (egl->context == EGL_NO_CONTEXT) {
        *error = "the driver cannot make an OpenGL 3.3 core context";
        return nullptr;
    }
    if (!surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl->surface = eglCreatePbufferSurface(egl->display, config, pbuffer);
        if (egl->surface == EGL_NO_SURFACE) {
            // Destroyed by hand because Egl has no destructor of its own; once the Context below
            // holds it, ~Context does this on the later failures.
            eglDestroyContext(egl->display, egl->context);
            *error = "the EGL display can make neither a surfaceless context nor a pbuffer";
            return nullptr;
        }
    }
    std::unique_ptr<Context> context(new Context(std::move(egl)));
    if (!context->MakeCurrent()) {
        *error = "the OpenGL context cannot be made current";
        return nullptr;
    }
    // The version is read from the current context, so this has to follow MakeCurrent; 3.3 reads
    // as 33.
    if (epoxy_gl_version() < 33) {
        *error = "the driver's OpenGL is older than 3.3";
        return nullptr;
    }
    return context;
}

Context::Context(std::unique_ptr<Egl> egl) : egl_(std::move(egl)) {}

Context::~Context() {
    // EGL puts off destroying a context while it is current, so it is released first.
    if (eglGetCurrentContext() == egl_->context)
        eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
    eglDestroyContext(egl_->display, egl_->context);
}

bool Context::MakeCurrent() {
    if (eglGetCurrentContext() == egl_->context) return true;
    return eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context) == EGL_TRUE;
}

bool Context::Lost() {
    // Loss is final: once seen, the driver is not asked again.
    if (lost_) return true;
    // The status calls need this context current, and failing to make it so counts as loss.
    // Without `robust` that is the only sign of it.
    if (!MakeCurrent()) {
        lost_ = true;
    } else if (egl_->robust && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness"))) {
        lost_ = glGetGraphicsResetStatus() != GL_NO_ERROR;
    } else if (egl_->robust && epoxy_has_gl_extension("GL_ARB_robustness")) {
        lost_ = glGetGraphicsResetStatusARB() != GL_NO_ERROR;
    }
    return lost_;
}

}  // namespace platform::d3d8::gl
