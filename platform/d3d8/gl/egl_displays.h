// The EGL displays the OpenGL device can draw on, one per device it reaches.
//
// Where EGL lists its devices (EGL_EXT_device_enumeration with EGL_EXT_device_query
// and EGL_EXT_platform_device), every device it enumerates has a display of its own,
// from eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device). Beside them there is
// the display the driver was reached through before devices were listed: a surfaceless
// display (EGL_MESA_platform_surfaceless), else EGL's default display. EGL says which
// device that one lives on where it can (EGL_EXT_device_query), so the driver list
// (driver.h) need not offer the same device twice.
//
// Displays are opened and initialised when asked for and never terminated: EGL hands
// out the same display again for the same platform and device, so one that one list
// has finished with may still be in use by another.
#pragma once

#include <epoxy/egl.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::d3d8::gl {

enum class DisplayKind { Device, Surfaceless, Default };

struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;  // initialised; EGL_NO_DISPLAY when it did not open
    EGLDeviceEXT device = EGL_NO_DEVICE_EXT;  // the device it lives on, where EGL says
    DisplayKind kind = DisplayKind::Default;
    // How it is reached, for people: "EGL device 0 (software)", "EGL device 1
    // (/dev/dri/renderD128)", "the surfaceless display", "the default display".
    std::string name;
    std::string error;  // why it did not open
};

// True when `name` is a whole word of the space-separated extension list `list`.
bool HasExtension(const char* list, const char* name);

// True when EGL can list its devices and open a display on each.
bool CanEnumerateDevices();

// A display for each device EGL enumerates, in EGL's order (those that do not open
// carry their error); empty where EGL cannot enumerate.
std::vector<std::unique_ptr<EglDisplay>> DeviceDisplays();

// The display of the driver without device enumeration: surfaceless where Mesa
// offers it, else EGL_DEFAULT_DISPLAY.
std::unique_ptr<EglDisplay> DefaultDisplay();

// "device", "surfaceless" or "default".
const char* KindName(DisplayKind kind);

}  // namespace platform::d3d8::gl
