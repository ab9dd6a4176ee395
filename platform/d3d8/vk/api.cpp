/*
 * Fills tables of Vulkan function pointers at run time. The order is fixed: LoadLoader obtains
 * vkGetInstanceProcAddr and the functions needed to create an instance, LoadInstanceFunctions
 * needs that pointer and the created instance, and LoadDeviceFunctions needs a device and
 * vkGetDeviceProcAddr from the instance table. Each step returns false and leaves a message in
 * `error` when a required function is absent; the table may then be partly filled.
 */
#include "platform/d3d8/vk/api.h"

#include <dlfcn.h>

namespace platform::d3d8::vk {

bool LoadLoader(InstanceApi* api, std::string* error) {
    // The loader stays open for the rest of the process: the instance lives as long.
    void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!loader) {
        *error = "the Vulkan loader libvulkan.so.1 is not installed";
        return false;
    }
    // The only symbol taken from the library by dlsym; the other pointers are obtained through it
    // or through vkGetDeviceProcAddr.
    api->vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(loader, "vkGetInstanceProcAddr"));
    if (!api->vkGetInstanceProcAddr) {
        *error = "the Vulkan loader has no vkGetInstanceProcAddr";
        return false;
    }
    // A null instance is how Vulkan asks for the global functions, which can be called before an
    // instance exists.
    auto global = [&](const char* name) { return api->vkGetInstanceProcAddr(VK_NULL_HANDLE, name); };
    api->vkCreateInstance = reinterpret_cast<PFN_vkCreateInstance>(global("vkCreateInstance"));
    api->vkEnumerateInstanceVersion = reinterpret_cast<PFN_vkEnumerateInstanceVersion>(global("vkEnumerateInstanceVersion"));
    api->vkEnumerateInstanceLayerProperties =
        reinterpret_cast<PFN_vkEnumerateInstanceLayerProperties>(global("vkEnumerateInstanceLayerProperties"));
    api->vkEnumerateInstanceExtensionProperties =
        reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(global("vkEnumerateInstanceExtensionProperties"));
    if (!api->vkCreateInstance || !api->vkEnumerateInstanceLayerProperties ||
        !api->vkEnumerateInstanceExtensionProperties) {
        *error = "the Vulkan loader lacks its global functions";
        return false;
    }
    // This function arrived with Vulkan 1.1, so its absence marks a 1.0 loader. It is tested apart
    // from the others to give that case its own message.
    if (!api->vkEnumerateInstanceVersion) {
        *error = "the Vulkan loader offers Vulkan 1.0 only";
        return false;
    }
    return true;
}

bool LoadInstanceFunctions(VkInstance instance, InstanceApi* api, std::string* error) {
    bool ok = true;
// Expanded once per name in the function list: the name serves as table member, as PFN_ type
// suffix and as lookup string. A missing function does not stop the loading, so `error` ends up
// naming the last one missing.
#define TESSARY_VK_LOAD(name)                                                                         \
    api->name = reinterpret_cast<PFN_##name>(api->vkGetInstanceProcAddr(instance, #name));            \
    if (!api->name) {                                                                                 \
        *error = "the Vulkan instance lacks " #name;                                                  \
        ok = false;                                                                                   \
    }
    TESSARY_VK_INSTANCE_FUNCTIONS(TESSARY_VK_LOAD)
#undef TESSARY_VK_LOAD
    // Present only with the debug-utils extension; used only when it is.
    api->vkCreateDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        api->vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    api->vkDestroyDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        api->vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    // The two debug-utils pointers do not affect the result: they may be null even on success, so
    // test them before calling.
    return ok;
}

bool LoadDeviceFunctions(const InstanceApi& instanceApi, VkDevice device, DeviceApi* api, std::string* error) {
    bool ok = true;
// Pointers from vkGetDeviceProcAddr belong to the device they were asked for, so each VkDevice
// needs its own DeviceApi.
#define TESSARY_VK_LOAD(name)                                                                  \
    api->name = reinterpret_cast<PFN_##name>(instanceApi.vkGetDeviceProcAddr(device, #name));  \
    if (!api->name) {                                                                          \
        *error = "the Vulkan device lacks " #name;                                             \
        ok = false;                                                                            \
    }
    TESSARY_VK_DEVICE_FUNCTIONS(TESSARY_VK_LOAD)
#undef TESSARY_VK_LOAD
    return ok;
}

// Returns string literals, which the caller must not free and may keep for as long as it likes.
const char* ResultName(VkResult result) {
    switch (result) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    // Other codes share this text, even non-error ones such as VK_INCOMPLETE, so a caller that
    // needs to tell them apart must report the number itself.
    default: return "a Vulkan error";
    }
}

}  // namespace platform::d3d8::vk
