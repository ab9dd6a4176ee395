/*
 * Brings up a logical device and runs its work as one recorded batch at a time. Create turns
 * DeviceFacts into a device, queue, command pool, command buffer and fence, and leaves the command
 * buffer recording. Commands and barriers go into that buffer until Submit sends it, waits for it
 * and starts the next. Buffers and images get their memory through Allocate, and one that fails
 * halfway is taken apart by the matching Destroy. A batch that fails sets lost_, and from then on
 * Submit refuses work.
 */
#include "platform/d3d8/vk/context.h"

#include "platform/d3d8/vk/memory_failure.h"

namespace platform::d3d8::vk {
namespace {

// What a buffer's memory serves, by its usage: vertex copies, texture uploads, or
// the back buffer's read-back.
MemoryUse BufferUse(VkBufferUsageFlags usage) {
    // The order decides when several bits are set: a buffer with both the vertex and the
    // transfer-source bit counts as vertices. A buffer with neither bit, such as a transfer
    // destination, falls through to the back buffer.
    if (usage & VK_BUFFER_USAGE_VERTEX_BUFFER_BIT) return MemoryUse::Vertices;
    if (usage & VK_BUFFER_USAGE_TRANSFER_SRC_BIT) return MemoryUse::Texture;
    return MemoryUse::Target;
}

// An image drawn into belongs to the back buffer; every other one is a texture's.
MemoryUse ImageUse(VkImageUsageFlags usage) {
    return (usage & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) ? MemoryUse::Target : MemoryUse::Texture;
}

}  // namespace

std::unique_ptr<Context> Context::Create(const DeviceFacts& facts, std::string* error) {
    const Instance* in = GetInstance();
    if (!in) {
        *error = InstanceUnavailableReason();
        return nullptr;
    }
    // From here on the unique_ptr owns whatever has been made so far, so each early return below
    // lets the destructor take down the partial context.
    std::unique_ptr<Context> context(new Context(facts));
    // Set before the device exists, because the destructor may need the instance's
    // vkGetDeviceProcAddr to destroy a device whose own functions did not load.
    context->instance_ = in;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = facts.queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    // Pre-transformed programs drop the triangles of unusable vertices by a clip distance.
    VkPhysicalDeviceFeatures features{};
    // vkCreateDevice fails when asked for a feature the device lacks; ReadFacts in driver.cpp
    // turns away devices without clip distances, so this can be asked for without a test here.
    features.shaderClipDistance = VK_TRUE;
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.pEnabledFeatures = &features;
    // The programs declare every varying in both stages and may leave some unread:
    // maintenance4 (core in 1.3) makes such interfaces match without a warning.
    VkPhysicalDeviceMaintenance4Features maintenance4{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_FEATURES};
    maintenance4.maintenance4 = VK_TRUE;
    // Border colours other than Vulkan's three fixed ones, where the driver has them.
    VkPhysicalDeviceCustomBorderColorFeaturesEXT border{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT};
    border.customBorderColors = VK_TRUE;
    const char* borderExtension = VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME;
    // `next` points at the pNext slot that ends the chain. With both features the chain runs info,
    // maintenance4, border; with only the border colours info.pNext points straight at `border`;
    // with neither it stays null.
    const void** next = &info.pNext;
    if (facts.maintenance4) {
        *next = &maintenance4;
        next = const_cast<const void**>(&maintenance4.pNext);
    }
    if (facts.customBorderColours) {
        *next = &border;
        // The feature structure belongs to the extension, so the extension has to be enabled along
        // with it. maintenance4 needs no name here, since its fact is only true from Vulkan 1.3
        // on, where it is core.
        info.enabledExtensionCount = 1;
        info.ppEnabledExtensionNames = &borderExtension;
    }
    VkResult result = in->api.vkCreateDevice(facts.physical, &info, nullptr, &context->device_);
    if (result != VK_SUCCESS) {
        *error = std::string("vkCreateDevice failed with ") + ResultName(result);
        return nullptr;
    }
    // The device exists by now but its table may be incomplete; the destructor copes with a table
    // that lacks vkDestroyDevice.
    if (!LoadDeviceFunctions(in->api, context->device_, &context->api_, error)) return nullptr;
    const DeviceApi& api = context->api_;
    api.vkGetDeviceQueue(context->device_, facts.queueFamily, 0, &context->queue_);
    in->api.vkGetPhysicalDeviceMemoryProperties(facts.physical, &context->memory_);
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets Submit reset the one command buffer by itself; without this flag vkResetCommandBuffer
    // is not allowed on buffers from this pool.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = facts.queueFamily;
    if (api.vkCreateCommandPool(context->device_, &pool, nullptr, &context->pool_) != VK_SUCCESS) {
        *error = "vkCreateCommandPool failed";
        return nullptr;
    }
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = context->pool_;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // The fence starts unsignalled, as vkQueueSubmit requires. Begin comes last, so a context that
    // Create returns is already recording and its user can add commands at once.
    if (api.vkAllocateCommandBuffers(context->device_, &allocate, &context->commands_) != VK_SUCCESS ||
        api.vkCreateFence(context->device_, &fence, nullptr, &context->fence_) != VK_SUCCESS || !context->Begin()) {
        *error = "the Vulkan device's command buffer could not be made";
        return nullptr;
    }
    return context;
}

// Buffers and images are not tracked here: their owners must pass them to Destroy before the
// context goes, because Vulkan wants a device's objects gone before the device itself.
Context::~Context() {
    if (device_ == VK_NULL_HANDLE) return;
    // A lost context skips the wait. The pointer test covers a device whose functions did not all
    // load.
    if (!lost_ && api_.vkDeviceWaitIdle) api_.vkDeviceWaitIdle(device_);
    if (fence_) api_.vkDestroyFence(device_, fence_, nullptr);
    // Destroying the pool also frees commands_, so the command buffer has no call of its own.
    if (pool_) api_.vkDestroyCommandPool(device_, pool_, nullptr);
    if (api_.vkDestroyDevice) {
        api_.vkDestroyDevice(device_, nullptr);
    } else {
        // Reached when loading the device's functions stopped before vkDestroyDevice was filled
        // in; it is fetched once more so that the device does not leak.
        auto destroy =
            reinterpret_cast<PFN_vkDestroyDevice>(instance_->api.vkGetDeviceProcAddr(device_, "vkDestroyDevice"));
        if (destroy) destroy(device_, nullptr);
    }
}

bool Context::Begin() {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // Each recording is submitted once and then reset, which is what this flag promises the
    // driver.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    return api_.vkBeginCommandBuffer(commands_, &begin) == VK_SUCCESS;
}

// Must be called outside a render pass, since the command buffer cannot be ended inside one. On
// success the context is recording again with an empty buffer, so state bound earlier, such as
// pipelines and descriptor sets, has to be bound anew.
bool Context::Submit() {
    if (lost_) return false;
    VkResult result = api_.vkEndCommandBuffer(commands_);
    if (result == VK_SUCCESS) {
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands_;
        result = api_.vkQueueSubmit(queue_, 1, &submit, fence_);
    }
    // Waits with no practical time limit. Once the fence signals, the command buffer is no longer
    // pending and may be reset, and resources used by the batch may be destroyed or rewritten.
    if (result == VK_SUCCESS) result = api_.vkWaitForFences(device_, 1, &fence_, VK_TRUE, UINT64_MAX);
    if (result != VK_SUCCESS) {
        // Device loss, or memory so short that nothing more can be trusted: both leave
        // the device unusable until it is made anew.
        lost_ = true;
        return false;
    }
    // The fence must be unsignalled again before the next vkQueueSubmit uses it.
    api_.vkResetFences(device_, 1, &fence_);
    api_.vkResetCommandBuffer(commands_, 0);
    if (!Begin()) {
        // Without a recording buffer later commands would have nowhere to go, so this counts as a
        // loss too, even though the batch itself finished.
        lost_ = true;
        return false;
    }
    return true;
}

// Takes the first memory type that the resource accepts and that has at least the properties in
// `flags`. With memoryTypeBits 0b0110, type 0 is skipped by the mask; if type 1 lacks a wanted
// flag, type 2 is used. Flags of 0 accept each type the mask allows. When the chosen type's
// allocation fails the search ends there.
bool Context::Allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags flags, VkDeviceMemory* memory) {
    for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
        if ((needs.memoryTypeBits & (1u << i)) == 0) continue;
        if ((memory_.memoryTypes[i].propertyFlags & flags) != flags) continue;
        VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        info.allocationSize = needs.size;
        info.memoryTypeIndex = i;
        return api_.vkAllocateMemory(device_, &info, nullptr, memory) == VK_SUCCESS;
    }
    return false;
}

