// Settings of the reference device's drawing that tests and benchmarks choose: the
// path (the exact scalar stages one after another, or the fast path, which gives the
// same bytes with early rejection, vector instructions and threads) and how many
// threads the fast path uses. They are read when a draw starts; changing them while
// another thread draws is not supported.
#pragma once

#include <cstdint>

namespace platform::d3d8::ref {

enum class RasterPath { Scalar, Fast };

// The fast path is the default.
void SetRasterPath(RasterPath path);
RasterPath CurrentRasterPath();

// 0 (the default) means one thread per processor the machine offers.
void SetThreadCount(uint32_t count);
// The count in effect: at least 1.
uint32_t ThreadCount();

}  // namespace platform::d3d8::ref
