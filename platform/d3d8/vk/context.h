// A logical device on one physical device, with its one graphics queue, one command
// buffer that records everything the device does until the next submission, and the
// memory helpers the target, textures and vertices share.
//
// Work is recorded and submitted in batches: Submit ends the command buffer, submits
// it, waits for the fence and begins a new one, so that when it returns every earlier
// command has finished and host-visible memory holds its results. A submission or
// wait that reports VK_ERROR_DEVICE_LOST makes the context lost for good; the
// backend then makes a new one on Reset.
//
// CreateBuffer and CreateImage fail, leaving nothing behind, when the driver has no
// memory for them, or when a ScopedMemoryFailure (switches.h) refuses it for what
// they serve: an image drawn into and a read-back buffer are the back buffer's, a
// vertex buffer the vertices', any other image and an upload buffer a texture's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d8/vk/api.h"
#include "platform/d3d8/vk/driver.h"
#include "platform/d3d8/vk/instance.h"

namespace platform::d3d8::vk {

// A buffer in host-visible, coherent memory, mapped while it lives.
struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    VkDeviceSize size = 0;
};

// A 2D colour image with one level and one view.
struct Image {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

class Context {
public:
    // A context on `device`, or null with the reason in `error`.
    static std::unique_ptr<Context> Create(const DeviceFacts& device, std::string* error);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const DeviceApi& Api() const { return api_; }
    VkDevice Device() const { return device_; }
    const DeviceFacts& Facts() const { return facts_; }
    // The command buffer being recorded.
    VkCommandBuffer Commands() const { return commands_; }

    // Submits what was recorded and waits for it; false when the device is lost (or
    // was lost before).
    bool Submit();
    bool Lost() const { return lost_; }
    // For tests: behave as if the driver had reported VK_ERROR_DEVICE_LOST.
    void MarkLost() { lost_ = true; }

    bool CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, Buffer* buffer);
    void Destroy(Buffer* buffer);
    bool CreateImage(uint32_t width, uint32_t height, VkFormat format, uint32_t samples, VkImageUsageFlags usage,
                     Image* image);
    void Destroy(Image* image);

    // Records a barrier that makes every earlier command's writes visible to every
    // later command and moves `image` from layout `from` to `to`.
    void Transition(VkImage image, VkImageLayout from, VkImageLayout to);
    // Records a barrier between every earlier and every later command, with no layout change.
    void FullBarrier();
    // Records a barrier that makes earlier transfers' writes visible to the host.
    void HostBarrier();

private:
    explicit Context(const DeviceFacts& facts) : facts_(facts) {}
    bool Allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags flags, VkDeviceMemory* memory);
    bool Begin();

    DeviceFacts facts_;
    const Instance* instance_ = nullptr;
    DeviceApi api_;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    VkCommandPool pool_ = VK_NULL_HANDLE;
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    VkFence fence_ = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties memory_{};
    bool lost_ = false;
};

}  // namespace platform::d3d8::vk
