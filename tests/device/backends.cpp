#include "backends.h"

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/gl_backend.h"
#include "platform/d3d8/null/null_backend.h"
#include "platform/d3d8/ref/ref_backend.h"
#include "platform/d3d8/vk/driver.h"
#include "platform/d3d8/vk/vk_backend.h"
#include "tests/support/vulkan_validation.h"

namespace devicetest {

const std::vector<BackendEntry>& Backends() {
    static const std::vector<BackendEntry> entries = {
        {"Ref", [](std::string*) { return std::make_unique<platform::d3d8::ref::RefBackend>(); }, true},
        {"Null", [](std::string*) { return std::make_unique<platform::d3d8::NullBackend>(); }, false},
        {"Gl",
         [](std::string* why) -> std::unique_ptr<platform::d3d8::Backend> {
             if (!platform::d3d8::gl::Driver()) {
                 *why = "no usable OpenGL driver: " + platform::d3d8::gl::DriverUnavailableReason();
                 return nullptr;
             }
             return platform::d3d8::gl::GlBackend::Create(why);
         },
         true},
        {"Vk",
         [](std::string* why) -> std::unique_ptr<platform::d3d8::Backend> {
             if (!tessary::testing::RequestVulkanValidation()) {
                 *why = "the Vulkan instance runs without the validation layer";
                 return nullptr;
             }
             const std::vector<platform::d3d8::vk::DeviceFacts>& devices = platform::d3d8::vk::Devices();
             if (devices.empty()) {
                 *why = "no usable Vulkan device: " + platform::d3d8::vk::DevicesUnavailableReason();
                 return nullptr;
             }
             return platform::d3d8::vk::VkBackend::Create(devices.front(), why);
         },
         true},
    };
    return entries;
}

}  // namespace devicetest
