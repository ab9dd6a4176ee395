// The process's Vulkan instance: made once, on first use, and kept, as the OpenGL
// device keeps its EGL display. Vulkan 1.1 or newer through the system's loader.
//
// Validation and the switch that turns Vulkan off are in switches.h.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/vk/api.h"
#include "platform/d3d8/vk/switches.h"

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

}  // namespace platform::d3d8::vk
