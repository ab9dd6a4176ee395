// The system's Vulkan devices as the hardware device sees them: every physical device
// of the instance that can serve as the device, with what it really offers, read
// once per process.
//
// A physical device is usable when it offers Vulkan 1.1 or newer, has a graphics
// queue, a logical device comes up on it, at least one back-buffer format renders
// and the texture format samples with linear filtering. The sample counts of a format
// are those in both framebufferColorSampleCounts and the format's own image
// properties; 2 to 16 only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gpu/target_formats.h"
#include "platform/d3d8/vk/api.h"

namespace platform::d3d8::vk {

using gpu::FormatFacts;

// `targets`: the back-buffer formats that render, in the order of CandidateTargetFormats.
struct DeviceFacts : gpu::TargetFacts {
    uint32_t index = 0;  // in the instance's enumeration
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    std::string name;        // deviceName
    uint32_t apiVersion = 0;  // the device's, as it reports it
    uint32_t driverVersion = 0;
    uint32_t vendorId = 0, deviceId = 0;
    std::string driverName, driverInfo;  // VkPhysicalDeviceDriverProperties, where given
    uint8_t uuid[VK_UUID_SIZE] = {};
    uint32_t queueFamily = 0;  // the graphics queue's family
    uint32_t maxImageSide = 0;  // maxImageDimension2D
    uint32_t maxViewportSide = 0;
    bool standardSampleLocations = false;
    uint32_t subPixelPrecisionBits = 0, subTexelPrecisionBits = 0, mipmapPrecisionBits = 0;
    bool sampleLocationsExtension = false;  // VK_EXT_sample_locations is offered
    bool maintenance4 = false;  // the maintenance4 feature (core in 1.3) is offered
    // VK_EXT_custom_border_color with its customBorderColors feature: any border colour.
    bool customBorderColours = false;

    // "Vulkan 1.3": the API version the device offers, major and minor.
    std::string ApiName() const;
};

// The usable devices, in enumeration order; empty when Vulkan is unusable or off.
const std::vector<DeviceFacts>& Devices();
// Why there is no usable device; empty while there is one.
std::string DevicesUnavailableReason();

// The capabilities a device on `facts` reports (see hal_device.h).
void GetCaps(const DeviceFacts& facts, UINT adapter, D3DCAPS8* caps);

// Vulkan's standard sample locations are the points of the standard patterns of
// platform/d3d8/sample_positions.h, in the same order, once the framebuffer's pixel
// corner is moved to the device's pixel centre.

}  // namespace platform::d3d8::vk
