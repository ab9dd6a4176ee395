// Inputs on which the front end's vector kernels are compared with the scalar path,
// both by the device's own check before it trusts a level (front_end_levels.h) and
// by the tests: vertex positions of every kind the kernels treat apart (NaN,
// infinities, huge values, 1/w of zero, below zero and tiny, the guard band, on and
// half-way between snapping steps, a screen x next to a tie of snapping) under
// transforms affine, perspective, axis by axis with zeros of either sign, and any;
// and triangle lists' corners, tiny, wide and flat, with the outcodes the first
// look treats apart. A fixed sequence from a seed, the same on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/front_end.h"
#include "platform/d3d8/ref/rasterizer.h"

namespace platform::d3d8::ref {

// A run of vertices of one draw.
struct VertexRun {
    VertexLayout layout;
    Matrix transform;
    ClipSetup clip;
    std::vector<uint8_t> data;
    uint32_t stride;
    uint32_t count;
};

class KernelInputs {
public:
    explicit KernelInputs(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}

    // 0 .. n - 1.
    uint32_t Below(uint32_t n);
    double Real(double lo, double hi);

    // `count` vertices, pre-transformed or not, with a viewport and a transform.
    VertexRun Vertices(uint32_t count);
    // Triangles t < count of a list: corners at entries [3t, 3t + 3) of `v` (which
    // must have room for them).
    void Triangles(uint32_t count, FrontEndVertices* v);

    // The sample patterns the first look is compared under: each sample count,
    // masks that keep some samples or none, and antialiasing off.
    static std::span<const RasterConfig> Patterns();

private:
    float Value();
    float Rhw();
    Matrix Transform();

    uint32_t state_;
};

}  // namespace platform::d3d8::ref
