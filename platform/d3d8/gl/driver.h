// The system's OpenGL drivers as the hardware device sees them: one per EGL device,
// whether it is usable, and what it really offers, read once per process.
//
// Every device EGL enumerates (egl_displays.h) is a driver of its own when its display
// opens, an OpenGL 3.3 core context comes up on it and at least one back-buffer
// format renders; a device that fails any of these is passed over, with the reason.
// The display the driver was reached through before devices were listed (surfaceless,
// else EGL's default) is a driver too, unless EGL says it lives on a device already
// listed, or cannot say and some device is listed: so Mesa's software device, which
// is also the surfaceless display's, is listed once, and where EGL cannot enumerate
// its devices the default display is the one driver, as before.
//
// The drivers can be switched off for the whole process with the environment variable
// TESSARY_GL=off (also "0", "no", "false"), and for a stretch of a test with
// ScopedDriverOff; the Direct3D object then offers no OpenGL adapter, exactly as on a
// machine without a driver.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gpu/target_formats.h"

namespace platform::d3d8::gl {

struct EglDisplay;

// A sample position in pixels from the pixel centre (+x right, +y down).
struct DriverSamplePosition {
    float x = 0;
    float y = 0;
};

using gpu::FormatFacts;

// `targets`: the back-buffer formats that render, in the order of CandidateTargetFormats.
struct DriverFacts : gpu::TargetFacts {
    std::string renderer;  // GL_RENDERER: what the adapter's description names
    std::string vendor;
    std::string version;
    std::string displayKind;  // how its EGL display is reached: "device", "surfaceless" or "default"
    // Which display it is, for people: "EGL device 0 (software)", "the surfaceless display".
    std::string place;
    const EglDisplay* display = nullptr;  // where its contexts are made; kept for the process
    uint32_t maxTextureSize = 0;
    uint32_t maxTargetSize = 0;  // largest renderbuffer side
    // GL_SUBPIXEL_BITS: the driver's word for the bits of sub-pixel precision it
    // positions geometry with; absent when the query fails.
    std::optional<uint32_t> subpixelBits;
    // Where the driver places the samples of each multisample count it offers, in its
    // own sample order, converted to device positions (GL position - 0.5 per axis).
    std::map<uint32_t, std::vector<DriverSamplePosition>> samplePositions;
};

// The usable drivers, in EGL's order of devices; empty when none is usable or they
// are switched off. The first call that finds them on opens them; later calls return
// the same facts, which live as long as the process.
const std::vector<DriverFacts>& Drivers();
// Driver `device` of Drivers(), or null past the last.
const DriverFacts* Driver(uint32_t device);
uint32_t DriverCount();

// Why Drivers() is empty: the switch, or what failed on each display tried ("OpenGL
// on EGL device 0 (software): ..."); empty while a driver is usable.
std::string DriverUnavailableReason();

// The displays tried and passed over, each as "EGL device 1 (/dev/dri/renderD129):
// the driver cannot make an OpenGL 3.3 core context"; empty while switched off.
std::vector<std::string> PassedOver();

// True while the drivers are switched off by the environment or a ScopedDriverOff.
bool DriverSwitchedOff();

// Switches the drivers off for the guard's lifetime (nesting is allowed).
class ScopedDriverOff {
public:
    ScopedDriverOff();
    ~ScopedDriverOff();
    ScopedDriverOff(const ScopedDriverOff&) = delete;
    ScopedDriverOff& operator=(const ScopedDriverOff&) = delete;
};

// For the guard's lifetime the drivers are found as where EGL cannot enumerate its
// devices: the default display alone (nesting is allowed). Its drivers are read
// once, as the enumerated ones are, and kept beside them.
class ScopedDeviceEnumerationOff {
public:
    ScopedDeviceEnumerationOff();
    ~ScopedDeviceEnumerationOff();
    ScopedDeviceEnumerationOff(const ScopedDeviceEnumerationOff&) = delete;
    ScopedDeviceEnumerationOff& operator=(const ScopedDeviceEnumerationOff&) = delete;
};

}  // namespace platform::d3d8::gl
