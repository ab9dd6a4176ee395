/*
 * Simulates exhausted device memory through one process-wide record, which ScopedMemoryFailure
 * arms and resets and MemoryFailureTakes consults.
 */
#include "platform/d3d8/vk/memory_failure.h"

namespace platform::d3d8::vk {
namespace {

struct Armed {
    bool on = false;
    MemoryUse use = MemoryUse::Target;
    uint32_t after = 0;  // allocations still let through
    uint32_t failed = 0;
};

Armed& TheFailure() {
    static Armed armed;
    return armed;
}

}  // namespace

ScopedMemoryFailure::ScopedMemoryFailure(MemoryUse use, uint32_t after) {
    TheFailure() = Armed{true, use, after, 0};
}

ScopedMemoryFailure::~ScopedMemoryFailure() { TheFailure() = Armed{}; }

uint32_t ScopedMemoryFailure::Failed() const { return TheFailure().failed; }

// With after at 2, two matching calls pass and later ones fail. Other uses leave the countdown
// alone.
bool MemoryFailureTakes(MemoryUse use) {
    Armed& armed = TheFailure();
    if (!armed.on || armed.use != use) return false;
    if (armed.after > 0) {
        --armed.after;
        return false;
    }
    ++armed.failed;
    return true;
}

}  // namespace platform::d3d8::vk
