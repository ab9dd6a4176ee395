// Temporary: installs a display with these monitors.
#pragma once

#include <vector>

#include "platform/display/display.h"

namespace tessary_test {
void InstallMonitors(std::vector<platform::display::Monitor> monitors);
}  // namespace tessary_test
