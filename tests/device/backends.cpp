/*
 * Lists the backends the suite can run on as factories in one static table, built on the first
 * call to Backends() and shared by later calls. Building the table makes no backend; that happens
 * when an entry's make is called, and each call makes a new one.
 */
#include "backends.h"

#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/null/null_backend.h"
#include "platform/d3d8/ref/ref_backend.h"
#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/vulkan_validation.h"

namespace devicetest {

const std::vector<BackendEntry>& Backends() {
    static const std::vector<BackendEntry> entries = {
        {"Ref", [](std::string*) { return std::make_unique<platform::d3d8::ref::RefBackend>(); }, true},
        {"Null", [](std::string*) { return std::make_unique<platform::d3d8::NullBackend>(); }, false},
        {"Gl", [](std::string* why) { return platform::d3d8::gl::CreateBackend(0, why); }, true},
        {"Vk",
         [](std::string* why) -> std::unique_ptr<platform::d3d8::Backend> {
             // Asked before the backend is created, so without the validation layer this entry
             // gives null and a reason.
             if (!tessary::testing::RequestVulkanValidation()) {
                 *why = "the Vulkan instance runs without the validation layer";
                 return nullptr;
             }
             return platform::d3d8::vk::CreateBackend(0, why);
         },
         true},
    };
    return entries;
}

}  // namespace devicetest
