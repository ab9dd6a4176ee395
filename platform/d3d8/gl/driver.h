// The system's OpenGL driver as the hardware device sees it: whether it is usable,
// and what it really offers, read from the driver once per process.
//
// The driver is usable when an EGL display opens, an OpenGL 3.3 core context comes
// up on it and at least one back-buffer format renders. It can be switched off for
// the whole process with the environment variable TESSARY_GL=off (also "0", "no",
// "false"), and for a stretch of a test with ScopedDriverOff; the Direct3D object
// then offers no hardware device, exactly as on a machine without a driver.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gpu/target_formats.h"

namespace platform::d3d8::gl {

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
    std::string displayKind;  // the kind of EGL display (see context.h)
    uint32_t maxTextureSize = 0;
    uint32_t maxTargetSize = 0;  // largest renderbuffer side
    // GL_SUBPIXEL_BITS: the driver's word for the bits of sub-pixel precision it
    // positions geometry with; absent when the query fails.
    std::optional<uint32_t> subpixelBits;
    // Where the driver places the samples of each multisample count it offers, in its
    // own sample order, converted to device positions (GL position - 0.5 per axis).
    std::map<uint32_t, std::vector<DriverSamplePosition>> samplePositions;
};

// The driver's facts, or null when it is not usable or is switched off. The first
// call that finds it on opens the driver; later calls return the same facts.
const DriverFacts* Driver();

// Why Driver() returns null: the switch, or what failed; empty while it is usable.
std::string DriverUnavailableReason();

// True while the driver is switched off by the environment or a ScopedDriverOff.
bool DriverSwitchedOff();

// Switches the driver off for the guard's lifetime (nesting is allowed).
class ScopedDriverOff {
public:
    ScopedDriverOff();
    ~ScopedDriverOff();
    ScopedDriverOff(const ScopedDriverOff&) = delete;
    ScopedDriverOff& operator=(const ScopedDriverOff&) = delete;
};

}  // namespace platform::d3d8::gl
