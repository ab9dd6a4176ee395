/*
 * Turns Direct3D 8 draws into Vulkan commands. Draw picks a pipeline, brings textures and vertices
 * up to date, fills a descriptor set, and records into the target's render pass, once for the
 * whole target or once per kept sample. Uploads are recorded ahead of the pass, because transfers
 * cannot go inside one. Buffers and images that recorded commands may still read go to the retired
 * lists, and Finish frees them once that work is over. Drawing and reading need a live context and
 * a target, which Usable checks; CreateTarget supplies both, replacing a lost device first.
 */
#include "platform/d3d8/vk/vk_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/gpu/program_key.h"
#include "platform/d3d8/gpu/program_uniforms.h"
#include "platform/d3d8/vk/formats.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/d3d8/vk/shaders.h"

namespace platform::d3d8::vk {
namespace {

// Descriptor sets in one pool. AllocateSet opens another pool when this many have been taken from
// the newest.
constexpr uint32_t kSetsPerPool = 256;
// The smallest arena buffer for vertices from application memory: 1 << 20 bytes, 1 MiB.
constexpr VkDeviceSize kArenaStart = 1 << 20;

// Modes other than mirror, clamp and border all wrap, unknown values included.
VkSamplerAddressMode Address(D3DTEXTUREADDRESS mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    default: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
}

// Only Point samples the nearest texel; every other filter value becomes linear.
VkFilter Filter(TextureFilter filter) { return filter == TextureFilter::Point ? VK_FILTER_NEAREST : VK_FILTER_LINEAR; }

// Vulkan's own border colours: transparent black, opaque black and opaque white.
// Any other colour needs VK_EXT_custom_border_color (VK_BORDER_COLOR_MAX_ENUM here);
// without it such a colour borders in transparent black.
VkBorderColor FixedBorder(D3DCOLOR colour) {
    if (colour == 0x00000000u) return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    if (colour == 0xff000000u) return VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    if (colour == 0xffffffffu) return VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    // The enum's maximum serves as a marker that SamplerFor must replace before the sampler is
    // created; it is not a border colour Vulkan accepts.
    return VK_BORDER_COLOR_MAX_ENUM;
}

}  // namespace

std::unique_ptr<VkBackend> VkBackend::Create(const DeviceFacts& device, std::string* error) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<VkBackend> backend(new VkBackend(device));
    if (!backend->MakeDevice(error)) return nullptr;
    return backend;
}

VkBackend::~VkBackend() { DropDevice(); }

// Leaves context_ null on either failure, so that CreateTarget sees there is no device and tries
// again on its next call.
bool VkBackend::MakeDevice(std::string* error) {
    context_ = Context::Create(facts_, error);
    if (!context_) return false;
    pipelines_ = std::make_unique<Pipelines>(*context_);
    if (!pipelines_->Ready()) {
        *error = "the Vulkan device's pipeline layout could not be made";
        DropDevice();
        return false;
    }
    return true;
}

// Frees everything made on the logical device and returns the backend to its state before
// MakeDevice. The context goes last because every other object is destroyed through it, and the
// target goes first because its end waits for commands that read the rest. Without a context it
// does nothing, so a second call, as when the destructor follows a failed MakeDevice, is harmless.
void VkBackend::DropDevice() {
    if (!context_) return;
    target_.reset();  // waits for the recorded work, where the device still runs
    pipelines_.reset();
    for (auto& [texture, copy] : textures_) context_->Destroy(&copy.image);
    textures_.clear();
    for (auto& [buffer, copy] : vertexBuffers_) context_->Destroy(&copy.buffer);
    vertexBuffers_.clear();
    context_->Destroy(&unbound_);
    for (auto& [key, sampler] : samplers_) context_->Api().vkDestroySampler(context_->Device(), sampler, nullptr);
    samplers_.clear();
    for (VkDescriptorPool pool : pools_) context_->Api().vkDestroyDescriptorPool(context_->Device(), pool, nullptr);
    pools_.clear();
    // Must go back to zero with the pools, since the count belongs to the newest pool in the list.
    setsInPool_ = 0;
    for (Buffer& b : retired_) context_->Destroy(&b);
    retired_.clear();
    for (Image& image : retiredImages_) context_->Destroy(&image);
    retiredImages_.clear();
    context_->Destroy(&arena_);
    arenaUsed_ = 0;
    context_.reset();
}

