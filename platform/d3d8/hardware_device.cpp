#include "platform/d3d8/hardware_device.h"

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/hal_device.h"

namespace platform::d3d8 {

std::string HardwareDeviceUnavailableReason() {
    if (vk::DeviceCount() > 0 || gl::Driver() != nullptr) return "";
    std::string gl = gl::DriverUnavailableReason();
    if (gl.empty()) gl = "the OpenGL driver is not usable";
    std::string vulkan = vk::UnavailableReason();
    if (vulkan.empty()) vulkan = "no Vulkan device is usable";
    return vulkan + "; " + gl;
}

}  // namespace platform::d3d8
