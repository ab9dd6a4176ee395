// Allocation failures at the device boundary. The standard library reports a failed
// allocation by throwing std::bad_alloc; a device call reports it by its result:
// E_OUTOFMEMORY, or D3DERR_OUTOFVIDEOMEMORY for a render target. The device runs the
// work of every call that allocates (creation, Reset, resources, state blocks,
// drawing, clearing, presenting, inspection) through RanOutOfMemory, so that no
// exception leaves a device call.
#pragma once

#include <new>

namespace platform::d3d8 {

// Runs `work`; true when an allocation inside it failed, which then ended it.
template <typename Work>
bool RanOutOfMemory(Work&& work) {
    try {
        work();
        return false;
    } catch (const std::bad_alloc&) {
        return true;
    }
}

}  // namespace platform::d3d8
