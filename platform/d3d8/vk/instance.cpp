/*
 * Builds the one Vulkan instance of the process on demand and answers why there is none.
 * GetInstance first asks the two off switches, a nesting counter and an environment variable, and
 * then goes to a function-local static that runs MakeInstance a single time and keeps its result,
 * success or failure. Validation is therefore decided at that first use: RequestValidation has to
 * come before it to have an effect. With validation on, the layer's messages go through Record to
 * stderr and into a process-wide list that Messages copies and TakeMessages empties.
 */
#include "platform/d3d8/vk/instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platform::d3d8::vk {
namespace {

constexpr char kValidationLayer[] = "VK_LAYER_KHRONOS_validation";

// A depth and not a flag, so that ScopedVulkanOff objects can nest: with two alive, the end of the
// inner one leaves 1 and Vulkan stays off.
int& SwitchedOffDepth() {
    static int depth = 0;
    return depth;
}

bool& ValidationRequested() {
    static bool requested = false;
    return requested;
}

// Compares the whole value without regard to case: "OFF" matches "off", while "off " with a
// trailing space does not. An unset variable matches nothing, so both switches below default to
// false.
bool EnvironmentSays(const char* name, std::initializer_list<const char*> words) {
    const char* value = std::getenv(name);
    if (!value) return false;
    for (const char* word : words)
        if (strcasecmp(value, word) == 0) return true;
    return false;
}

bool EnvironmentSaysOff() { return EnvironmentSays("TESSARY_VK", {"off", "0", "no", "false"}); }
bool EnvironmentAsksValidation() { return EnvironmentSays("TESSARY_VK_VALIDATION", {"1", "on", "yes", "true"}); }

std::vector<std::string>& MessageList() {
    static std::vector<std::string> messages;
    return messages;
}

// The severity bits grow with gravity, so >= sorts them into kinds. Data or its text may be null,
// which leaves the message empty after the prefix.
VKAPI_ATTR VkBool32 VKAPI_CALL Record(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                      VkDebugUtilsMessageTypeFlagsEXT, const VkDebugUtilsMessengerCallbackDataEXT* data,
                                      void*) {
    const char* kind = severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT     ? "error"
                       : severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT ? "warning"
                                                                                     : "info";
    std::string text = std::string("Vulkan ") + kind + ": " + (data && data->pMessage ? data->pMessage : "");
    std::fprintf(stderr, "%s\n", text.c_str());
    MessageList().push_back(std::move(text));
    // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would ask the layer
    // to abort it.
    return VK_FALSE;
}

// Vulkan's usual pair of calls: the first, without an array, gives the count, and the second fills
// an array of that size.
bool HasLayer(const InstanceApi& api, const char* name) {
    uint32_t count = 0;
    api.vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    api.vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const VkLayerProperties& layer : layers)
        if (std::strcmp(layer.layerName, name) == 0) return true;
    return false;
}

// The outcome of MakeInstance, kept for the whole process. The instance counts as usable only when
// ok is set, which is the last step; earlier exits leave it false.
struct Made {
    Instance instance;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    std::string reason;
    bool ok = false;
};

