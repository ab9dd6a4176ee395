#include "platform/d3d8/hardware_device.h"

#include "platform/d3d8/gl/driver.h"

namespace platform::d3d8 {

std::string HardwareDeviceUnavailableReason() {
    if (gl::Driver() != nullptr) return "";
    const std::string why = gl::DriverUnavailableReason();
    return why.empty() ? "the OpenGL driver is not usable" : why;
}

}  // namespace platform::d3d8
