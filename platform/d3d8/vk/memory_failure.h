// The device's side of ScopedMemoryFailure (switches.h): whether an allocation of
// device memory for a use is to fail as if the device had none left.
#pragma once

#include "platform/d3d8/vk/switches.h"

namespace platform::d3d8::vk {

// True when a ScopedMemoryFailure for `use` fails this allocation (and counts it).
bool MemoryFailureTakes(MemoryUse use);

}  // namespace platform::d3d8::vk
