/*
 * Puts the findings of the Vulkan and OpenGL drivers into words for a user, asking the drivers
 * afresh on each call and keeping nothing itself.
 */
#include "platform/d3d8/hardware_device.h"

#include "platform/d3d8/adapters.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/hal_device.h"

namespace platform::d3d8 {

std::string HardwareDeviceUnavailableReason() {
    // One device of either API is enough for an empty answer.
    if (vk::DeviceCount() > 0 || gl::DriverCount() > 0) return "";
    // A name before :: is looked up among namespaces and types, so this string does not hide the
    // namespace in its own initialiser.
    std::string gl = gl::DriverUnavailableReason();
    if (gl.empty()) gl = "the OpenGL driver is not usable";
    std::string vulkan = vk::UnavailableReason();
    if (vulkan.empty()) vulkan = "no Vulkan device is usable";
    return vulkan + "; " + gl;
}

std::string OpenGlDisplayOf(UINT adapter) {
    AdapterPlace place;
    if (!PlaceOf(adapter, &place) || place.api != DeviceApi::OpenGL) return "";
    const gl::DriverFacts* driver = gl::Driver(place.device);
    return driver ? driver->place : "";
}

std::vector<std::string> DevicesPassedOver() {
    std::vector<std::string> passed;
    for (const std::string& why : gl::PassedOver()) passed.push_back("OpenGL on " + why);
    return passed;
}

}  // namespace platform::d3d8
