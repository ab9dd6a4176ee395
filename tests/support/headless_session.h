// A fresh window layer on a fresh headless display, for the length of one test.
//
// The session plays a machine without a usable OpenGL or Vulkan driver unless a test
// asks for one: the Direct3D object then offers the reference device alone, so what
// a test checks does not depend on the machine it runs on. Tests of the OpenGL device
// pass Hardware::Driver (every usable EGL device is then an adapter), tests of the
// Vulkan device Hardware::Vulkan (and skip where the machine has no usable driver);
// each session offers that one API alone, and Hardware::All both, as the programs do.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/switches.h"
#include "platform/display/headless_display.h"

namespace tessary::testing {

enum class Hardware { Off, Driver, Vulkan, All };

class HeadlessSession {
public:
    explicit HeadlessSession(Hardware hardware = Hardware::Off);
    explicit HeadlessSession(std::vector<platform::display::Monitor> monitors, Hardware hardware = Hardware::Off);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    platform::display::HeadlessDisplay& display;

private:
    std::unique_ptr<platform::d3d8::gl::ScopedDriverOff> driverOff_;
    std::unique_ptr<platform::d3d8::vk::ScopedVulkanOff> vulkanOff_;
};

}  // namespace tessary::testing
