// The coverage questions the measurements ask of a prepared rig: whether one pixel
// is lit by a draw, and the binary search for where a moving edge stops lighting it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "rig.h"

namespace report {

// A coverage question about one draw, indexed by a step: 1 lit, 0 dark, -1 the
// device failed.
using Probe = std::function<int(int64_t)>;

// The largest n in [lo, hi] for which `lit` holds, when it holds at lo, not at hi,
// and changes once in between. Absent when the ends do not hold that; `failed` set
// when the device failed.
std::optional<int64_t> LastLit(int64_t lo, int64_t hi, const Probe& lit, bool* failed);

// Draws `triangles` with only the samples of `mask`: 1 when pixel (x, y) shows them,
// 0 when not, -1 when the device failed (the rig says why).
int LitAt(Rig& rig, std::span<const Vertex> triangles, DWORD mask, uint32_t x, uint32_t y);

// A white vertex at screen position (x, y).
Vertex At(double x, double y);

}  // namespace report
