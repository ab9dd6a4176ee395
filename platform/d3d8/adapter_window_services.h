// The window services of the devices the Direct3D object creates: the platform's
// (core/window_services.h), which know adapters as monitors, with each adapter
// ordinal turned into its monitor (adapters.h). So a device on any adapter of a
// monitor goes fullscreen on that monitor, holds it, and reads its desktop mode.
#pragma once

#include "platform/d3d8/core/window_services.h"

namespace platform::d3d8 {

WindowServices& AdapterWindowServices();

}  // namespace platform::d3d8
