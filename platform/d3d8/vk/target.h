// The back buffer on Vulkan: a colour image, multisampled when the device
// multisamples, drawn in one render pass that keeps what it finds. A multisampled
// image is resolved into a single-sampled one by a small program that averages the
// samples as the reference device does (shaders.h), then copied to host
// memory; a single-sampled one is copied as it is. Row k of the image is device row k.
//
// A draw may also go to one sample at a time: BeginSample copies that sample of every
// pixel into the single-sampled image (the resolve's, whose contents matter only while
// a picture is read) and leaves its render pass open for the draw, with pipelines made
// for SampleRenderPass(); EndSample copies the image back into that sample alone.
// Drawn there, a draw is rasterized with one sample, at the pixel centre, and blends
// against that sample's own values.
//
// The images stay in COLOR_ATTACHMENT_OPTIMAL between the commands of this file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/vk/context.h"
#include "platform/d3d8/vk/shaders.h"
#include "platform/display/display.h"

namespace platform::d3d8::vk {

class Target {
public:
    explicit Target(Context& context) : context_(context) {}
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // (Re)allocates for the given size, format and sample count (0: not
    // multisampled); false when the driver cannot. The contents start black.
    bool Allocate(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t samples);

    // Begins the drawing render pass unless it is begun.
    void BeginPass();
    // Ends it, so that transfers may be recorded.
    void EndPass();
    // Makes what BeginSample and EndSample use; false when the driver refuses it.
    bool ReadyForSamples();
    // Multisampled only, once ReadyForSamples: copies sample `sample` of the pixels of `area` into the
    // single-sampled image and begins a render pass on it (SampleRenderPass()).
    void BeginSample(uint32_t sample, const VkRect2D& area);
    // Ends that render pass and copies the pixels of `area` into sample `sample` alone.
    void EndSample(uint32_t sample, const VkRect2D& area);
    // Sets the pixels of `rects` (inside the target) to `colour` in the target's precision.
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour);
    // Resolves (when multisampled) and reads the picture back as 0x00RRGGBB pixels;
    // false when the device is lost.
    bool ReadBack(display::Image* image);
    // The bytes of each sample of pixel (x, y) as the format stores them; false when lost.
    bool ReadSampleBytes(uint32_t x, uint32_t y, std::vector<uint8_t>* bytes);

    VkRenderPass RenderPass() const { return renderPass_; }
    VkRenderPass SampleRenderPass() const { return resolvePass_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Samples() const { return samples_; }
    D3DFORMAT Format() const { return format_; }
    bool HasAlpha() const { return hasAlpha_; }

private:
    void Free();
    bool MakeResolvePipeline();
    // Ends the drawing pass, makes the drawn image readable and runs the resolve
    // program with `constants` over `scissor` of `framebuffer` (`width` x `height`),
    // leaving its render pass open.
    void StartResolveProgram(VkFramebuffer framebuffer, uint32_t width, uint32_t height, const VkRect2D& scissor,
                             const ResolveConstants& constants);
    // Runs the resolve program over `width` x 1 or the whole target into `framebuffer`.
    void RunResolve(VkFramebuffer framebuffer, uint32_t width, uint32_t height, int32_t mode, uint32_t x, uint32_t y);
    // Copies `width` x `height` of `image` (in COLOR_ATTACHMENT_OPTIMAL) into the
    // read-back buffer and waits for it.
    bool CopyOut(VkImage image, uint32_t width, uint32_t height);

    Context& context_;
    uint32_t width_ = 0, height_ = 0, samples_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    bool hasAlpha_ = false;
    uint32_t bytes_ = 0;
    bool inPass_ = false;
    Image draw_;     // the image draws go to
    Image resolved_;  // multisampled only: the resolved picture
    Image row_;       // multisampled only: one row that takes the samples of one pixel
    VkRenderPass renderPass_ = VK_NULL_HANDLE;
    VkRenderPass resolvePass_ = VK_NULL_HANDLE;
    VkFramebuffer framebuffer_ = VK_NULL_HANDLE, resolvedFramebuffer_ = VK_NULL_HANDLE, rowFramebuffer_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout resolveSetLayout_ = VK_NULL_HANDLE;
    VkDescriptorPool resolvePool_ = VK_NULL_HANDLE;
    VkDescriptorSet resolveSet_ = VK_NULL_HANDLE;   // reads draw_
    VkDescriptorSet resolvedSet_ = VK_NULL_HANDLE;  // reads resolved_
    VkPipelineLayout resolveLayout_ = VK_NULL_HANDLE;
    VkPipeline resolvePipeline_ = VK_NULL_HANDLE;
    VkPipeline putSamplePipeline_ = VK_NULL_HANDLE;  // into draw_, one sample
    VkSampler sampler_ = VK_NULL_HANDLE;
    Buffer readBack_;
};

// A render pass with one colour attachment of `format` and `samples` samples that
// loads and stores it, in COLOR_ATTACHMENT_OPTIMAL before and after.
VkRenderPass MakeRenderPass(Context& context, VkFormat format, uint32_t samples);
// A shader module from GLSL of the Vulkan dialect; VK_NULL_HANDLE with the
// compiler's words in `error` when it does not compile.
VkShaderModule MakeShaderModule(Context& context, const std::string& source, bool vertex, std::string* error);

// What the device's graphics pipelines differ in. The rest they share: a vertex and a
// fragment program entered at "main", filled polygons, one viewport and one scissor
// set with each draw, one colour attachment.
struct PipelineParts {
    std::string vertexSource, fragmentSource;  // GLSL of the Vulkan dialect
    const VkPipelineVertexInputStateCreateInfo* input = nullptr;  // null: no vertex input
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkFrontFace frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    VkCullModeFlags cull = VK_CULL_MODE_NONE;
    uint32_t samples = 1;
    const VkSampleMask* sampleMask = nullptr;
    VkPipelineColorBlendAttachmentState attachment{};
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass pass = VK_NULL_HANDLE;
    VkPipelineCache cache = VK_NULL_HANDLE;
};
// The pipeline of `parts`; VK_NULL_HANDLE with the reason in `error` when a program
// does not compile or the driver refuses it.
VkPipeline MakeGraphicsPipeline(Context& context, const PipelineParts& parts, std::string* error);

}  // namespace platform::d3d8::vk
