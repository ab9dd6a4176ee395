/*
 * Keeps the two drawing settings in process-wide atomics, so each load sees a whole value; the
 * relaxed order means they do not order other memory between threads.
 */
#include "platform/d3d8/ref/raster_settings.h"

#include <atomic>
#include <thread>

namespace platform::d3d8::ref {
namespace {

std::atomic<RasterPath> path{RasterPath::Fast};
std::atomic<uint32_t> threads{0};

}  // namespace

void SetRasterPath(RasterPath p) { path.store(p, std::memory_order_relaxed); }

RasterPath CurrentRasterPath() { return path.load(std::memory_order_relaxed); }

void SetThreadCount(uint32_t count) { threads.store(count, std::memory_order_relaxed); }

uint32_t ThreadCount() {
    const uint32_t chosen = threads.load(std::memory_order_relaxed);
    if (chosen > 0) return chosen;
    // The library may return 0 here when it cannot tell the count.
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1;
}

}  // namespace platform::d3d8::ref
