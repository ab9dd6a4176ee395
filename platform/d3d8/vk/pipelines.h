// The graphics pipelines of the fixed-function draws, one per state combination: the
// program key (gpu/program_key.h), the vertex layout and stride, blending, write mask,
// culling, sample mask, primitive type and the target's format and samples. Made on
// first use through one VkPipelineCache and kept for the device's life; viewport and
// scissor are dynamic, every value a program reads is a push constant.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gpu/program_key.h"
#include "platform/d3d8/vk/context.h"

namespace platform::d3d8::vk {

// What decides a pipeline beyond its program.
struct FixedState {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t stride = 0;
    bool blend = false;
    D3DBLEND sourceBlend = D3DBLEND_ONE, destinationBlend = D3DBLEND_ZERO;
    BlendOperation blendOp = BlendOperation::Add;
    uint8_t writeMask = 0xf;
    D3DCULL cull = D3DCULL_NONE;
    uint32_t sampleMask = 0xffffffffu;
    uint32_t samples = 1;  // of the target
};

class Pipelines {
public:
    explicit Pipelines(Context& context);
    ~Pipelines();
    Pipelines(const Pipelines&) = delete;
    Pipelines& operator=(const Pipelines&) = delete;

    // The pipeline for a draw into `renderPass`; VK_NULL_HANDLE with the reason in
    // `error` when its program does not compile or the driver refuses it.
    VkPipeline Get(const gpu::ProgramKey& program, const VertexLayout& layout, const FixedState& fixed, bool hasAlpha,
                   VkRenderPass renderPass, std::string* error);
    // Forgets the pipelines made for an earlier render pass (the target was made anew).
    void Clear();

    VkPipelineLayout Layout() const { return layout_; }
    VkDescriptorSetLayout SetLayout() const { return setLayout_; }
    size_t Size() const { return pipelines_.size(); }
    bool Ready() const { return layout_ != VK_NULL_HANDLE; }

private:
    VkPipeline Make(const gpu::ProgramKey& program, const VertexLayout& layout, const FixedState& fixed, bool hasAlpha,
                    VkRenderPass renderPass, std::string* error);

    Context& context_;
    VkPipelineCache cache_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
    VkPipelineLayout layout_ = VK_NULL_HANDLE;
    std::map<std::string, VkPipeline> pipelines_;
};

}  // namespace platform::d3d8::vk
