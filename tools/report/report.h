// What the report says about one device: each sample pattern measured against what
// the device reports, and the device's rasterisation and texturing conventions.
// Positions are in pixels from the pixel centre, +x right, +y down; the centre of
// pixel (x, y) is the screen point (x, y).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
struct FillRule {
    bool top = false;
    bool left = false;
    bool bottom = false;
    bool right = false;
    bool operator==(const FillRule&) const = default;
};

struct DeviceReport {
    std::string device;       // "REF" or "HAL"
    uint32_t adapter = 0;
    std::string description;  // the adapter's description
    std::vector<PatternResult> patterns;  // ascending sample counts
    // Once per device; absent when the measurement failed (see `notes`).
    std::optional<uint32_t> subpixelBits;
    std::optional<FillRule> fillRule;
    std::optional<Point> textureSample;
    std::optional<uint32_t> filterWeightBits;
    std::optional<uint32_t> filterLevels;  // distinct values seen between two texels
    std::vector<std::string> notes;  // what could not be measured, and why
};

}  // namespace report
