// An OpenGL 3.3 core (or newer) context of the system's driver on one EGL display
// (egl_displays.h), with no window of its own: surfaceless where the display offers
// EGL_KHR_surfaceless_context, else with a 1 x 1 pbuffer to be current on. Everything
// it draws goes into framebuffer objects.
//
// Each context is separate (nothing is shared between contexts, nor between
// displays). A context asks for reset notification where the driver offers
// robustness, so a context the driver has lost is noticed.
//
// Every call of this file and of the renderer runs on the thread that made the
// context; MakeCurrent must precede GL calls when several contexts exist.
#pragma once

#include <memory>
#include <string>

namespace platform::d3d8::gl {

struct EglDisplay;

class Context {
public:
    // A new context on `display`, which outlives it, or null with the reason in `error`.
    static std::unique_ptr<Context> Create(const EglDisplay& display, std::string* error);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current on this thread unless it already is; false when EGL refuses.
    bool MakeCurrent();
    // True once the driver reports that the context was reset (the device is lost then).
    bool Lost();

private:
    struct Egl;
    explicit Context(std::unique_ptr<Egl> egl);
    std::unique_ptr<Egl> egl_;
    bool lost_ = false;
};

}  // namespace platform::d3d8::gl
