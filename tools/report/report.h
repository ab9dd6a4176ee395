// What the report says about one device: each sample pattern measured against what
// the device reports, and the device's rasterisation and texturing conventions.
// Positions are in pixels from the pixel centre, +x right, +y down; the centre of
// pixel (x, y) is the screen point (x, y).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/device_rules.h"

namespace report {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct SampleResult {
    uint32_t index = 0;
    std::optional<Point> measured;  // absent when the sample's coverage could not be found
    std::optional<Point> reported;  // absent when the device does not say
    std::string note;               // why a position is absent
    // Both are there and equal.
    bool Agree() const { return measured && reported && *measured == *reported; }
};

struct PatternResult {
    uint32_t samples = 1;  // 1: no multisampling
    std::vector<SampleResult> positions;
    // The measured positions are the standard pattern of this count, in its order.
    bool standard = false;
};

// Which edges of a shape own a sample that lies exactly on them.
using FillRule = platform::d3d8::TieOwners;
using Rounding = platform::d3d8::SnapRounding;

// The finest vertex grid the sub-pixel search tells apart: 16 bits means 16 or more.
constexpr uint32_t kMaxSubpixelBits = 16;
// The finest weight grid the filter search tells apart: 16 bits means 16 or more.
constexpr uint32_t kMaxFilterWeightBits = 16;

struct DeviceReport {
    std::string device;       // "REF" or "HAL"
    uint32_t adapter = 0;
    std::string description;  // the adapter's description
    // The EGL display an OpenGL hardware device draws on ("EGL device 0 (software)"),
    // which tells apart two adapters of one renderer; empty for every other device.
    std::string display;
    std::vector<PatternResult> patterns;  // ascending sample counts
    // Once per device; absent when the measurement failed (see `notes`).
    std::optional<uint32_t> subpixelBits;
    // How a vertex halfway between two grid points snaps; absent when it could not
    // be told (the report says "unknown").
    std::optional<Rounding> rounding;
    std::optional<FillRule> fillRule;
    std::optional<Point> textureSample;
    std::optional<uint32_t> filterWeightBits;
    std::optional<uint32_t> filterLevels;  // distinct values seen between two texels (at most 256)
    // What the device says of the same figures; absent where it does not say.
    platform::d3d8::DeviceRules reported;
    std::vector<std::string> notes;  // what could not be measured, and why

    // The figure reached the finest grid the report itself can tell.
    bool SubpixelAtLeast() const { return subpixelBits && *subpixelBits >= kMaxSubpixelBits; }
    bool FilterAtLeast() const { return filterWeightBits && *filterWeightBits >= kMaxFilterWeightBits; }
};

}  // namespace report