// The vk:: is needed here: inside the class the plain name finds this member, not the namespace's
// function. IsTextureFormat below would otherwise call itself without end.
void VkBackend::GetCaps(UINT adapter, D3DCAPS8* caps) { vk::GetCaps(facts_, adapter, caps); }
bool VkBackend::IsBackBufferFormat(D3DFORMAT format) { return facts_.Target(format) != nullptr; }
bool VkBackend::IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    // The enum's value is the sample count itself, so D3DMULTISAMPLE_4_SAMPLES asks for 4; 0
    // stands for a target that is not multisampled.
    return facts_.OffersSamples(format, type == D3DMULTISAMPLE_NONE ? 0 : uint32_t(type));
}
bool VkBackend::IsTextureFormat(D3DFORMAT format) { return vk::IsTextureFormat(format); }

// Makes the target that all other work needs, on a new logical device if the old one is lost. The
// steps run in a fixed order: end the old target, free what its work used, clear the pipelines,
// then allocate, so that old and new images are not held at once.
HRESULT VkBackend::CreateTarget(const TargetDesc& desc) {
    if (!context_ || context_->Lost()) {
        // The lost device's objects are gone; start again on a new one.
        DropDevice();
        std::string error;
        if (!MakeDevice(&error)) {
            lastError_ = error;
            return D3DERR_NOTAVAILABLE;
        }
    }
    // Checked before desc_ or the target changes, so a size refused here leaves the current
    // target, if there is one, in use. The viewport is tested apart from the image because it is a
    // square with a side of its own.
    if (desc.width > facts_.maxImageSide || desc.height > facts_.maxImageSide ||
        gpu::ViewportSide(desc.width, desc.height) > facts_.maxViewportSide)
        return D3DERR_OUTOFVIDEOMEMORY;
    // Stored before allocation: if that fails, Resolve still knows the size of the black picture
    // it must return.
    desc_ = desc;
    // The old target's recorded work finishes before the pipelines it used go.
    target_.reset();
    Finish();
    pipelines_->Clear();
    target_ = std::make_unique<Target>(*context_);
    if (!target_->Allocate(desc.width, desc.height, desc.format,
                           desc.multiSample == D3DMULTISAMPLE_NONE ? 0 : uint32_t(desc.multiSample))) {
        target_.reset();
        // Allocation can fail because the device was lost on the way; that is reported as a loss
        // and not as a lack of memory.
        return context_->Lost() ? D3DERR_DEVICELOST : D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

void VkBackend::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    if (Usable()) target_->Clear(rects, count, colour);
}

// Returns the texture's image with its current level 0, or null when an image or staging buffer
// cannot be made. A failure leaves the stored version alone, so the next draw tries again. The
// image itself is reused for a new version because its texels change through a recorded copy,
// which takes its place among the draws.
VkBackend::TextureCopy* VkBackend::TextureImage(const Texture* texture) {
    TextureCopy& copy = textures_[texture->Identity()];
    const uint32_t width = texture->LevelWidth(0), height = texture->LevelHeight(0);
    if (!copy.image.image) {
        if (!context_->CreateImage(width, height, kTextureFormat, 1,
                                   VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, &copy.image))
            return nullptr;
        copy.uploaded = false;
    }
    if (copy.uploaded && copy.version == texture->LevelVersion(0)) return &copy;
    Buffer staging;
    if (!context_->CreateBuffer(VkDeviceSize(width) * height * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, &staging))
        return nullptr;
    // Each row is decoded to four bytes a texel and packed without padding, which is what the copy
    // region's zero row length means. In a texture 64 wide, row 2 starts at 2 * 64 * 4 = 512,
    // whatever the source pitch is.
    for (uint32_t y = 0; y < height; ++y)
        DecodeRow(texture->Format(), texture->LevelBits(0) + size_t(y) * texture->LevelPitch(0), width,
                  staging.mapped + size_t(y) * width * 4);
    // Layout changes and copies may not be recorded in the drawing pass; the draw opens it again
    // later.
    target_->EndPass();
    // The first upload starts from UNDEFINED, as a new image has no contents to keep. Later ones
    // start from the layout the previous upload left.
    context_->Transition(copy.image.image,
                         copy.uploaded ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkBufferImageCopy region{};
    region.imageSubresource = VkImageSubresourceLayers{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = VkExtent3D{width, height, 1};
    context_->Api().vkCmdCopyBufferToImage(context_->Commands(), staging.buffer, copy.image.image,
                                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    context_->Transition(copy.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // The copy has only been recorded, so the staging buffer must live until the commands have
    // run.
    retired_.push_back(staging);
    copy.uploaded = true;
    copy.version = texture->LevelVersion(0);
    return &copy;
}

// Finds or makes a device copy of the draw's vertices. A vertex buffer is copied whole, once per
// version; application memory goes into the arena, `bytes` at a time.
bool VkBackend::Vertices(const DrawCall& call, size_t bytes, VkBuffer* buffer, VkDeviceSize* offset) {
    if (call.buffer) {
        VertexCopy& copy = vertexBuffers_[call.buffer->Identity()];
        const std::vector<uint8_t>& data = call.buffer->Data();
        // A new version gets a new buffer, not an overwrite: memcpy into mapped memory takes
        // effect at once, while draws recorded earlier have yet to read the old bytes.
        if (!copy.buffer.buffer || copy.version != call.buffer->Version() || copy.buffer.size < data.size()) {
            // Draws recorded before may still read the old copy: it goes when they are done.
            if (copy.buffer.buffer) retired_.push_back(copy.buffer);
            copy.buffer = Buffer{};
            // Vulkan does not allow a buffer of size zero, so empty data still gets one byte.
            if (!context_->CreateBuffer(std::max<VkDeviceSize>(data.size(), 1), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                        &copy.buffer))
                return false;
            std::memcpy(copy.buffer.mapped, data.data(), data.size());
            copy.version = call.buffer->Version();
        }
        *buffer = copy.buffer.buffer;
        *offset = VkDeviceSize(call.vertices - data.data());
        return true;
    }
    // A full arena is replaced, not rewound, because recorded draws still read it. The new one has
    // room for at least two draws of this size: 3 MiB of vertices makes a 6 MiB arena.
    if (!arena_.buffer || arenaUsed_ + bytes > arena_.size) {
        if (arena_.buffer) retired_.push_back(arena_);
        arena_ = Buffer{};
        arenaUsed_ = 0;
        if (!context_->CreateBuffer(std::max<VkDeviceSize>(kArenaStart, 2 * bytes), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                    &arena_))
            return false;
    }
    std::memcpy(arena_.mapped + arenaUsed_, call.vertices, bytes);
    *buffer = arena_.buffer;
    *offset = arenaUsed_;
    // Rounds up to a multiple of 16 so that the next draw starts aligned: 100 bytes advance the
    // arena by 112.
    arenaUsed_ += (bytes + 15) & ~VkDeviceSize(15);
    return true;
}

// Takes a set from the newest pool. Full pools stay in the list because recorded draws use their
// sets; Finish takes them all back together.
VkDescriptorSet VkBackend::AllocateSet() {
    const DeviceApi& api = context_->Api();
    if (pools_.empty() || setsInPool_ == kSetsPerPool) {
        // Every set holds one image and sampler for each stage, so the pool needs that many
        // descriptors times its sets.
        VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kSetsPerPool * gpu::kStages};
        VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        info.maxSets = kSetsPerPool;
        info.poolSizeCount = 1;
        info.pPoolSizes = &size;
        VkDescriptorPool pool = VK_NULL_HANDLE;
        if (api.vkCreateDescriptorPool(context_->Device(), &info, nullptr, &pool) != VK_SUCCESS) return VK_NULL_HANDLE;
        pools_.push_back(pool);
        setsInPool_ = 0;
    }
    const VkDescriptorSetLayout layout = pipelines_->SetLayout();
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = pools_.back();
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (api.vkAllocateDescriptorSets(context_->Device(), &allocate, &set) != VK_SUCCESS) return VK_NULL_HANDLE;
    ++setsInPool_;
    return set;
}

// Completes the writes up to one per stage. With stages 0 and 2 written, bindings 1, 3 and upwards
// get the placeholder image. Both arrays need room for gpu::kStages entries; the caller sets
// dstSet afterwards.
bool VkBackend::FillUnbound(VkWriteDescriptorSet* writes, VkDescriptorImageInfo* images, uint32_t* count) {
    if (!unbound_.image) {
        // Nothing is ever copied into this image: it only has to be a valid one in a readable
        // layout.
        if (!context_->CreateImage(1, 1, kTextureFormat, 1, VK_IMAGE_USAGE_SAMPLED_BIT, &unbound_)) return false;
        target_->EndPass();
        context_->Transition(unbound_.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
    // Any sampler will do for a placeholder. Draw calls this only after SamplerFor has succeeded
    // for at least one stage, so the map is not empty then.
    const VkSampler sampler = samplers_.empty() ? VK_NULL_HANDLE : samplers_.begin()->second;
    bool written[gpu::kStages] = {};
    for (uint32_t i = 0; i < *count; ++i) written[writes[i].dstBinding] = true;
    for (uint32_t binding = 0; binding < gpu::kStages; ++binding) {
        if (written[binding]) continue;
        images[*count] = VkDescriptorImageInfo{sampler, unbound_.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet& w = writes[*count];
        w = VkWriteDescriptorSet{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = binding;
        w.descriptorCount = 1;
        w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        w.pImageInfo = &images[*count];
        ++*count;
    }
    return sampler != VK_NULL_HANDLE;
}

// Returns a sampler shared by all stages with equal settings. Samplers stay in the map until
// DropDevice, so recorded work can rely on them without a retired list.
VkSampler VkBackend::SamplerFor(const DecodedStage& stage) {
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = Filter(stage.magFilter);
    info.minFilter = Filter(stage.minFilter);
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = Address(stage.addressU);
    info.addressModeV = Address(stage.addressV);
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.maxLod = 0.0f;
    const bool bordered = info.addressModeU == VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER ||
                          info.addressModeV == VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    // Without border addressing the stage's border colour has no effect, so one fixed value keeps
    // such stages on the same sampler.
    info.borderColor = bordered ? FixedBorder(stage.border) : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    // Declared out here because info.pNext may point to it until vkCreateSampler has run.
    VkSamplerCustomBorderColorCreateInfoEXT custom{VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT};
    D3DCOLOR border = 0;
    if (info.borderColor == VK_BORDER_COLOR_MAX_ENUM) {
        if (facts_.customBorderColours) {
            // The colour as the texture copies store theirs: R8G8B8A8, normalised.
            border = stage.border;
            // D3DCOLOR is 0xAARRGGBB: 0x80ff0000 gives red 1, green 0, blue 0 and alpha 128 / 255,
            // about 0.5.
            custom.customBorderColor.float32[0] = float((border >> 16) & 0xff) / 255.0f;
            custom.customBorderColor.float32[1] = float((border >> 8) & 0xff) / 255.0f;
            custom.customBorderColor.float32[2] = float(border & 0xff) / 255.0f;
            custom.customBorderColor.float32[3] = float(border >> 24) / 255.0f;
            custom.format = kTextureFormat;
            info.borderColor = VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
            info.pNext = &custom;
        } else {
            info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
        }
    }
    // The border number stays 0 unless a custom colour is used; the fixed colours already differ
    // in borderColor. A setting that starts to vary must be added to this key, or stages would
    // share the wrong sampler.
    const std::string key = std::to_string(info.magFilter) + "," + std::to_string(info.minFilter) + "," +
                            std::to_string(info.addressModeU) + "," + std::to_string(info.addressModeV) + "," +
                            std::to_string(info.borderColor) + "," + std::to_string(border);
    const auto found = samplers_.find(key);
    if (found != samplers_.end()) return found->second;
    VkSampler sampler = VK_NULL_HANDLE;
    if (context_->Api().vkCreateSampler(context_->Device(), &info, nullptr, &sampler) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    samplers_.emplace(key, sampler);
    return sampler;
}

// Everything that can fail comes before the first command of the draw itself, so a failed draw
// leaves no part of itself in the target. Uploads already recorded by then remain valid for later
// draws.
HRESULT VkBackend::Draw(const DrawCall& call) {
    if (!Usable()) return D3D_OK;  // a lost device draws nothing, as the core expects
    const DecodedDraw& d = *call.decoded;
    const VertexLayout& layout = d.layout;
    const uint64_t count = VertexCountFor(call.type, call.primitiveCount);
    if (count < 3) return D3D_OK;
    const DrawRect& r = d.scissor;
    if (r.right <= r.left || r.bottom <= r.top) return D3D_OK;
    const gpu::ProgramKey key = gpu::KeyFor(d);

    FixedState fixed;
    fixed.type = call.type;
    fixed.stride = call.stride;
    fixed.blend = d.blend.enabled;
    fixed.sourceBlend = d.blend.source;
    fixed.destinationBlend = d.blend.destination;
    fixed.blendOp = d.blend.operation;
    fixed.writeMask = d.writeMask;
    fixed.cull = d.cull;
    const uint32_t samples = target_->Samples();
    // Vulkan rasterizes a multisampled target per sample, always: with antialiasing off
    // the draw goes to each sample the mask keeps on its own, rasterized with one
    // sample (coverage at the pixel centre) into a copy of that sample, which then goes
    // back into it alone. Each sample blends against its own values, as on the
    // reference device.
    const bool oneSampleAtATime = samples > 0 && !d.multisampleAntialias;
    // The mask is cut to the samples that exist: with 4 samples, 0xfffffff5 & 0xf leaves 5,
    // samples 0 and 2. A target that is not multisampled ignores the mask and keeps its one
    // sample.
    const uint32_t kept = samples > 0 ? uint32_t(d.sampleMask) & ((1u << samples) - 1) : 1;
    if (kept == 0) return D3D_OK;
    // One sample at a time means a single-sampled pipeline with a full mask, since the loop at the
    // end applies the mask by skipping samples.
    fixed.samples = samples > 0 && !oneSampleAtATime ? samples : 1;
    fixed.sampleMask = fixed.samples > 1 ? uint32_t(d.sampleMask) : 0xffffffffu;
    // The pipeline must be made for the pass it is used in, and the single-sampled image has its
    // own.
    const VkRenderPass pass = oneSampleAtATime ? target_->SampleRenderPass() : target_->RenderPass();
    const VkPipeline pipeline = pipelines_->Get(key, layout, fixed, target_->HasAlpha(), pass, &lastError_);
    if (!pipeline) return D3DERR_INVALIDCALL;
    if (oneSampleAtATime && !target_->ReadyForSamples()) {
        lastError_ = "the pipeline that copies into one sample could not be made";
        return D3DERR_INVALIDCALL;
    }

    // Uploads happen outside the render pass, before the draw is recorded.
    VkDescriptorImageInfo images[gpu::kStages] = {};
    VkWriteDescriptorSet writes[gpu::kStages] = {};
    uint32_t writeCount = 0;
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        if (!key.stages[i].readsTexture || !key.stages[i].textureBound || !d.stages[i].texture) continue;
        TextureCopy* copy = TextureImage(d.stages[i].texture);
        const VkSampler sampler = SamplerFor(d.stages[i]);
        if (!copy || !sampler) return D3DERR_OUTOFVIDEOMEMORY;
        images[writeCount] = VkDescriptorImageInfo{sampler, copy->image.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet& w = writes[writeCount];
        w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        // The binding is the stage's number, not the write's index: stages without a texture are
        // skipped here, so the two can differ.
        w.dstBinding = i;
        w.descriptorCount = 1;
        w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        w.pImageInfo = &images[writeCount];
        ++writeCount;
    }
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (writeCount > 0) {
        set = AllocateSet();
        if (!set || !FillUnbound(writes, images, &writeCount)) return D3DERR_OUTOFVIDEOMEMORY;
        for (uint32_t i = 0; i < writeCount; ++i) writes[i].dstSet = set;
        context_->Api().vkUpdateDescriptorSets(context_->Device(), writeCount, writes, 0, nullptr);
    }
    VkBuffer vertexBuffer = VK_NULL_HANDLE;
    VkDeviceSize vertexOffset = 0;
    // The last vertex counts only for the layout's size, not a full stride, so nothing past the
    // application's data is read. Three vertices of stride 32 and size 28 take 2 * 32 + 28 = 92
    // bytes.
    const size_t bytes = size_t(count - 1) * call.stride + layout.size;
    if (!Vertices(call, bytes, &vertexBuffer, &vertexOffset)) return D3DERR_OUTOFVIDEOMEMORY;

    // A square viewport of a power-of-two side at the origin (gpu::ViewportSide).
    const uint32_t side = gpu::ViewportSide(target_->Width(), target_->Height());
    const gpu::ProgramUniforms constants = gpu::UniformsFor(d, target_->Width(), target_->Height());

    const DeviceApi& api = context_->Api();
    const VkCommandBuffer commands = context_->Commands();
    const VkRect2D scissor{{int32_t(r.left), int32_t(r.top)}, {r.right - r.left, r.bottom - r.top}};
    // Everything is bound again for each draw: the copies of a sample bind their own.
    auto draw = [&] {
        api.vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        const VkViewport viewport{0, 0, float(side), float(side), 0, 1};
        api.vkCmdSetViewport(commands, 0, 1, &viewport);
        api.vkCmdSetScissor(commands, 0, 1, &scissor);
        api.vkCmdPushConstants(commands, pipelines_->Layout(),
                               VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof constants,
                               &constants);
        if (set)
            api.vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines_->Layout(), 0, 1, &set,
                                        0, nullptr);
        api.vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer, &vertexOffset);
        api.vkCmdDraw(commands, uint32_t(count), 1, 0, 0);
    };
    if (!oneSampleAtATime) {
        // Opens the pass only if it is closed, so draws with no upload between them share one.
        target_->BeginPass();
        draw();
        return D3D_OK;
    }
    for (uint32_t sample = 0; sample < samples; ++sample) {
        if ((kept & (1u << sample)) == 0) continue;
        // The scissor doubles as the area copied out and back: the draw cannot touch pixels
        // outside it.
        target_->BeginSample(sample, scissor);
        draw();
        target_->EndSample(sample, scissor);
    }
    return D3D_OK;
}

// An identity may belong to a texture or a vertex buffer, so both maps are searched. Without a
// context there is nothing to do, as DropDevice has emptied them.
void VkBackend::ResourceGone(uint64_t identity) {
    if (!context_) return;
    // Work recorded before may still read the copies: they go when it is done.
    if (auto t = textures_.find(identity); t != textures_.end()) {
        retiredImages_.push_back(t->second.image);
        textures_.erase(t);
    }
    if (auto v = vertexBuffers_.find(identity); v != vertexBuffers_.end()) {
        retired_.push_back(v->second.buffer);
        vertexBuffers_.erase(v);
    }
}

// Frees at once and leaves the wait to its callers, which come here after a read-back or after
// ending the target. Called while commands are pending, it would destroy what they read.
bool VkBackend::Finish() {
    // The target's read-back submits and waits; what the finished work read can go.
    for (Buffer& b : retired_) context_->Destroy(&b);
    retired_.clear();
    for (Image& image : retiredImages_) context_->Destroy(&image);
    retiredImages_.clear();
    // The arena buffer is kept and filled again from the start, which is possible only because no
    // pending draw reads it.
    arenaUsed_ = 0;
    // Resetting a pool takes back all its sets. The first pool is kept for the next commands and
    // the extra ones are destroyed.
    for (VkDescriptorPool pool : pools_) context_->Api().vkResetDescriptorPool(context_->Device(), pool, 0);
    if (!pools_.empty()) {
        for (size_t i = 1; i < pools_.size(); ++i)
            context_->Api().vkDestroyDescriptorPool(context_->Device(), pools_[i], nullptr);
        pools_.resize(1);
    }
    setsInPool_ = 0;
    return true;
}

// Always leaves a picture behind: when the target is unusable or the read-back fails, it is black
// and of the size last asked for.
void VkBackend::Resolve(display::Image* image) {
    if (Usable() && target_->ReadBack(image)) {
        Finish();
        return;
    }
    image->width = desc_.width;
    image->height = desc_.height;
    image->pixels.assign(size_t(desc_.width) * desc_.height, 0);
}

// Gives every sample of one pixel, both as colour and as stored bits. The read-back submits and
// waits for the recorded work, so Finish may follow it.
bool VkBackend::ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) {
    if (!Usable()) return false;
    std::vector<uint8_t> bytes;
    if (!target_->ReadSampleBytes(x, y, &bytes)) return false;
    Finish();
    const D3DFORMAT format = target_->Format();
    const uint32_t size = TargetFormatOf(format).bytes;
    samples->format = format;
    samples->colours.clear();
    samples->raw.clear();
    // The samples lie one after another: 16 bytes at 4 bytes each give entries at 0, 4, 8 and 12.
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        const uint8_t* p = bytes.data() + at;
        samples->colours.push_back((PixelAlpha(format, p) << 24) | PixelColour(format, p));
        samples->raw.push_back(PixelBits(format, p));
    }
    return true;
}

// Answers from the device's facts and the last description, so it needs no live device. The list
// stays empty when the device does not use the standard locations.
bool VkBackend::SamplePositions(std::vector<SamplePosition>* positions) {
    positions->clear();
    const uint32_t samples = desc_.multiSample == D3DMULTISAMPLE_NONE ? 1 : uint32_t(desc_.multiSample);
    if (!facts_.standardSampleLocations) return false;
    *positions = StandardSamplePositions(samples);
    return !positions->empty();
}

void VkBackend::ReportRules(DeviceRules* rules) {
    rules->subpixelBits = facts_.subPixelPrecisionBits;
    rules->filterWeightBits = facts_.subTexelPrecisionBits;
}

// Having no context counts as lost, so the backend goes on reporting a loss after CreateTarget has
// failed to make a new device.
bool VkBackend::Lost() { return !context_ || context_->Lost(); }

// Only sets the mark: the objects remain until CreateTarget or the destructor drops them.
void VkBackend::LoseDevice() {
    if (context_) context_->MarkLost();
}

}  // namespace platform::d3d8::vk
