/*
 * Turns D3D draw state into Vulkan graphics pipelines and keeps each one for reuse. Get packs the
 * shader program, vertex layout, fixed state and render pass into a byte string and looks it up;
 * on a miss, Make translates the state, generates both shader sources and builds the pipeline. The
 * constructor prepares what the pipelines share: a cache, a descriptor set layout and a pipeline
 * layout. The finished pipelines belong to this object until Clear or the destructor, so callers
 * must not destroy them.
 */
#include "platform/d3d8/vk/pipelines.h"

#include <vector>

#include "platform/d3d8/gpu/program_generator.h"
#include "platform/d3d8/vk/shaders.h"
#include "platform/d3d8/vk/target.h"

namespace platform::d3d8::vk {
namespace {

// D3DBLEND_ZERO has no case of its own and takes the default, as does a value outside the list.
VkBlendFactor BlendFactor(D3DBLEND factor) {
    switch (factor) {
    case D3DBLEND_ONE: return VK_BLEND_FACTOR_ONE;
    case D3DBLEND_SRCCOLOR: return VK_BLEND_FACTOR_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return VK_BLEND_FACTOR_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return VK_BLEND_FACTOR_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return VK_BLEND_FACTOR_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    default: return VK_BLEND_FACTOR_ZERO;
    }
}

// Min and Max compare source and destination directly: Vulkan ignores the blend factors for them.
VkBlendOp BlendOp(BlendOperation op) {
    switch (op) {
    case BlendOperation::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOperation::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOperation::Min: return VK_BLEND_OP_MIN;
    case BlendOperation::Max: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
    }
}

VkPrimitiveTopology Topology(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

// Whatever Make reads has to be reflected in these bytes. State left out would let a draw receive
// a pipeline built for different state.
std::string KeyBytes(const gpu::ProgramKey& program, const VertexLayout& layout, const FixedState& f, bool hasAlpha,
                     VkRenderPass renderPass) {
    std::string b = program.Bytes();
    // Each value takes eight bytes whatever its type, so neighbouring fields cannot run together.
    // The bytes are in host order, which is enough for a key that stays in memory.
    auto put = [&b](uint64_t v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(uint64_t(f.type));
    put(f.stride);
    // Two flags share one value: blending on a target with alpha gives 3, and without alpha 1.
    put(uint64_t(f.blend) | (uint64_t(hasAlpha) << 1));
    // Factors and operation count only while blending is on; otherwise 0 stands in, so states that
    // differ just in unused factors share a pipeline. Source alpha (5) over inverse source alpha
    // (6) packs as 0x60005 in the low 32 bits, with the operation above them.
    put(f.blend ? (uint64_t(f.sourceBlend) | (uint64_t(f.destinationBlend) << 16) | (uint64_t(f.blendOp) << 32))
                : 0);
    // Make looks at the low four bits alone, so higher bits must not split the key.
    put(f.writeMask & 0xf);
    put(uint64_t(f.cull));
    put(f.sampleMask);
    put(f.samples);
    put(layout.diffuseOffset | (uint64_t(layout.specularOffset) << 32));
    for (uint32_t k = 0; k < layout.texCoordSets; ++k) put(layout.texOffset[k]);
    // The handle's value is the key here, so the same state drawn in another render pass gets its
    // own pipeline.
    put(reinterpret_cast<uintptr_t>(renderPass));
    return b;
}

}  // namespace

// The context is held by reference and used again in the destructor, so it must outlive this
// object.
Pipelines::Pipelines(Context& context) : context_(context) {
    const DeviceApi& api = context_.Api();
    const VkDevice device = context_.Device();
    VkPipelineCacheCreateInfo cache{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // Binding i is the texture of stage i, image and sampler together, visible to the fragment
    // shader alone.
    for (uint32_t i = 0; i < gpu::kStages; ++i)
        bindings.push_back(VkDescriptorSetLayoutBinding{i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                                                        VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    VkDescriptorSetLayoutCreateInfo setLayout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setLayout.bindingCount = uint32_t(bindings.size());
    setLayout.pBindings = bindings.data();
    // One block from offset 0 serves both shader stages, so a push has to name both stage flags.
    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(PushConstants)};
    // When either object fails, the pipeline layout is not attempted. The destructor tests each
    // handle, so a partly built object can still be destroyed.
    if (api.vkCreatePipelineCache(device, &cache, nullptr, &cache_) != VK_SUCCESS ||
        api.vkCreateDescriptorSetLayout(device, &setLayout, nullptr, &setLayout_) != VK_SUCCESS)
        return;
    VkPipelineLayoutCreateInfo layout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &setLayout_;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &range;
    if (api.vkCreatePipelineLayout(device, &layout, nullptr, &layout_) != VK_SUCCESS) layout_ = VK_NULL_HANDLE;
}

Pipelines::~Pipelines() {
    const DeviceApi& api = context_.Api();
    const VkDevice device = context_.Device();
    Clear();
    if (layout_) api.vkDestroyPipelineLayout(device, layout_, nullptr);
    if (setLayout_) api.vkDestroyDescriptorSetLayout(device, setLayout_, nullptr);
    if (cache_) api.vkDestroyPipelineCache(device, cache_, nullptr);
}

// Vulkan requires that no submitted work still uses a pipeline being destroyed, so the device must
// have finished with them. Emptying the map afterwards keeps Get from returning a dead handle and
// the destructor from destroying it twice.
void Pipelines::Clear() {
    for (auto& [key, pipeline] : pipelines_) context_.Api().vkDestroyPipeline(context_.Device(), pipeline, nullptr);
    pipelines_.clear();
}

VkPipeline Pipelines::Get(const gpu::ProgramKey& program, const VertexLayout& layout, const FixedState& fixed,
                          bool hasAlpha, VkRenderPass renderPass, std::string* error) {
    const std::string key = KeyBytes(program, layout, fixed, hasAlpha, renderPass);
    const auto found = pipelines_.find(key);
    if (found != pipelines_.end()) return found->second;
    VkPipeline pipeline = Make(program, layout, fixed, hasAlpha, renderPass, error);
    // A failed build is not stored, so the next Get with the same state tries again. On a hit,
    // error is left as it was.
    if (pipeline) pipelines_.emplace(key, pipeline);
    return pipeline;
}

VkPipeline Pipelines::Make(const gpu::ProgramKey& program, const VertexLayout& layout, const FixedState& f,
                           bool hasAlpha, VkRenderPass renderPass, std::string* error) {
    // All attributes come interleaved from the single vertex buffer at binding 0, f.stride bytes
    // apart.
    VkVertexInputBindingDescription binding{0, f.stride, VK_VERTEX_INPUT_RATE_VERTEX};
    std::vector<VkVertexInputAttributeDescription> attributes;
    // Position sits at offset 0 of the vertex. Pre-transformed vertices carry four floats, x, y, z
    // and the reciprocal w; others carry three.
    attributes.push_back({gpu::kPositionLocation, 0,
                          layout.preTransformed ? VK_FORMAT_R32G32B32A32_SFLOAT : VK_FORMAT_R32G32B32_SFLOAT, 0});
    // D3DCOLOR's bytes are blue, green, red, alpha: the shader reads (r, g, b, a).
    if (layout.hasDiffuse)
        attributes.push_back({gpu::kDiffuseLocation, 0, VK_FORMAT_B8G8R8A8_UNORM, layout.diffuseOffset});
    if (layout.hasSpecular)
        attributes.push_back({gpu::kSpecularLocation, 0, VK_FORMAT_B8G8R8A8_UNORM, layout.specularOffset});
    // Sets that the program does not sample are left out, but a set keeps its own location: if
    // only set 1 is sampled, it still goes to kTexCoordLocation + 1. A set with one component is
    // read as one float, and other sizes as two.
    for (uint32_t k = 0; k < layout.texCoordSets; ++k)
        if (gpu::SamplesWithSet(program, k))
            attributes.push_back({gpu::kTexCoordLocation + k, 0,
                                  program.texComponents[k] == 1 ? VK_FORMAT_R32_SFLOAT : VK_FORMAT_R32G32_SFLOAT,
                                  layout.texOffset[k]});
    VkPipelineVertexInputStateCreateInfo input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &binding;
    input.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    input.pVertexAttributeDescriptions = attributes.data();

    // parts holds pointers to input and mask, and input points to binding and attributes. These
    // locals must stay alive and unchanged until MakeGraphicsPipeline returns.
    PipelineParts parts;
    parts.vertexSource = VertexSource(program);
    parts.fragmentSource = FragmentSource(program);
    parts.input = &input;
    parts.topology = Topology(f.type);
    // Vulkan's framebuffer y points down as the device's does, and with the same
    // numbers D3D's clockwise triangles are Vulkan's clockwise ones.
    parts.frontFace = VK_FRONT_FACE_CLOCKWISE;
    // D3D names the winding to discard and Vulkan the face. With clockwise as front, D3DCULL_CW
    // discards front faces and D3DCULL_CCW back faces.
    parts.cull = f.cull == D3DCULL_CW    ? VK_CULL_MODE_FRONT_BIT
                 : f.cull == D3DCULL_CCW ? VK_CULL_MODE_BACK_BIT
                                         : VK_CULL_MODE_NONE;
    const VkSampleMask mask = f.sampleMask;
    parts.samples = f.samples;
    // The D3D sample mask takes part only in multisampling, so a single-sampled pipeline gets
    // none.
    parts.sampleMask = f.samples > 1 ? &mask : nullptr;
    VkPipelineColorBlendAttachmentState& attachment = parts.attachment;
    attachment.blendEnable = f.blend ? VK_TRUE : VK_FALSE;
    // Direct3D 8 has one pair of factors for colour and alpha, so both Vulkan equations get the
    // same. In the alpha equation, a colour factor uses the alpha component.
    attachment.srcColorBlendFactor = attachment.srcAlphaBlendFactor = BlendFactor(f.sourceBlend);
    attachment.dstColorBlendFactor = attachment.dstAlphaBlendFactor = BlendFactor(f.destinationBlend);
    // The write mask below follows D3D's bits, red 1, green 2, blue 4 and alpha 8: 0xf on a target
    // without alpha enables red, green and blue only.
    attachment.colorBlendOp = attachment.alphaBlendOp = BlendOp(f.blendOp);
    // Targets without alpha keep theirs at one, so destination alpha reads opaque.
    attachment.colorWriteMask = ((f.writeMask & 1) ? VK_COLOR_COMPONENT_R_BIT : 0) |
                                ((f.writeMask & 2) ? VK_COLOR_COMPONENT_G_BIT : 0) |
                                ((f.writeMask & 4) ? VK_COLOR_COMPONENT_B_BIT : 0) |
                                ((f.writeMask & 8) && hasAlpha ? VK_COLOR_COMPONENT_A_BIT : 0);
    parts.layout = layout_;
    parts.pass = renderPass;
    parts.cache = cache_;
    return MakeGraphicsPipeline(context_, parts, error);
}

}  // namespace platform::d3d8::vk
