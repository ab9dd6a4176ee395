// The seam between the front end (front_end.cpp) and its vector kernels, one per
// instruction set, each in a file of its own built with that instruction set's
// flags (front_end_kernel.h). Only plain data crosses it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d8::ref {

// A draw's constants as the scalar stages work them out.
struct FrontEndConstants {
    double m[4][4];                                         // the combined transform
    double xScale, xOffset, yScale, yOffset;  // the screen mapping of x and y
    double xLow, xHigh, yLow, yHigh;  // guard band: xOffset + G, G - xOffset, likewise y
    double left, right, top, bottom;  // screen rejection bounds
    double minW;
    bool clipDepth;
    bool preTransformed;
};

// Where the kernels write: arrays with room for the vertices of one call.
struct FrontEndOutput {
    uint32_t* code;
    int32_t* snapX;
    int32_t* snapY;
};

// A chunk of a triangle list as the first look takes it (list_looks.h): the front
// end's arrays for its 3 * count vertices, with room for `room` entries each (the
// kernels read whole vectors, some past the chunk's end); the early rejection's
// tables ([first * 16 + span]) and kept samples; the sample pattern's offsets (1/16
// pixel) and the culling.
struct ListLookInput {
    const uint32_t* code;
    const int32_t* snapX;
    const int32_t* snapY;
    uint32_t count;
    size_t room;
    const uint32_t* byColumn;
    const uint32_t* byRow;
    uint32_t keep;
    int32_t ox[16], oy[16];
    uint32_t cull;  // 0 none, 1 triangles with area < 0 (D3DCULL_CCW), 2 those with area > 0 (D3DCULL_CW)
};

// Each looks at the leading whole groups of its width of the chunk's triangles,
// lists in `look` (in order) those that need a closer look, sets `*looks` to how
// many, and returns how many triangles it looked at; the rest is the caller's.
uint32_t ListLooksSse2(const ListLookInput& in, uint32_t* look, uint32_t* looks);
uint32_t ListLooksAvx2(const ListLookInput& in, uint32_t* look, uint32_t* looks);
uint32_t ListLooksAvx512(const ListLookInput& in, uint32_t* look, uint32_t* looks);

// Each processes the leading whole groups of its width of the `count` vertices at
// `data` and returns how many it processed; the rest is the caller's.
uint32_t FrontEndSse2(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                      const FrontEndOutput& out);
uint32_t FrontEndAvx2(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                      const FrontEndOutput& out);
uint32_t FrontEndAvx512(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                        const FrontEndOutput& out);

// The kernels of one instruction set (KernelsOf, front_end_levels.h).
struct FrontEndKernels {
    uint32_t (*frontEnd)(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                         const FrontEndOutput& out);
    uint32_t (*listLooks)(const ListLookInput& in, uint32_t* look, uint32_t* looks);
};

}  // namespace platform::d3d8::ref
