// Whether the Direct3D object offers the hardware device (HAL), and why not: the
// programs say so when they run on the reference device alone.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Why the Direct3D object (CreateDirect3D) offers no hardware device on its adapters:
// for Vulkan and then for OpenGL, the driver is switched off, or what failed when it
// was opened. Empty while it offers one. The first call opens the drivers, as the
// Direct3D object does.
std::string HardwareDeviceUnavailableReason();

// Where the OpenGL adapter `adapter` reaches its driver, which tells apart two
// adapters of the same renderer: "EGL device 0 (software)", "EGL device 1
// (/dev/dri/renderD128)", "the surfaceless display". Empty for any other adapter.
std::string OpenGlDisplayOf(UINT adapter);

// The rendering devices that are no adapter because their driver is not usable on
// them, each with the API and why: "OpenGL on EGL device 1 (/dev/dri/renderD129): the
// driver cannot make an OpenGL 3.3 core context". Empty while every device is offered.
std::vector<std::string> DevicesPassedOver();

}  // namespace platform::d3d8
