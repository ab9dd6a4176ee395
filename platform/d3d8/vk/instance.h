// The process's Vulkan instance: made once, on first use, and kept, as the OpenGL
// device keeps its EGL display. Vulkan 1.1 or newer through the system's loader.
//
// Validation: with TESSARY_VK_VALIDATION=1 in the environment (or after
// RequestValidation(), which tests call before the first use) the instance loads the
// Khronos validation layer and a debug messenger records every message it reports
// and writes it to standard error. Without the layer installed the request fails the
// instance, so a test that asked for validation cannot pass without it.
//
// Vulkan can be switched off for the whole process with TESSARY_VK=off (also "0",
// "no", "false"), and for a stretch of a test with ScopedVulkanOff; the Direct3D
// object then offers no Vulkan adapter, exactly as on a machine without Vulkan.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/vk/api.h"

namespace platform::d3d8::vk {

struct Instance {
    VkInstance instance = VK_NULL_HANDLE;
    InstanceApi api;
    uint32_t apiVersion = 0;  // what the loader offers, capped at the version asked for
    bool validated = false;   // the validation layer is loaded
};

// The instance, or null when Vulkan is unusable or switched off.
const Instance* GetInstance();
// Why GetInstance() returns null; empty while it does not.
std::string InstanceUnavailableReason();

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

}  // namespace platform::d3d8::vk
