// An OpenGL 3.3 core (or newer) context of the system's driver through EGL, with no
// window of its own: on a surfaceless display (EGL_MESA_platform_surfaceless), else
// on a device display (EGL_EXT_platform_device), else on the default display with a
// 1 x 1 pbuffer to be current on. Everything it draws goes into framebuffer objects.
//
// The EGL display is opened once per process and kept; each context is separate
// (nothing is shared between contexts). A context asks for reset notification where
// the driver offers robustness, so a context the driver has lost is noticed.
//
// Every call of this file and of the renderer runs on the thread that made the
// context; MakeCurrent must precede GL calls when several contexts exist.
#pragma once

#include <memory>
#include <string>

namespace platform::d3d8::gl {

class Context {
public:
    // A new context, or null with the reason in `error`.
    static std::unique_ptr<Context> Create(std::string* error);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current on this thread unless it already is; false when EGL refuses.
    bool MakeCurrent();
    // True once the driver reports that the context was reset (the device is lost then).
    bool Lost();
    // Which kind of EGL display the context lives on: "surfaceless", "device" or "default".
    const char* DisplayKind() const;

private:
    struct Egl;
    explicit Context(std::unique_ptr<Egl> egl);
    std::unique_ptr<Egl> egl_;
    bool lost_ = false;
};

}  // namespace platform::d3d8::gl
