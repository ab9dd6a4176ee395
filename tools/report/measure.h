// The measurements, each made by drawing on a prepared rig and looking at what
// the window shows. Each returns its result, or nothing with the reason in `note`
// (a device call that failed, or coverage that does not behave as a point sample).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report.h"
#include "rig.h"

namespace report {

// Where one sample of a pixel lies and which edges own it when it lies exactly on
// them. The rig's back buffer has `samples` samples (1: no multisampling); the
// device draws with D3DRS_MULTISAMPLEMASK set to that sample alone. Edges move in
// steps of `step` pixel (a power of two); a step no finer than the device's own
// grid makes the position exact.
struct SampleMeasure {
    Point position;
    FillRule ties;
};
std::optional<SampleMeasure> MeasureSample(Rig& rig, uint32_t samples, uint32_t index, double step,
                                           std::string* note);

// How many fractional bits of a vertex position the device keeps: the grid it snaps
// vertices to is 2^-bits pixel. 16 means 16 or more. Needs a rig without multisampling.
std::optional<uint32_t> MeasureSubpixelBits(Rig& rig, std::string* note);

// How the device snaps a vertex that lies between two points of its grid of
// 2^-bits pixel: to the nearer point with ties to even, up or down, or truncated.
// Measured in x and in y, with vertices exactly halfway between grid points (one
// past an even grid index, one past an odd) and a quarter and three quarters of the
// way. Absent, with the reason, when the vertices land on no rule named here or on
// neither grid point, or when x and y round apart. Needs a rig without
// multisampling.
std::optional<Rounding> MeasureRounding(Rig& rig, uint32_t bits, std::string* note);

// Where point sampling takes its texel relative to the pixel centre, in pixels: the
// point whose texel the pixel shows when texel i covers pixel i exactly. To 1/256
// pixel. Needs a rig without multisampling.
std::optional<Point> MeasureTextureSample(Rig& rig, std::string* note);

// How many distinct values linear filtering gives between a black and a white
// texel, over 1024 evenly spaced positions from one texel centre to the next. Needs
// a rig without multisampling.
std::optional<uint32_t> MeasureFilterLevels(Rig& rig, std::string* note);

// How many bits the weight has that linear filtering gives each of two texels: the
// positions between the texels where the filtered value changes lie on a grid of
// 2^-bits of the way, found to 2^-16 (16 means 16 or more). Absent, with the
// reason, when the value does not change twice. Needs a rig without multisampling.
std::optional<uint32_t> MeasureFilterWeightBits(Rig& rig, std::string* note);

// The step MeasureSample uses on a device with `subpixelBits`: 1/256 pixel, or the
// device's grid when that is coarser (at most 1/4 pixel).
double PositionStep(std::optional<uint32_t> subpixelBits);

}  // namespace report
