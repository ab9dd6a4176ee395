#include "platform/display/refresh.h"

#include <chrono>
#include <thread>

#include "platform/display/display.h"

namespace platform::display {

void SleepUntilNextRefresh(uint32_t hz) {
    using Clock = std::chrono::steady_clock;
    const std::chrono::nanoseconds period(1000000000LL / (hz != 0 ? hz : kVirtualRefreshHz));
    const std::chrono::nanoseconds now = Clock::now().time_since_epoch();
    // The blank after now: a caller that arrives on one waits a whole period.
    const std::chrono::nanoseconds next = (now / period + 1) * period;
    std::this_thread::sleep_until(Clock::time_point(next));
}

void Display::WaitForRefresh(uint32_t monitor) {
    SleepUntilNextRefresh(monitor < MonitorCount() ? GetMonitor(monitor).desktop.refreshRate : 0);
}

}  // namespace platform::display