Made MakeInstance() {
    Made made;
    Instance& in = made.instance;
    if (!LoadLoader(&in.api, &made.reason)) return made;
    uint32_t version = 0;
    // vkEnumerateInstanceVersion is asked before vkCreateInstance because a 1.0 loader has to be
    // turned down here, before an instance exists.
    if (in.api.vkEnumerateInstanceVersion(&version) != VK_SUCCESS || version < VK_API_VERSION_1_1) {
        made.reason = "the Vulkan loader offers a version older than 1.1";
        return made;
    }
    // A loader with 1.2 gives 1.2, and one with 1.4 gives 1.3. The same value goes into the
    // application info below.
    in.apiVersion = version < VK_API_VERSION_1_3 ? version : VK_API_VERSION_1_3;
    const bool validate = ValidationRequested() || EnvironmentAsksValidation();
    std::vector<const char*> layers;
    std::vector<const char*> extensions;
    if (validate) {
        // Naming a missing layer would make vkCreateInstance fail, so it is looked up first and
        // the reason can say what to install.
        if (!HasLayer(in.api, kValidationLayer)) {
            made.reason =
                "validation was asked for, but the Khronos validation layer is not installed (Debian's "
                "vulkan-validationlayers)";
            // Asked for by the user: say why Vulkan's adapters are missing.
            if (EnvironmentAsksValidation())
                std::fprintf(stderr,
                             "Vulkan: TESSARY_VK_VALIDATION asks for the Khronos validation layer, which is not "
                             "installed (Debian's vulkan-validationlayers): no Vulkan adapter is offered\n");
            return made;
        }
        layers.push_back(kValidationLayer);
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "Tessary";
    app.pEngineName = "Tessary";
    app.apiVersion = in.apiVersion;
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger.pfnUserCallback = Record;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    info.enabledLayerCount = uint32_t(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = uint32_t(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // The messenger also hears the creation and destruction of the instance itself.
    if (validate) info.pNext = &messenger;
    const VkResult result = in.api.vkCreateInstance(&info, nullptr, &in.instance);
    if (result != VK_SUCCESS) {
        made.reason = std::string("vkCreateInstance failed with ") + ResultName(result);
        return made;
    }
    // These functions are looked up through the instance handle, so this has to follow
    // vkCreateInstance. The messenger's creation below depends on it.
    if (!LoadInstanceFunctions(in.instance, &in.api, &made.reason)) return made;
    if (validate) {
        // The structure chained to pNext hears just the instance's creation and destruction; this
        // lasting messenger covers the calls between. Its function belongs to an extension, so the
        // pointer is tested before the call.
        if (!in.api.vkCreateDebugUtilsMessengerEXT ||
            in.api.vkCreateDebugUtilsMessengerEXT(in.instance, &messenger, nullptr, &made.messenger) != VK_SUCCESS) {
            made.reason = "the validation layer's messenger could not be made";
            return made;
        }
        in.validated = true;
    }
    made.ok = true;
    return made;
}

// The instance is made once and never destroyed: devices of the process may use it
// until the process ends, and the driver's own teardown at exit is enough.
const Made& TheInstance() {
    static const Made made = MakeInstance();
    return made;
}

}  // namespace

bool VulkanSwitchedOff() { return SwitchedOffDepth() > 0 || EnvironmentSaysOff(); }

// Switching off hides the instance without destroying it: once the last ScopedVulkanOff ends, the
// same pointer comes back, unless the environment says off.
const Instance* GetInstance() {
    if (VulkanSwitchedOff()) return nullptr;
    const Made& made = TheInstance();
    return made.ok ? &made.instance : nullptr;
}

// The switches are tested before TheInstance(), so asking for the reason while Vulkan is off does
// not create an instance.
std::string InstanceUnavailableReason() {
    if (SwitchedOffDepth() > 0) return "Vulkan is switched off";
    if (EnvironmentSaysOff()) return "Vulkan is switched off by TESSARY_VK";
    return TheInstance().reason;
}

ScopedVulkanOff::ScopedVulkanOff() { ++SwitchedOffDepth(); }
ScopedVulkanOff::~ScopedVulkanOff() { --SwitchedOffDepth(); }

void RequestValidation() { ValidationRequested() = true; }

// False also when there is no instance at all. The question itself may create the instance, which
// settles validation for the process.
bool InstanceUnvalidated() {
    const Instance* instance = GetInstance();
    return instance && !instance->validated;
}

std::vector<std::string> Messages() { return MessageList(); }

// The swap leaves the shared list empty, so a later call returns just what was recorded since.
std::vector<std::string> TakeMessages() {
    std::vector<std::string> taken;
    taken.swap(MessageList());
    return taken;
}

}  // namespace platform::d3d8::vk
