// A display's refresh where the display gives no signal of its own: a virtual
// vertical blank `hz` times a second, counted from the zero of the monotonic clock,
// so that every wait at one rate ends on the same instants, as a monitor's do.
#pragma once

#include <cstdint>

namespace platform::display {

// The rate a monitor is taken to refresh at when it says none.
constexpr uint32_t kVirtualRefreshHz = 60;

// Sleeps until the next virtual vertical blank at `hz` (kVirtualRefreshHz when 0):
// at most one refresh period, and never returns before it.
void SleepUntilNextRefresh(uint32_t hz);

}  // namespace platform::display