// Overwrites `*buffer` without freeing what it held, so an earlier buffer has to go through
// Destroy first. Starting from null handles is what lets Destroy clean up after a failure at any
// step.
bool Context::CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, Buffer* buffer) {
    *buffer = Buffer{};
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (api_.vkCreateBuffer(device_, &info, nullptr, &buffer->buffer) != VK_SUCCESS) return false;
    VkMemoryRequirements needs{};
    api_.vkGetBufferMemoryRequirements(device_, buffer->buffer, &needs);
    void* mapped = nullptr;
    // The steps run left to right and stop at the first failure; a refusal by MemoryFailureTakes
    // comes before any memory is allocated. Coherent memory lets the CPU write through `mapped`
    // without flushing.
    if (MemoryFailureTakes(BufferUse(usage)) ||
        !Allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, &buffer->memory) ||
        api_.vkBindBufferMemory(device_, buffer->buffer, buffer->memory, 0) != VK_SUCCESS ||
        api_.vkMapMemory(device_, buffer->memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) {
        Destroy(buffer);
        return false;
    }
    buffer->mapped = static_cast<uint8_t*>(mapped);
    buffer->size = size;
    return true;
}

// No submitted work may still use the buffer, and it must not be part of the batch being recorded.
// Freeing the memory also ends its mapping. The reset to null handles makes a second call
// harmless.
void Context::Destroy(Buffer* buffer) {
    if (buffer->buffer) api_.vkDestroyBuffer(device_, buffer->buffer, nullptr);
    if (buffer->memory) api_.vkFreeMemory(device_, buffer->memory, nullptr);
    *buffer = Buffer{};
}

