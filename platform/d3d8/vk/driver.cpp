/*
 * Finds the physical devices that can serve as a display adapter here and records what each one
 * can do. FindDevices walks the instance's devices and hands each to ReadFacts, which fills a
 * DeviceFacts and gives a reason when a requirement is not met. The small helpers above it answer
 * single questions about formats, extensions and whether a logical device comes up. The result is
 * built once, on first use, and kept; Devices and DevicesUnavailableReason read from it unless
 * Vulkan is switched off. Context::Create later relies on these facts when it chooses the queue
 * family and features.
 */
#include "platform/d3d8/vk/driver.h"

#include <cstring>

#include "platform/d3d8/vk/formats.h"
#include "platform/d3d8/vk/instance.h"

namespace platform::d3d8::vk {
namespace {

// The uses a back-buffer image is checked for: drawn into, sampled, and copied from. Renders and
// SampleCounts must ask with the same set, since a driver's answer depends on it.
constexpr VkImageUsageFlags kTargetUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                           VK_IMAGE_USAGE_TRANSFER_SRC_BIT;

// The sample counts (2 and up) a colour image of `format` is made with.
std::vector<uint32_t> SampleCounts(const InstanceApi& api, VkPhysicalDevice device, VkFormat format,
                                   VkSampleCountFlags framebufferCounts) {
    VkImageFormatProperties properties{};
    if (api.vkGetPhysicalDeviceImageFormatProperties(device, format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL,
                                                     kTargetUsage, 0, &properties) != VK_SUCCESS)
        return {};
    std::vector<uint32_t> counts;
    // Each count doubles as its own flag bit, so `samples` can be masked directly. If the image
    // allows 1, 2, 4 and 8 (0b1111) and framebuffers allow 1 and 4 (0b0101), only 4 is kept. An
    // empty list means the format works with a single sample only.
    for (uint32_t samples = 2; samples <= 16; samples *= 2)
        if ((properties.sampleCounts & framebufferCounts & samples) != 0) counts.push_back(samples);
    return counts;
}

// Asks two things: whether the format has the features for blending, sampling and copying out, and
// whether an optimally tiled 2D image with exactly these uses can be made. The limits that come
// back are not needed here; only success counts.
bool Renders(const InstanceApi& api, VkPhysicalDevice device, VkFormat format) {
    VkFormatProperties properties{};
    api.vkGetPhysicalDeviceFormatProperties(device, format, &properties);
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_SRC_BIT;
    if ((properties.optimalTilingFeatures & needed) != needed) return false;
    VkImageFormatProperties image{};
    return api.vkGetPhysicalDeviceImageFormatProperties(device, format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL,
                                                        kTargetUsage, 0, &image) == VK_SUCCESS;
}

bool SamplesTextures(const InstanceApi& api, VkPhysicalDevice device) {
    VkFormatProperties properties{};
    api.vkGetPhysicalDeviceFormatProperties(device, kTextureFormat, &properties);
    // Linear filtering and being copied into are asked for together with sampling, because a
    // format may offer one without the others. Comparing with the whole mask demands the three at
    // once.
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT |
                                        VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    return (properties.optimalTilingFeatures & needed) == needed;
}

bool HasExtension(const InstanceApi& api, VkPhysicalDevice device, const char* name) {
    uint32_t count = 0;
    // The first call only yields the number of extensions, the second fills the list. The null
    // layer name asks for the driver's own extensions.
    api.vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    api.vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
    for (const VkExtensionProperties& e : extensions)
        if (std::strcmp(e.extensionName, name) == 0) return true;
    return false;
}

// True when a logical device with one graphics queue comes up (and goes again).
bool DeviceComesUp(const InstanceApi& api, VkPhysicalDevice physical, uint32_t family) {
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    VkDevice device = VK_NULL_HANDLE;
    if (api.vkCreateDevice(physical, &info, nullptr, &device) != VK_SUCCESS) return false;
    // No DeviceApi is loaded for this short-lived device, so its one needed function is fetched
    // directly. A device that does not offer it counts as not coming up.
    auto destroy = reinterpret_cast<PFN_vkDestroyDevice>(api.vkGetDeviceProcAddr(device, "vkDestroyDevice"));
    if (destroy) destroy(device, nullptr);
    return destroy != nullptr;
}

// The facts of one physical device, or false (with the reason) when it cannot serve.
bool ReadFacts(const Instance& in, VkPhysicalDevice physical, DeviceFacts* facts, std::string* why) {
    const InstanceApi& api = in.api;
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    VkPhysicalDeviceSampleLocationsPropertiesEXT locations{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    VkPhysicalDeviceProperties plain{};
    // The plain 1.0 query comes first because its version tells whether
    // vkGetPhysicalDeviceProperties2, core since 1.1, may be used below.
    api.vkGetPhysicalDeviceProperties(physical, &plain);
    facts->physical = physical;
    facts->name = plain.deviceName;
    facts->apiVersion = plain.apiVersion;
    if (plain.apiVersion < VK_API_VERSION_1_1) {
        *why = facts->name + " offers Vulkan older than 1.1";
        return false;
    }
    facts->sampleLocationsExtension = HasExtension(api, physical, VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME);
    // Driver properties are core in 1.2 and an extension before it.
    const bool driverProperties = plain.apiVersion >= VK_API_VERSION_1_2 ||
                                  HasExtension(api, physical, VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME);
    // Builds the chain of extra structures the device understands: `next` is the slot where the
    // following one is attached. A structure the device does not know must stay out of it.
    void** next = &properties.pNext;
    if (driverProperties) {
        *next = &driver;
        next = &driver.pNext;
    }
    if (facts->sampleLocationsExtension) *next = &locations;
    api.vkGetPhysicalDeviceProperties2(physical, &properties);
    const VkPhysicalDeviceLimits& limits = properties.properties.limits;
    facts->driverVersion = plain.driverVersion;
    facts->vendorId = plain.vendorID;
    facts->deviceId = plain.deviceID;
    // This is the pipeline cache's UUID, which tells whether cached pipeline data fits this device
    // and driver.
    std::memcpy(facts->uuid, plain.pipelineCacheUUID, sizeof facts->uuid);
    // Without the structure in the chain nothing was written to `driver`, so the two strings keep
    // their defaults.
    if (driverProperties) {
        facts->driverName = driver.driverName;
        facts->driverInfo = driver.driverInfo;
    }
    facts->maxImageSide = limits.maxImageDimension2D;
    // Keeps the smaller of width and height, so that a square of this side fits: limits of 16384
    // by 8192 give 8192.
    facts->maxViewportSide = limits.maxViewportDimensions[0] < limits.maxViewportDimensions[1]
                                 ? limits.maxViewportDimensions[0]
                                 : limits.maxViewportDimensions[1];
    facts->standardSampleLocations = limits.standardSampleLocations == VK_TRUE;
    facts->subPixelPrecisionBits = limits.subPixelPrecisionBits;
    facts->subTexelPrecisionBits = limits.subTexelPrecisionBits;
    facts->mipmapPrecisionBits = limits.mipmapPrecisionBits;

    uint32_t familyCount = 0;
    api.vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    api.vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
    bool found = false;
    // Takes the lowest-numbered family with graphics and at least one queue. If family 0 only
    // computes and family 1 draws, queueFamily becomes 1. Context::Create takes its single queue
    // from it.
    for (uint32_t i = 0; i < familyCount && !found; ++i) {
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0 && families[i].queueCount > 0) {
            facts->queueFamily = i;
            found = true;
        }
    }
    if (!found) {
        *why = facts->name + " has no graphics queue";
        return false;
    }
    VkPhysicalDeviceFeatures features{};
    api.vkGetPhysicalDeviceFeatures(physical, &features);
    {
        VkPhysicalDeviceMaintenance4Features maintenance4{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_FEATURES};
        VkPhysicalDeviceCustomBorderColorFeaturesEXT border{
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT};
        VkPhysicalDeviceFeatures2 features2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
        // The same chaining as for the properties. The maintenance4 structure is only passed from
        // 1.3 on, and the border structure only with its extension.
        void** next = &features2.pNext;
        if (plain.apiVersion >= VK_API_VERSION_1_3) {
            *next = &maintenance4;
            next = &maintenance4.pNext;
        }
        const bool borderExtension = HasExtension(api, physical, VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
        if (borderExtension) *next = &border;
        api.vkGetPhysicalDeviceFeatures2(physical, &features2);
        // Both facts need the version or extension as well as the driver's yes, because
        // Context::Create enables the feature on the strength of the fact alone.
        facts->maintenance4 = plain.apiVersion >= VK_API_VERSION_1_3 && maintenance4.maintenance4 == VK_TRUE;
        facts->customBorderColours = borderExtension && border.customBorderColors == VK_TRUE;
    }
    // A hard requirement: Context::Create switches clip distances on for each device it opens.
    if (!features.shaderClipDistance) {
        *why = facts->name + " has no clip distances";
        return false;
    }
    if (!SamplesTextures(api, physical)) {
        *why = facts->name + " cannot sample R8G8B8A8 textures with linear filtering";
        return false;
    }
    // Formats the device cannot render are left out without failing it; the others keep the
    // candidates' order, each with its multisample counts.
    for (D3DFORMAT format : gpu::CandidateTargetFormats()) {
        const VkFormat vkFormat = TargetFormatOf(format).format;
        if (!Renders(api, physical, vkFormat)) continue;
        facts->targets.push_back(
            FormatFacts{format, SampleCounts(api, physical, vkFormat, limits.framebufferColorSampleCounts)});
    }
    if (facts->targets.empty()) {
        *why = facts->name + " renders none of the back-buffer formats";
        return false;
    }
    // Comes after the family search because it opens a real device on that queue family.
    if (!DeviceComesUp(api, physical, facts->queueFamily)) {
        *why = "no logical device comes up on " + facts->name;
        return false;
    }
    return true;
}

// Holds the usable devices, or, when there are none, the reason why. The reason stays empty as
// soon as one device serves, even if others were turned away.
struct Found {
    std::vector<DeviceFacts> devices;
    std::string reason;
};

Found FindDevices() {
    Found found;
    const Instance* in = GetInstance();
    if (!in) {
        found.reason = InstanceUnavailableReason();
        return found;
    }
    uint32_t count = 0;
    in->api.vkEnumeratePhysicalDevices(in->instance, &count, nullptr);
    std::vector<VkPhysicalDevice> physical(count);
    in->api.vkEnumeratePhysicalDevices(in->instance, &count, physical.data());
    // The second call writes back how many handles it really filled in, which may be fewer than
    // the first call announced.
    physical.resize(count);
    std::string reasons;
    for (uint32_t i = 0; i < count; ++i) {
        DeviceFacts facts;
        // The index is the place in Vulkan's own list, not in `devices`: if the first of three is
        // turned away, the remaining two keep 1 and 2.
        facts.index = i;
        std::string why;
        if (ReadFacts(*in, physical[i], &facts, &why)) {
            found.devices.push_back(std::move(facts));
        } else {
            // Reasons are joined with "; ", so two rejected devices give one line such as "A has
            // no graphics queue; B has no clip distances".
            reasons += (reasons.empty() ? "" : "; ") + why;
        }
    }
    if (found.devices.empty()) found.reason = count == 0 ? "the Vulkan loader finds no device" : reasons;
    return found;
}

const Found& TheDevices() {
    // Built on the first call and kept until the process ends, so references to it stay valid; a
    // device that appears later is not noticed. C++ runs this initialisation once even when
    // threads race for it.
    static const Found found = FindDevices();
    return found;
}

}  // namespace


std::string DeviceFacts::ApiName() const {
    // The patch number is left out: version 1.3.250 reads "Vulkan 1.3".
    return "Vulkan " + std::to_string(VK_API_VERSION_MAJOR(apiVersion)) + "." +
           std::to_string(VK_API_VERSION_MINOR(apiVersion));
}

const std::vector<DeviceFacts>& Devices() {
    static const std::vector<DeviceFacts> none;
    // The switch is asked on each call and before the search, so a switched-off Vulkan does not
    // start it, and a list already found is hidden rather than thrown away.
    if (VulkanSwitchedOff()) return none;
    return TheDevices().devices;
}

std::string DevicesUnavailableReason() {
    // Tests the switch first, as Devices does, so that the reason matches the empty list a caller
    // has just been given.
    if (VulkanSwitchedOff()) return InstanceUnavailableReason();
    return TheDevices().reason;
}

}  // namespace platform::d3d8::vk
