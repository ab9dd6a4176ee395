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
//
// A device out of memory can be played for a stretch of a test with
// ScopedMemoryFailure: the driver then refuses the device memory of one use.
#pragma once

#include <cstdint>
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

// What the Vulkan device allocates device memory for: the back buffer (its images
// and the buffer its picture is read back through), the copies of textures (their
// images and the buffers they are uploaded from) and the copies of vertices.
enum class MemoryUse { Target, Texture, Vertices };

// While one lives, the Vulkan device's allocations of device memory for `use` fail
// as the driver's do when the device has none left (VK_ERROR_OUT_OF_DEVICE_MEMORY),
// once the first `after` of them have succeeded; the objects they were for are made
// and then destroyed, as on a real failure. One at a time, on the thread that uses
// the devices.
class ScopedMemoryFailure {
public:
    explicit ScopedMemoryFailure(MemoryUse use, uint32_t after = 0);
    ~ScopedMemoryFailure();
    ScopedMemoryFailure(const ScopedMemoryFailure&) = delete;
    ScopedMemoryFailure& operator=(const ScopedMemoryFailure&) = delete;
    // How many allocations it has failed so far.
    uint32_t Failed() const;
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
