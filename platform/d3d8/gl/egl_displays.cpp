/*
 * Opens EGL displays and labels them for the driver list: DeviceDisplays makes one entry per
 * enumerated device, DefaultDisplay a single entry for the surfaceless platform or EGL's default.
 * Both pass the raw handle through Initialised, so an entry holds either an initialised display or
 * EGL_NO_DISPLAY with a text in `error`. A display that fails to open is reported inside its
 * entry, not by a null pointer, so callers look at `error` first. Extension lists are checked with
 * HasExtension before the entry points that depend on them are called.
 */
#include "platform/d3d8/gl/egl_displays.h"

#include <cstring>

namespace platform::d3d8::gl {
namespace {

// EGL_EXT_device_drm_render_node's query of the device's render node file.
constexpr EGLint kDrmRenderNodeFile = 0x3377;

// EGL without client extensions returns null here, which HasExtension treats as an empty list.
const char* ClientExtensions() { return eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS); }

// Initialises `display` (EGL 1.4 or newer); EGL_NO_DISPLAY when it will not.
EGLDisplay Initialised(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    // Versions 1.4, 1.5 and 2.0 pass; 1.3 is refused although it initialised.
    if (major < 1 || (major == 1 && minor < 4)) return EGL_NO_DISPLAY;
    return display;
}

// What tells the device apart for people: its render node or DRM file, or that it is
// Mesa's software device.
std::string DeviceDetail(EGLDeviceEXT device) {
    const char* extensions = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    // The render node is preferred to the DRM file; a query that returns null falls through to the
    // next choice.
    if (HasExtension(extensions, "EGL_EXT_device_drm_render_node")) {
        if (const char* node = eglQueryDeviceStringEXT(device, kDrmRenderNodeFile)) return node;
    }
    if (HasExtension(extensions, "EGL_EXT_device_drm")) {
        if (const char* file = eglQueryDeviceStringEXT(device, EGL_DRM_DEVICE_FILE_EXT)) return file;
    }
    if (HasExtension(extensions, "EGL_MESA_device_software")) return "software";
    return "";
}

// The device a display lives on, where EGL says.
EGLDeviceEXT DeviceOf(EGLDisplay display) {
    if (!HasExtension(ClientExtensions(), "EGL_EXT_device_query")) return EGL_NO_DEVICE_EXT;
    // EGLAttrib is as wide as a pointer, so it can carry the device handle that is cast back
    // below.
    EGLAttrib device = 0;
    if (!eglQueryDisplayAttribEXT(display, EGL_DEVICE_EXT, &device)) return EGL_NO_DEVICE_EXT;
    return reinterpret_cast<EGLDeviceEXT>(device);
}

}  // namespace

// Looks for whole words because one extension name can begin another: "EGL_EXT_device_drm" is
// found inside "EGL_EXT_device_drm_render_node", but the character after it is '_', so the search
// moves on past it.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

bool CanEnumerateDevices() {
    const char* client = ClientExtensions();
    return HasExtension(client, "EGL_EXT_platform_base") && HasExtension(client, "EGL_EXT_device_enumeration") &&
           HasExtension(client, "EGL_EXT_device_query") && HasExtension(client, "EGL_EXT_platform_device");
}

std::vector<std::unique_ptr<EglDisplay>> DeviceDisplays() {
    std::vector<std::unique_ptr<EglDisplay>> displays;
    if (!CanEnumerateDevices()) return displays;
    EGLint count = 0;
    if (!eglQueryDevicesEXT(0, nullptr, &count) || count <= 0) return displays;
    std::vector<EGLDeviceEXT> devices(size_t(count), EGL_NO_DEVICE_EXT);
    // The call rewrites `count` with the number of devices it returned, and the resize drops slots
    // that were not filled.
    if (!eglQueryDevicesEXT(count, devices.data(), &count)) return displays;
    devices.resize(size_t(count));
    for (size_t i = 0; i < devices.size(); ++i) {
        auto egl = std::make_unique<EglDisplay>();
        egl->device = devices[i];
        egl->kind = DisplayKind::Device;
        const std::string detail = DeviceDetail(devices[i]);
        egl->name = "EGL device " + std::to_string(i) + (detail.empty() ? "" : " (" + detail + ")");
        egl->display = Initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr));
        // The entry is kept, so the driver list can report why this device was passed over.
        if (egl->display == EGL_NO_DISPLAY) egl->error = "its EGL display does not open";
        displays.push_back(std::move(egl));
    }
    return displays;
}

std::unique_ptr<EglDisplay> DefaultDisplay() {
    auto egl = std::make_unique<EglDisplay>();
    const char* client = ClientExtensions();
    if (HasExtension(client, "EGL_EXT_platform_base") && HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        egl->display =
            Initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
        egl->kind = DisplayKind::Surfaceless;
        egl->name = "the surfaceless display";
    }
    // Reached both when the surfaceless platform is not offered and when its display did not
    // initialise; kind and name are then overwritten to match what is really opened.
    if (egl->display == EGL_NO_DISPLAY) {
        egl->display = Initialised(eglGetDisplay(EGL_DEFAULT_DISPLAY));
        egl->kind = DisplayKind::Default;
        egl->name = "the default display";
    }
    // `device` stays EGL_NO_DEVICE_EXT here, so AlreadyListed in driver.cpp lets this failure be
    // reported only when no enumerated device is usable.
    if (egl->display == EGL_NO_DISPLAY) {
        egl->error = "no EGL display could be opened";
        return egl;
    }
    egl->device = DeviceOf(egl->display);
    return egl;
}

const char* KindName(DisplayKind kind) {
    switch (kind) {
    case DisplayKind::Device: return "device";
    case DisplayKind::Surfaceless: return "surfaceless";
    case DisplayKind::Default: return "default";
    }
    return "default";
}

}  // namespace platform::d3d8::gl
