// Pixels where a triangle has no one colour that two correct devices must agree on,
// found from the scene's own geometry, for the comparison of a GPU device against
// the reference device. A device shades a pixel at its centre, from planes it fits
// through the triangle's corners; two kinds of pixel are marked:
//
// Beyond the horizon: samples of the pixel lie inside a perspective triangle while
// its centre lies beyond the triangle's horizon, the line on the screen where the
// interpolated 1/w reaches 0 (or within 1/64 of the corners' largest 1/w of it).
// There the perspective-correct value divides by a 1/w that is not positive or next
// to nothing: the reference device takes the screen-linear value of its own clipped
// piece, a driver its own division, and neither is the triangle's.
//
// Unstable planes: samples of the pixel lie inside a triangle whose interpolated
// attributes at the pixel centre change by more than kAttributeStep (below) when one
// corner moves by half a snapping step (1/512 pixel) in x and y, the most that
// snapping moves it. A driver fits its planes in float through the positions it was
// given, the reference device in double through its snapped ones; on slivers,
// triangles smaller than a snapping step and steep perspective the two values
// differ by more than that, and both are the triangle's.
//
// Sliver coverage: samples within 1/256 pixel of a triangle narrower than 1/128
// pixel and within 1/128 of two of its edges. Whether the driver covers them is
// decided by its snapping and edge arithmetic on a triangle thinner than a
// snapping step (its corners moved by up to half a step), where the reference
// device's snapped sliver and the given one may cover different samples.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace tessary::testing {

// The pixels of a target of width x height: for each, the samples (bit i: sample i
// of the standard pattern, bit 0 alone without multisampling) that lie in a triangle
// without one colour there.
struct UnstablePixels {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> samples;
};

// The attributes of a corner that the devices interpolate, each in units of the
// change that counts (kAttributeStep): colour channels in steps of 2 levels, texture
// coordinates in eighths of a texel of a 64-texel texture.
constexpr size_t kMostAttributes = 12;  // diffuse and specular channels, two coordinate sets
constexpr double kColourUnit = 1.0 / 2, kTexCoordUnit = 64.0 * 8;
constexpr double kAttributeStep = 1;
using Attributes = std::array<double, kMostAttributes>;

// A corner on the screen, in the device's pixels (pixel centres at whole numbers),
// with its 1/w and attributes.
struct ScreenCorner {
    double x = 0, y = 0, q = 1;
    Attributes attr{};
};

// The triangles of a draw of `type` with `primitives`, as index triples into its vertices.
std::vector<std::array<uint32_t, 3>> DrawTriangles(D3DPRIMITIVETYPE type, uint32_t primitives, size_t vertices);

// Marks the unstable pixels of pre-transformed triangles (corners as the device
// is given them: x, y and rhw), in a target of `samples`; with `centreCoverage`
// (multisample antialiasing off) a covered pixel centre writes every sample.
void MarkPreTransformed(const std::vector<ScreenCorner>& corners, D3DPRIMITIVETYPE type, uint32_t primitives,
                        D3DMULTISAMPLE_TYPE samples, bool centreCoverage, UnstablePixels* pixels);

// A transformed corner: its clip-space position (D3D's 0 <= z <= w) and attributes.
struct ClipCorner {
    std::array<double, 4> clip{};
    Attributes attr{};
};

// Marks the pixels beyond the horizon and the unstable pixels of transformed
// triangles, through viewport `vp`.
void MarkTransformed(const std::vector<ClipCorner>& corners, D3DPRIMITIVETYPE type, uint32_t primitives,
                     const D3DVIEWPORT8& vp, D3DMULTISAMPLE_TYPE samples, bool centreCoverage,
                     UnstablePixels* pixels);

}  // namespace tessary::testing