bool Context::CreateImage(uint32_t width, uint32_t height, VkFormat format, uint32_t samples, VkImageUsageFlags usage,
                          Image* image) {
    *image = Image{};
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = VkExtent3D{width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    // Vulkan's sample-count bits equal the counts themselves, so 4 becomes VK_SAMPLE_COUNT_4_BIT;
    // `samples` has to be a power of two.
    info.samples = VkSampleCountFlagBits(samples);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The image starts without defined contents, so its first Transition must come from
    // VK_IMAGE_LAYOUT_UNDEFINED.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (api_.vkCreateImage(device_, &info, nullptr, &image->image) != VK_SUCCESS) return false;
    VkMemoryRequirements needs{};
    api_.vkGetImageMemoryRequirements(device_, image->image, &needs);
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = image->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    view.subresourceRange = VkImageSubresourceRange{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Device-local memory is tried first, then any type the image accepts. The refusal is asked
    // for once, before both attempts, so a refused image does not slip through by the second one.
    const bool allocated = !MemoryFailureTakes(ImageUse(usage)) &&
                           (Allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &image->memory) ||
                            Allocate(needs, 0, &image->memory));
    if (!allocated ||
        api_.vkBindImageMemory(device_, image->image, image->memory, 0) != VK_SUCCESS ||
        api_.vkCreateImageView(device_, &view, nullptr, &image->view) != VK_SUCCESS) {
        Destroy(image);
        return false;
    }
    return true;
}

// The view goes before the image it refers to, and the memory goes last. The same rule about
// unfinished work holds as for buffers.
void Context::Destroy(Image* image) {
    if (image->view) api_.vkDestroyImageView(device_, image->view, nullptr);
    if (image->image) api_.vkDestroyImage(device_, image->image, nullptr);
    if (image->memory) api_.vkFreeMemory(device_, image->memory, nullptr);
    *image = Image{};
}

// Record it outside a render pass. `from` must be the image's current layout, or
// VK_IMAGE_LAYOUT_UNDEFINED, which lets the driver discard the contents. Nothing here remembers
// layouts; the caller has to.
void Context::Transition(VkImage image, VkImageLayout from, VkImageLayout to) {
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    // Only writes need to be made available; for earlier reads, the wait between the stages is
    // enough.
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = VkImageSubresourceRange{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    api_.vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                              nullptr, 0, nullptr, 1, &barrier);
}

void Context::FullBarrier() {
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    api_.vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                              &barrier, 0, nullptr, 0, nullptr);
}

// Record it after the copy into a read-back buffer and before Submit: waiting for the fence alone
// does not make the transfer's writes visible to the CPU. As the memory is coherent, `mapped` can
// be read once Submit returns true.
void Context::HostBarrier() {
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    api_.vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0,
                              nullptr, 0, nullptr);
}

}  // namespace platform::d3d8::vk
