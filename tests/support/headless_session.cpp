/*
 * Puts a new headless display under the window layer for one test and turns off the graphics
 * drivers the test did not ask for. The constructors install the display first and then make the
 * switches; the destructor undoes the display while the switches still hold.
 */
#include "tests/support/headless_session.h"

#include <memory>

#include "platform/win/native.h"
#include "tests/support/vulkan_validation.h"

namespace tessary::testing {
namespace {

platform::display::HeadlessDisplay& Install(std::unique_ptr<platform::display::HeadlessDisplay> display) {
    platform::win::ResetWindowLayer();
    // Taken before the move, which empties `display`; the reference holds until another display is
    // made current.
    platform::display::HeadlessDisplay& ref = *display;
    platform::display::SetCurrent(std::move(display));
    return ref;
}

std::unique_ptr<platform::d3d8::gl::ScopedDriverOff> DriverSwitch(Hardware hardware) {
    if (hardware == Hardware::Driver || hardware == Hardware::All) return nullptr;
    return std::make_unique<platform::d3d8::gl::ScopedDriverOff>();
}

std::unique_ptr<platform::d3d8::vk::ScopedVulkanOff> VulkanSwitch(Hardware hardware) {
    if (hardware == Hardware::Vulkan || hardware == Hardware::All) {
        RequestVulkanValidation();
        return nullptr;
    }
    return std::make_unique<platform::d3d8::vk::ScopedVulkanOff>();
}

}  // namespace

HeadlessSession::HeadlessSession(Hardware hardware)
    : display(Install(std::make_unique<platform::display::HeadlessDisplay>())),
      driverOff_(DriverSwitch(hardware)),
      vulkanOff_(VulkanSwitch(hardware)) {}

HeadlessSession::HeadlessSession(std::vector<platform::display::Monitor> monitors, Hardware hardware)
    : display(Install(std::make_unique<platform::display::HeadlessDisplay>(std::move(monitors)))),
      driverOff_(DriverSwitch(hardware)), vulkanOff_(VulkanSwitch(hardware)) {}

HeadlessSession::~HeadlessSession() {
    // A null switch means that Vulkan was left on and validation requested, so its messages are
    // checked here.
    if (!vulkanOff_) ExpectNoVulkanMessages();
    platform::win::ResetWindowLayer();
    platform::display::SetCurrent(nullptr);
}

}  // namespace tessary::testing
