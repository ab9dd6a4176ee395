// The Vulkan entry points the device uses, loaded from the system's loader
// (libvulkan.so.1) at run time, so that a machine without the loader runs as one
// without a Vulkan driver. Nothing links against the loader.
//
// One table per process for the loader's and the instance's functions, and one per
// logical device for the device's own (fetched through vkGetDeviceProcAddr).
#pragma once

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <string>

namespace platform::d3d8::vk {

#define TESSARY_VK_INSTANCE_FUNCTIONS(X)        \
    X(vkDestroyInstance)                        \
    X(vkEnumeratePhysicalDevices)               \
    X(vkGetPhysicalDeviceProperties)            \
    X(vkGetPhysicalDeviceProperties2)           \
    X(vkGetPhysicalDeviceFeatures)              \
    X(vkGetPhysicalDeviceFeatures2)             \
    X(vkGetPhysicalDeviceFormatProperties)      \
    X(vkGetPhysicalDeviceImageFormatProperties) \
    X(vkGetPhysicalDeviceMemoryProperties)      \
    X(vkGetPhysicalDeviceQueueFamilyProperties) \
    X(vkEnumerateDeviceExtensionProperties)     \
    X(vkCreateDevice)                           \
    X(vkGetDeviceProcAddr)

#define TESSARY_VK_DEVICE_FUNCTIONS(X)   \
    X(vkDestroyDevice)                   \
    X(vkGetDeviceQueue)                  \
    X(vkDeviceWaitIdle)                  \
    X(vkQueueSubmit)                     \
    X(vkQueueWaitIdle)                   \
    X(vkCreateFence)                     \
    X(vkDestroyFence)                    \
    X(vkWaitForFences)                   \
    X(vkResetFences)                     \
    X(vkAllocateMemory)                  \
    X(vkFreeMemory)                      \
    X(vkMapMemory)                       \
    X(vkUnmapMemory)                     \
    X(vkCreateBuffer)                    \
    X(vkDestroyBuffer)                   \
    X(vkGetBufferMemoryRequirements)     \
    X(vkBindBufferMemory)                \
    X(vkCreateImage)                     \
    X(vkDestroyImage)                    \
    X(vkGetImageMemoryRequirements)      \
    X(vkBindImageMemory)                 \
    X(vkCreateImageView)                 \
    X(vkDestroyImageView)                \
    X(vkCreateSampler)                   \
    X(vkDestroySampler)                  \
    X(vkCreateRenderPass)                \
    X(vkDestroyRenderPass)               \
    X(vkCreateFramebuffer)               \
    X(vkDestroyFramebuffer)              \
    X(vkCreateShaderModule)              \
    X(vkDestroyShaderModule)             \
    X(vkCreatePipelineCache)             \
    X(vkDestroyPipelineCache)            \
    X(vkCreatePipelineLayout)            \
    X(vkDestroyPipelineLayout)           \
    X(vkCreateGraphicsPipelines)         \
    X(vkDestroyPipeline)                 \
    X(vkCreateDescriptorSetLayout)       \
    X(vkDestroyDescriptorSetLayout)      \
    X(vkCreateDescriptorPool)            \
    X(vkDestroyDescriptorPool)           \
    X(vkResetDescriptorPool)             \
    X(vkAllocateDescriptorSets)          \
    X(vkUpdateDescriptorSets)            \
    X(vkCreateCommandPool)               \
    X(vkDestroyCommandPool)              \
    X(vkAllocateCommandBuffers)          \
    X(vkResetCommandBuffer)              \
    X(vkBeginCommandBuffer)              \
    X(vkEndCommandBuffer)                \
    X(vkCmdBeginRenderPass)              \
    X(vkCmdEndRenderPass)                \
    X(vkCmdBindPipeline)                 \
    X(vkCmdBindVertexBuffers)            \
    X(vkCmdBindDescriptorSets)           \
    X(vkCmdPushConstants)                \
    X(vkCmdSetViewport)                  \
    X(vkCmdSetScissor)                   \
    X(vkCmdDraw)                         \
    X(vkCmdClearAttachments)             \
    X(vkCmdPipelineBarrier)              \
    X(vkCmdCopyBufferToImage)            \
    X(vkCmdCopyImageToBuffer)

#define TESSARY_VK_DECLARE(name) PFN_##name name = nullptr;

// The loader's and the instance's functions.
struct InstanceApi {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
    PFN_vkCreateInstance vkCreateInstance = nullptr;
    PFN_vkEnumerateInstanceVersion vkEnumerateInstanceVersion = nullptr;
    PFN_vkEnumerateInstanceLayerProperties vkEnumerateInstanceLayerProperties = nullptr;
    PFN_vkEnumerateInstanceExtensionProperties vkEnumerateInstanceExtensionProperties = nullptr;
    PFN_vkCreateDebugUtilsMessengerEXT vkCreateDebugUtilsMessengerEXT = nullptr;
    PFN_vkDestroyDebugUtilsMessengerEXT vkDestroyDebugUtilsMessengerEXT = nullptr;
    TESSARY_VK_INSTANCE_FUNCTIONS(TESSARY_VK_DECLARE)
};

// A logical device's functions.
struct DeviceApi {
    TESSARY_VK_DEVICE_FUNCTIONS(TESSARY_VK_DECLARE)
};

// Opens the loader and fetches its global functions; false with the reason in `error`.
bool LoadLoader(InstanceApi* api, std::string* error);
// Fetches the instance's functions for `instance`; false when one is missing.
bool LoadInstanceFunctions(VkInstance instance, InstanceApi* api, std::string* error);
// Fetches `device`'s functions; false when one is missing.
bool LoadDeviceFunctions(const InstanceApi& instanceApi, VkDevice device, DeviceApi* api, std::string* error);

// "VK_ERROR_DEVICE_LOST" and the like, for messages.
const char* ResultName(VkResult result);

}  // namespace platform::d3d8::vk
