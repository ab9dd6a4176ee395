// Whether the Direct3D object offers the hardware device (HAL), and why not: the
// programs say so when they run on the reference device alone.
#pragma once

#include <string>

namespace platform::d3d8 {

// Why the Direct3D object (CreateDirect3D) offers no hardware device on its adapters:
// for Vulkan and then for OpenGL, the driver is switched off, or what failed when it
// was opened. Empty while it offers one. The first call opens the drivers, as the
// Direct3D object does.
std::string HardwareDeviceUnavailableReason();

}  // namespace platform::d3d8
