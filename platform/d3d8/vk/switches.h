// The process's switches of the Vulkan device, which name no Vulkan type.
//
// Validation: with TESSARY_VK_VALIDATION=1 in the environment (or after
// RequestValidation(), which tests call before the first use) the process's Vulkan
// instance (instance.h) loads the Khronos validation layer and a debug messenger
// records every message it reports and writes it to standard error. Without the
// layer installed the request fails the instance, so a test that asked for
// validation cannot pass without it.
//
// Vulkan can be switched off for the whole process with TESSARY_VK=off (also "0",
// "no", "false"), and for a stretch of a test with ScopedVulkanOff; the Direct3D
// object then offers no Vulkan adapter, exactly as on a machine without Vulkan.
#pragma once

#include <string>
#include <vector>

namespace platform::d3d8::vk {

// True while Vulkan is switched off by the environment or a ScopedVulkanOff.
bool VulkanSwitchedOff();

class ScopedVulkanOff {
public:
    ScopedVulkanOff();
    ~ScopedVulkanOff();
    ScopedVulkanOff(const ScopedVulkanOff&) = delete;
    ScopedVulkanOff& operator=(const ScopedVulkanOff&) = delete;
};

// Asks for the validation layer; takes effect only before the instance is made.
void RequestValidation();

// The messages the validation layer (or the driver through the messenger) has
// reported since the process began, in order; TakeMessages empties the list.
std::vector<std::string> Messages();
std::vector<std::string> TakeMessages();

// True when the process's instance exists and was made without the validation layer.
bool InstanceUnvalidated();

}  // namespace platform::d3d8::vk
