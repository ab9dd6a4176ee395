/*
 * Keeps the images a D3D8 device draws into and brings their pixels back to the CPU. Draws and
 * clears go into draw_ through a render pass that BeginPass opens on demand and EndPass closes;
 * inPass_ records which state holds. A multisampled target adds resolved_, which takes the
 * averaged picture or one sample's copy, and row_, which takes the samples of one pixel; both are
 * filled by one full-screen program. Images rest in COLOR_ATTACHMENT_OPTIMAL, and a step that
 * samples or copies one moves it out of that layout and back, outside a render pass. BeginSample
 * and EndSample bracket a draw into a single sample, with ReadyForSamples called first.
 */
#include "platform/d3d8/vk/target.h"

#include "platform/d3d8/gpu/target_formats.h"
#include "platform/d3d8/vk/formats.h"
#include "platform/d3d8/vk/shaders.h"

namespace platform::d3d8::vk {
namespace {

// One set of usages serves all three images: drawing needs the attachment bit, the full-screen
// programs read draw_ and resolved_ as sampled images, and CopyOut needs the transfer source bit.
constexpr VkImageUsageFlags kImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                          VK_IMAGE_USAGE_TRANSFER_SRC_BIT;

// The view must have the format and sample count `pass` was made for. Failure gives
// VK_NULL_HANDLE, which Allocate's chain of conditions takes as a stop.
VkFramebuffer MakeFramebuffer(Context& context, VkRenderPass pass, VkImageView view, uint32_t width, uint32_t height) {
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = 1;
    info.pAttachments = &view;
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (context.Api().vkCreateFramebuffer(context.Device(), &info, nullptr, &framebuffer) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return framebuffer;
}

// A pipeline that draws the full-screen triangle of the resolve vertex program with
// `fragment` into `pass`, rasterized with `samples` samples, every channel written as
// it comes.
VkPipeline MakeFullScreenPipeline(Context& context, const std::string& fragmentSource, VkPipelineLayout layout,
                                  VkRenderPass pass, uint32_t samples) {
    PipelineParts parts;
    parts.vertexSource = ResolveVertexSource();
    parts.fragmentSource = fragmentSource;
    parts.samples = samples;
    parts.attachment.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    parts.layout = layout;
    parts.pass = pass;
    std::string error;
    // The reason for a failure stays in the local `error`; callers see only the null handle.
    return MakeGraphicsPipeline(context, parts, &error);
}

// Points `set`'s binding 0 at `view`, read in SHADER_READ_ONLY_OPTIMAL.
void BindImage(Context& context, VkDescriptorSet set, VkSampler sampler, VkImageView view) {
    VkDescriptorImageInfo image{sampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    // The write takes effect at once instead of being recorded, so the set must not be in use by
    // commands still pending. MakeResolvePipeline calls this on sets it has just allocated.
    context.Api().vkUpdateDescriptorSets(context.Device(), 1, &write, 0, nullptr);
}

}  // namespace

// A pass with one colour attachment and no depth. Its start and end layouts are the same, so it
// moves nothing itself: the image must already be in COLOR_ATTACHMENT_OPTIMAL when the pass
// begins, and is still in it afterwards.
VkRenderPass MakeRenderPass(Context& context, VkFormat format, uint32_t samples) {
    VkAttachmentDescription colour{};
    colour.format = format;
    colour.samples = VkSampleCountFlagBits(samples);
    // Loading and storing keep the picture across passes. A frame may be split into several, as
    // each resolve, copy or single-sample draw ends the current one, and with any other load
    // operation the earlier draws could be lost.
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    colour.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colour.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = 1;
    info.pAttachments = &colour;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    if (context.Api().vkCreateRenderPass(context.Device(), &info, nullptr, &pass) != VK_SUCCESS) return VK_NULL_HANDLE;
    return pass;
}

// Empty words mean the compiler refused the source, and its message goes to `error`. The module
// returned belongs to the caller, who destroys it.
VkShaderModule MakeShaderModule(Context& context, const std::string& source, bool vertex, std::string* error) {
    const Spirv spirv = Compile(source, vertex ? Stage::Vertex : Stage::Fragment);
    if (spirv.words.empty()) {
        *error = spirv.error;
        return VK_NULL_HANDLE;
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // The size is in bytes while the words are 32 bits each: 300 words give 1200.
    info.codeSize = spirv.words.size() * 4;
    info.pCode = spirv.words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (context.Api().vkCreateShaderModule(context.Device(), &info, nullptr, &module) != VK_SUCCESS) {
        *error = "vkCreateShaderModule failed";
        return VK_NULL_HANDLE;
    }
    return module;
}

// Compiles both stages and builds the pipeline from `parts`; on failure the result is
// VK_NULL_HANDLE and `error` holds the reason. `error` is written without a check, so it must not
// be null.
VkPipeline MakeGraphicsPipeline(Context& context, const PipelineParts& parts, std::string* error) {
    const DeviceApi& api = context.Api();
    const VkDevice device = context.Device();
    VkShaderModule vertex = MakeShaderModule(context, parts.vertexSource, true, error);
    // The fragment stage is compiled only once the vertex stage stands, so `error` keeps the
    // message of the first stage that failed.
    VkShaderModule fragment = vertex ? MakeShaderModule(context, parts.fragmentSource, false, error) : VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vertex && fragment) {
        VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                     {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = vertex;
        stages[0].pName = "main";
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = fragment;
        stages[1].pName = "main";
        // Stands in when `parts` names no vertex input, as for the full-screen triangle, whose
        // corners come from the vertex index alone.
        const VkPipelineVertexInputStateCreateInfo noInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        assembly.topology = parts.topology;
        VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        // The counts are fixed here but the rectangles are dynamic state, so whoever binds the
        // pipeline must set a viewport and a scissor before drawing.
        viewport.viewportCount = 1;
        viewport.scissorCount = 1;
        VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        raster.polygonMode = VK_POLYGON_MODE_FILL;
        raster.frontFace = parts.frontFace;
        raster.cullMode = parts.cull;
        raster.lineWidth = 1.0f;
        VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        multisample.rasterizationSamples = VkSampleCountFlagBits(parts.samples);
        // A null mask leaves every sample enabled.
        multisample.pSampleMask = parts.sampleMask;
        VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        blend.attachmentCount = 1;
        blend.pAttachments = &parts.attachment;
        const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dynamics{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
        dynamics.dynamicStateCount = 2;
        dynamics.pDynamicStates = dynamic;
        VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = parts.input ? parts.input : &noInput;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewport;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pColorBlendState = &blend;
        info.pDynamicState = &dynamics;
        info.layout = parts.layout;
        info.renderPass = parts.pass;
        if (api.vkCreateGraphicsPipelines(device, parts.cache, 1, &info, nullptr, &pipeline) != VK_SUCCESS) {
            pipeline = VK_NULL_HANDLE;
            *error = "vkCreateGraphicsPipelines failed";
        }
    }
    // Modules are needed only while a pipeline is being created, so they go whether or not it
    // succeeded. This also covers a vertex module whose fragment partner did not compile.
    if (vertex) api.vkDestroyShaderModule(device, vertex, nullptr);
    if (fragment) api.vkDestroyShaderModule(device, fragment, nullptr);
    return pipeline;
}

Target::~Target() { Free(); }

// Returns the target to its empty state, and copes with one that Allocate left half made, since
// each handle is checked before it is destroyed and cleared after. It uses the context throughout,
// so the context must outlive the target.
void Target::Free() {
    const DeviceApi& api = context_.Api();
    const VkDevice device = context_.Device();
    // A command buffer cannot be submitted with a render pass still open, so this comes before the
    // Submit.
    if (inPass_) EndPass();
    // Nothing recorded may still refer to what goes: finish it first.
    context_.Submit();
    for (VkFramebuffer* f : {&framebuffer_, &resolvedFramebuffer_, &rowFramebuffer_}) {
        if (*f) api.vkDestroyFramebuffer(device, *f, nullptr);
        *f = VK_NULL_HANDLE;
    }
    for (VkRenderPass* p : {&renderPass_, &resolvePass_}) {
        if (*p) api.vkDestroyRenderPass(device, *p, nullptr);
        *p = VK_NULL_HANDLE;
    }
    if (resolvePipeline_) api.vkDestroyPipeline(device, resolvePipeline_, nullptr);
    if (putSamplePipeline_) api.vkDestroyPipeline(device, putSamplePipeline_, nullptr);
    if (resolveLayout_) api.vkDestroyPipelineLayout(device, resolveLayout_, nullptr);
    if (resolvePool_) api.vkDestroyDescriptorPool(device, resolvePool_, nullptr);
    if (resolveSetLayout_) api.vkDestroyDescriptorSetLayout(device, resolveSetLayout_, nullptr);
    if (sampler_) api.vkDestroySampler(device, sampler_, nullptr);
    resolvePipeline_ = VK_NULL_HANDLE;
    putSamplePipeline_ = VK_NULL_HANDLE;
    resolveLayout_ = VK_NULL_HANDLE;
    resolvePool_ = VK_NULL_HANDLE;
    // The two sets were freed along with their pool; only the handles are left to forget.
    resolveSet_ = VK_NULL_HANDLE;
    resolvedSet_ = VK_NULL_HANDLE;
    resolveSetLayout_ = VK_NULL_HANDLE;
    sampler_ = VK_NULL_HANDLE;
    context_.Destroy(&draw_);
    context_.Destroy(&resolved_);
    context_.Destroy(&row_);
    context_.Destroy(&readBack_);
}

// Makes the target anew, dropping whatever it held. `samples` of 0 means no multisampling: draw_
// then has one sample, and no resolve objects are made. On failure everything made so far is freed
// and the result is false.
bool Target::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t samples) {
    Free();
    const TargetFormat vk = TargetFormatOf(format);
    if (vk.format == VK_FORMAT_UNDEFINED || context_.Lost()) return false;
    width_ = width;
    height_ = height;
    samples_ = samples;
    format_ = format;
    hasAlpha_ = vk.hasAlpha;
    bytes_ = vk.bytes;
    const uint32_t count = samples > 0 ? samples : 1;
    // From here `ok` carries the first failure forward, so later steps are skipped and the Free
    // below cleans up the part that was made.
    bool ok = context_.CreateImage(width, height, vk.format, count, kImageUsage, &draw_);
    renderPass_ = ok ? MakeRenderPass(context_, vk.format, count) : VK_NULL_HANDLE;
    ok = ok && renderPass_ && (framebuffer_ = MakeFramebuffer(context_, renderPass_, draw_.view, width, height));
    // row_ is one pixel high with a column per sample, so its width of 16 is the largest sample
    // count it can hold. resolvePass_ serves both single-sampled framebuffers because they share a
    // format and sample count. MakeResolvePipeline comes last, as it needs the views and the pass.
    if (ok && samples > 0) {
        ok = context_.CreateImage(width, height, vk.format, 1, kImageUsage, &resolved_) &&
             context_.CreateImage(16, 1, vk.format, 1, kImageUsage, &row_) &&
             (resolvePass_ = MakeRenderPass(context_, vk.format, 1)) &&
             (resolvedFramebuffer_ = MakeFramebuffer(context_, resolvePass_, resolved_.view, width, height)) &&
             (rowFramebuffer_ = MakeFramebuffer(context_, resolvePass_, row_.view, 16, 1)) &&
             MakeResolvePipeline();
    }
    // Room for the whole picture with rows packed tightly: 640 by 480 at 2 bytes a pixel is 614400
    // bytes.
    ok = ok && context_.CreateBuffer(VkDeviceSize(width) * height * bytes_, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                     &readBack_);
    if (!ok) {
        Free();
        return false;
    }
    // Black, with the alpha of formats without alpha at one.
    for (Image* image : {&draw_, &resolved_, &row_})
        if (image->image) context_.Transition(image->image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    const PixelRect all{0, 0, width, height};
    // Clear opens the render pass itself, which is why the images had to reach the attachment
    // layout first.
    Clear(&all, 1, hasAlpha_ ? 0x00000000u : 0xff000000u);
    EndPass();
    return context_.Submit();
}

// Makes what the resolve and put-sample programs share: sampler, set layout, pool, both sets and
// pipeline layout, then the resolve pipeline itself. A false return can leave some of these made;
// Allocate answers it with Free.
bool Target::MakeResolvePipeline() {
    const DeviceApi& api = context_.Api();
    const VkDevice device = context_.Device();
    VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    // Both programs read with texelFetch, which ignores filtering and addressing, but a combined
    // image sampler still needs a sampler object.
    sampler.magFilter = sampler.minFilter = VK_FILTER_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                         nullptr};
    VkDescriptorSetLayoutCreateInfo setLayout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setLayout.bindingCount = 1;
    setLayout.pBindings = &binding;
    // Two sets: the multisampled image, and the resolved one for the copies into one sample.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.maxSets = 2;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    // Only the fragment stage reads the constants. The struct is 52 bytes, and its field order
    // must stay that of the block declared in the GLSL.
    VkPushConstantRange range{VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(ResolveConstants)};
    if (api.vkCreateSampler(device, &sampler, nullptr, &sampler_) != VK_SUCCESS ||
        api.vkCreateDescriptorSetLayout(device, &setLayout, nullptr, &resolveSetLayout_) != VK_SUCCESS ||
        api.vkCreateDescriptorPool(device, &pool, nullptr, &resolvePool_) != VK_SUCCESS)
        return false;
    const VkDescriptorSetLayout setLayouts[2] = {resolveSetLayout_, resolveSetLayout_};
    VkDescriptorSet sets[2] = {};
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = resolvePool_;
    allocate.descriptorSetCount = 2;
    allocate.pSetLayouts = setLayouts;
    VkPipelineLayoutCreateInfo layout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &resolveSetLayout_;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &range;
    if (api.vkAllocateDescriptorSets(device, &allocate, sets) != VK_SUCCESS ||
        api.vkCreatePipelineLayout(device, &layout, nullptr, &resolveLayout_) != VK_SUCCESS)
        return false;
    resolveSet_ = sets[0];
    resolvedSet_ = sets[1];
    // The sets are written once and hold these views until Free. The descriptors promise
    // SHADER_READ_ONLY_OPTIMAL, so each draw that uses one must first move its image to that
    // layout.
    BindImage(context_, resolveSet_, sampler_, draw_.view);
    BindImage(context_, resolvedSet_, sampler_, resolved_.view);
    resolvePipeline_ = MakeFullScreenPipeline(context_, ResolveFragmentSource(), resolveLayout_, resolvePass_, 1);
    return resolvePipeline_ != VK_NULL_HANDLE;
}

// False for a target without multisampling. A failed creation leaves the handle null and is tried
// again on the next call. EndSample binds putSamplePipeline_ unchecked, so this must have returned
// true before a sample is put back.
bool Target::ReadyForSamples() {
    // Made on first use: most targets never take a draw one sample at a time.
    if (!putSamplePipeline_ && samples_ > 0)
        putSamplePipeline_ =
            MakeFullScreenPipeline(context_, PutSampleFragmentSource(), resolveLayout_, renderPass_, samples_);
    return putSamplePipeline_ != VK_NULL_HANDLE;
}

// Calling it with the pass already open does nothing, so consecutive clears and draws share one
// pass. inPass_ speaks only for this pass, not for the one StartResolveProgram opens.
void Target::BeginPass() {
    if (inPass_) return;
    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    begin.renderPass = renderPass_;
    begin.framebuffer = framebuffer_;
    begin.renderArea = VkRect2D{{0, 0}, {width_, height_}};
    context_.Api().vkCmdBeginRenderPass(context_.Commands(), &begin, VK_SUBPASS_CONTENTS_INLINE);
    inPass_ = true;
}

// Harmless to repeat, so a step that needs to be outside the pass can call it without asking
// first.
void Target::EndPass() {
    if (!inPass_) return;
    context_.Api().vkCmdEndRenderPass(context_.Commands());
    inPass_ = false;
}

// Clears the rectangles in all samples at once. Each rectangle is half open and must be non-empty
// and inside the target, as the extents are unsigned differences: x0 10 and x1 30 give a width of
// 20. An empty list returns early, since Vulkan does not accept a clear of no rectangles.
void Target::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    if (count == 0) return;
    BeginPass();
    // The colour in the target's precision, rounded, so the driver stores it exactly.
    float top[3];
    gpu::ChannelTops(format_, top);
    // Rounds v * steps / 255 to the nearest whole step in integers, then expresses it as a
    // fraction of the top value. For v 128 in a five-bit channel, (128 * 31 * 2 + 255) / 510 is
    // 16, so the clear value is 16/31.
    auto channel = [&](uint32_t v, int i) {
        const uint32_t steps = uint32_t(top[i]);
        return float((v * steps * 2 + 255) / 510) / top[i];
    };
    VkClearAttachment clear{};
    clear.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    clear.colorAttachment = 0;
    clear.clearValue.color.float32[0] = channel((colour >> 16) & 0xff, 0);
    clear.clearValue.color.float32[1] = channel((colour >> 8) & 0xff, 1);
    clear.clearValue.color.float32[2] = channel(colour & 0xff, 2);
    clear.clearValue.color.float32[3] = hasAlpha_ ? float((colour >> 24) & 0xff) / 255.0f : 1.0f;
    std::vector<VkClearRect> areas;
    for (size_t i = 0; i < count; ++i) {
        const PixelRect& r = rects[i];
        areas.push_back(VkClearRect{{{int32_t(r.x0), int32_t(r.y0)}, {r.x1 - r.x0, r.y1 - r.y0}}, 0, 1});
    }
    // This command works only inside a render pass and ignores the scissor, so the rectangles
    // alone bound what is cleared.
    context_.Api().vkCmdClearAttachments(context_.Commands(), 1, &clear, uint32_t(areas.size()), areas.data());
}

// Records the resolve program's draw and leaves its render pass open with inPass_ false. The
// caller must end that pass with vkCmdEndRenderPass, since EndPass would do nothing, and then move
// draw_ back to the attachment layout. RunResolve does so at once, while BeginSample leaves it to
// EndSample.
void Target::StartResolveProgram(VkFramebuffer framebuffer, uint32_t width, uint32_t height, const VkRect2D& scissor,
                                 const ResolveConstants& constants) {
    const DeviceApi& api = context_.Api();
    const VkCommandBuffer commands = context_.Commands();
    // draw_ is about to be read as a texture, so the pass that writes it has to end before its
    // layout changes.
    EndPass();
    context_.Transition(draw_.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    begin.renderPass = resolvePass_;
    begin.framebuffer = framebuffer;
    begin.renderArea = VkRect2D{{0, 0}, {width, height}};
    api.vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    api.vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, resolvePipeline_);
    api.vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, resolveLayout_, 0, 1, &resolveSet_, 0,
                                nullptr);
    const VkViewport viewport{0, 0, float(width), float(height), 0, 1};
    api.vkCmdSetViewport(commands, 0, 1, &viewport);
    api.vkCmdSetScissor(commands, 0, 1, &scissor);
    api.vkCmdPushConstants(commands, resolveLayout_, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof constants, &constants);
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), one triangle that covers the
    // whole viewport without a vertex buffer.
    api.vkCmdDraw(commands, 3, 1, 0, 0);
}

// Runs mode 0 or 1 from start to finish. Mode 0 averages every pixel and ignores x and y; mode 1
// copies the samples of pixel (x, y) into a row, so `width` is then the sample count.
void Target::RunResolve(VkFramebuffer framebuffer, uint32_t width, uint32_t height, int32_t mode, uint32_t x,
                        uint32_t y) {
    ResolveConstants constants{};
    // The program uses these tops to turn fetched fractions back into steps. Two five-bit samples
    // of 16 and 17 widen to 132 and 140, average to 136 and reduce to (136 * 31 * 2 + 255) / 510 =
    // 17, so the half rounds up.
    gpu::ChannelTops(format_, constants.top);
    constants.top[3] = 255.0f;
    constants.pixel[0] = int32_t(x);
    constants.pixel[1] = int32_t(y);
    constants.count = int32_t(samples_);
    constants.mode = mode;
    StartResolveProgram(framebuffer, width, height, VkRect2D{{0, 0}, {width, height}}, constants);
    context_.Api().vkCmdEndRenderPass(context_.Commands());
    context_.Transition(draw_.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
}

// Copies one sample of `area` into resolved_, so that a single-sampled draw can blend against it.
// That draw must bind its own pipeline, sets and viewport, as the copy's are still bound, and must
// stay within `area`, since nothing else is copied back. EndSample has to follow with the same
// arguments.
void Target::BeginSample(uint32_t sample, const VkRect2D& area) {
    ResolveConstants constants{};
    constants.count = int32_t(samples_);
    constants.mode = 2;
    constants.sample = int32_t(sample);
    StartResolveProgram(resolvedFramebuffer_, width_, height_, area, constants);
    // The render pass stays open for the draw; its blending reads the copy in
    // rasterization order.
}

// Ends the pass BeginSample left open, then writes `area` of resolved_ back into the one sample of
// draw_. The images swap roles for this: draw_ becomes the attachment again and resolved_ the
// texture.
void Target::EndSample(uint32_t sample, const VkRect2D& area) {
    const DeviceApi& api = context_.Api();
    const VkCommandBuffer commands = context_.Commands();
    api.vkCmdEndRenderPass(commands);
    context_.Transition(draw_.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    context_.Transition(resolved_.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // inPass_ is still false from StartResolveProgram, so this really opens the multisampled pass
    // that putSamplePipeline_ was made for.
    BeginPass();
    api.vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, putSamplePipeline_);
    api.vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, resolveLayout_, 0, 1, &resolvedSet_, 0,
                                nullptr);
    const VkViewport viewport{0, 0, float(width_), float(height_), 0, 1};
    api.vkCmdSetViewport(commands, 0, 1, &viewport);
    api.vkCmdSetScissor(commands, 0, 1, &area);
    ResolveConstants constants{};
    constants.count = int32_t(samples_);
    constants.sample = int32_t(sample);
    constants.area[0] = area.offset.x;
    constants.area[1] = area.offset.y;
    // The program wants exclusive end corners, not a size: offset (10, 20) with extent 30 by 40
    // gives 40 and 60.
    constants.area[2] = area.offset.x + int32_t(area.extent.width);
    constants.area[3] = area.offset.y + int32_t(area.extent.height);
    api.vkCmdPushConstants(commands, resolveLayout_, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof constants, &constants);
    api.vkCmdDraw(commands, 3, 1, 0, 0);
    // The pass must close before resolved_ can return to its resting layout, ready for the next
    // sample or resolve.
    EndPass();
    context_.Transition(resolved_.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                        VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
}

// Copies the top left `width` by `height` pixels into readBack_ from its first byte, then puts the
// image back in its resting layout. Callers read the mapped buffer straight after a true return,
// so this depends on Submit having waited for the GPU.
bool Target::CopyOut(VkImage image, uint32_t width, uint32_t height) {
    EndPass();
    context_.Transition(image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // The zeroed buffer row length and image height mean tightly packed rows, which the offsets in
    // ReadBack and ReadSampleBytes count on.
    VkBufferImageCopy region{};
    region.imageSubresource = VkImageSubresourceLayers{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = VkExtent3D{width, height, 1};
    context_.Api().vkCmdCopyImageToBuffer(context_.Commands(), image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                          readBack_.buffer, 1, &region);
    // Makes the copy's writes visible to the CPU's reads of the mapped memory.
    context_.HostBarrier();
    context_.Transition(image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    return context_.Submit();
}

// Fills `picture` with the whole target, averaged first if it is multisampled. When it returns
// false, `picture` has not been touched.
bool Target::ReadBack(display::Image* picture) {
    if (context_.Lost() || !draw_.image) return false;
    VkImage source = draw_.image;
    if (samples_ > 0) {
        RunResolve(resolvedFramebuffer_, width_, height_, 0, 0, 0);
        source = resolved_.image;
    }
    if (!CopyOut(source, width_, height_)) return false;
    picture->width = width_;
    picture->height = height_;
    picture->pixels.resize(size_t(width_) * height_);
    // The image's row 0 is the first row copied, and it is device row 0: no flip.
    const uint8_t* p = readBack_.mapped;
    for (uint32_t& pixel : picture->pixels) {
        pixel = PixelColour(format_, p);
        p += bytes_;
    }
    return true;
}

// Gives the raw bytes of one pixel in the target's own format, with sample i at offset i * bytes_:
// four samples of 2 bytes make 8. A pixel outside the target is refused, and `bytes` is left alone
// on failure.
bool Target::ReadSampleBytes(uint32_t x, uint32_t y, std::vector<uint8_t>* bytes) {
    if (context_.Lost() || !draw_.image || x >= width_ || y >= height_) return false;
    const uint32_t count = samples_ > 0 ? samples_ : 1;
    if (samples_ > 0) {
        RunResolve(rowFramebuffer_, count, 1, 1, x, y);
        if (!CopyOut(row_.image, count, 1)) return false;
        bytes->assign(readBack_.mapped, readBack_.mapped + size_t(count) * bytes_);
        return true;
    }
    // Without multisampling the whole image is copied and the pixel picked out of it: (3, 2) in a
    // target 640 wide with 2 bytes a pixel lies at (2 * 640 + 3) * 2 = 2566.
    if (!CopyOut(draw_.image, width_, height_)) return false;
    const uint8_t* p = readBack_.mapped + (size_t(y) * width_ + x) * bytes_;
    bytes->assign(p, p + bytes_);
    return true;
}

}  // namespace platform::d3d8::vk
