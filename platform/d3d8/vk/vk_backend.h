// The Vulkan device's backend: the back buffer (target.h) and every draw on one of
// the system's Vulkan devices, in a logical device of its own (context.h).
//
// Draws are recorded into the context's command buffer and submitted when the
// picture or a pixel's samples are read, so a frame is one submission. Textures keep
// their bytes in the core; the backend keeps an image of level 0 of each texture it
// has drawn with and uploads it again when the level's version has changed. Vertex
// buffers are copied once per version; vertices from the application's memory are
// copied per draw. A device the driver reports lost makes the backend lost;
// CreateTarget (on Reset) makes a new logical device, and everything the old one held
// is made again on use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/vk/context.h"
#include "platform/d3d8/vk/driver.h"
#include "platform/d3d8/vk/pipelines.h"
#include "platform/d3d8/vk/target.h"

namespace platform::d3d8::vk {

class VkBackend final : public Backend {
public:
    // A backend on `device` (an entry of Devices()), or null with the reason in `error`.
    static std::unique_ptr<VkBackend> Create(const DeviceFacts& device, std::string* error);
    ~VkBackend() override;

    void GetCaps(UINT adapter, D3DCAPS8* caps) override;
    bool IsBackBufferFormat(D3DFORMAT format) override;
    bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    bool IsTextureFormat(D3DFORMAT format) override;

    HRESULT CreateTarget(const TargetDesc& desc) override;
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) override;
    HRESULT Draw(const DrawCall& call) override;
    void Resolve(display::Image* image) override;
    bool ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) override;
    bool SamplePositions(std::vector<SamplePosition>* positions) override;
    // What the driver claims: subPixelPrecisionBits as the vertex grid and
    // subTexelPrecisionBits as the bits of linear filtering's weights.
    void ReportRules(DeviceRules* rules) override;
    void ResourceGone(uint64_t identity) override;
    bool Lost() override;

    // For tests: behave as if the driver had reported VK_ERROR_DEVICE_LOST.
    void LoseDevice();
    size_t PipelineCount() const { return pipelines_ ? pipelines_->Size() : 0; }
    const DeviceFacts& Facts() const { return facts_; }
    const std::string& LastError() const { return lastError_; }

private:
    struct TextureCopy {
        Image image;
        uint64_t version = 0;
        bool uploaded = false;
    };
    struct VertexCopy {
        Buffer buffer;
        uint64_t version = 0;
    };

    explicit VkBackend(const DeviceFacts& facts) : facts_(facts) {}
    bool MakeDevice(std::string* error);
    void DropDevice();
    bool Usable() const { return context_ && !context_->Lost() && target_; }
    // The image of `texture`'s level 0, uploaded when its version changed.
    TextureCopy* TextureImage(const Texture* texture);
    // Where the draw's vertices are on the device: a buffer and an offset.
    bool Vertices(const DrawCall& call, size_t bytes, VkBuffer* buffer, VkDeviceSize* offset);
    VkDescriptorSet AllocateSet();
    // Adds writes of the unbound image to every binding `writes` leaves out.
    bool FillUnbound(VkWriteDescriptorSet* writes, VkDescriptorImageInfo* images, uint32_t* count);
    VkSampler SamplerFor(const DecodedStage& stage);
    // Waits for everything recorded, then frees what only the finished work used.
    bool Finish();

    DeviceFacts facts_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Target> target_;
    std::unique_ptr<Pipelines> pipelines_;
    // Copies by the resource's identity (core/resources.h); they go when it goes.
    std::map<uint64_t, TextureCopy> textures_;
    std::map<uint64_t, VertexCopy> vertexBuffers_;
    std::map<std::string, VkSampler> samplers_;
    // What the bindings of stages without a texture hold: every binding of a set is
    // written, as some drivers (lavapipe) read them all when a set is bound.
    Image unbound_;
    std::vector<VkDescriptorPool> pools_;
    uint32_t setsInPool_ = 0;
    Buffer arena_;  // vertices from the application's memory, for this submission
    VkDeviceSize arenaUsed_ = 0;
    std::vector<Buffer> retired_;  // buffers the recorded work may still read
    std::vector<Image> retiredImages_;  // images the recorded work may still read
    TargetDesc desc_;
    std::string lastError_;
};

}  // namespace platform::d3d8::vk
