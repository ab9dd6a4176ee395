/*
 * Turns validation on for this process and the programs it starts, and converts the messages the
 * layer has collected into failures of the current test.
 */
#include "tests/support/vulkan_validation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/vk/switches.h"

namespace tessary::testing {

bool RequestVulkanValidation() {
    platform::d3d8::vk::RequestValidation();
    ::setenv("TESSARY_VK_VALIDATION", "1", 1);
    if (platform::d3d8::vk::InstanceUnvalidated()) {
        ADD_FAILURE() << "the process's Vulkan instance was made without the validation layer";
        return false;
    }
    return true;
}

void ExpectNoVulkanMessages() {
    // ADD_FAILURE does not stop the loop, so one run lists them all.
    for (const std::string& message : platform::d3d8::vk::TakeMessages()) ADD_FAILURE() << message;
}

}  // namespace tessary::testing
