/*
 * Carries out the device's work on one OpenGL driver, with a context, a renderer and GL copies of
 * textures that live and die together. Drawing and read-back first ask Current(), so on a lost
 * device they do nothing, report failure or give a zeroed picture. CreateTarget is the way back:
 * it drops the old context with its objects, builds new ones and allocates the back buffer.
 */
#include "platform/d3d8/gl/gl_backend.h"

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/formats.h"
#include "platform/d3d8/gl/hal_device.h"

namespace platform::d3d8::gl {

std::unique_ptr<GlBackend> GlBackend::Create(const DriverFacts& driver, std::string* error) {
    std::unique_ptr<GlBackend> backend(new GlBackend(driver));
    backend->context_ = Context::Create(*driver.display, error);
    // Destroying the half-made backend is fine without a context, as DropContext accepts null.
    if (!backend->context_) return nullptr;
    backend->renderer_ = std::make_unique<Renderer>();
    return backend;
}

GlBackend::~GlBackend() { DropContext(); }

void GlBackend::DropContext() {
    // GL objects go with their context, so the context must be current for them.
    if (context_ && context_->MakeCurrent()) {
        textures_.Clear(true);
        renderer_.reset();
    } else {
        // A context that cannot be made current any more takes its objects with it;
        // the wrappers must not delete names in whatever context is current.
        textures_.Clear(false);
        (void)renderer_.release();
    }
    // Comes last because deleting the objects above needs the context. From here Lost() is true
    // until CreateTarget makes a new one.
    context_.reset();
}

bool GlBackend::Current() { return context_ && !lostByTest_ && context_->MakeCurrent(); }

void GlBackend::GetCaps(UINT adapter, D3DCAPS8* caps) { gl::GetCaps(driver_, adapter, caps); }
bool GlBackend::IsBackBufferFormat(D3DFORMAT format) { return driver_.Target(format) != nullptr; }
bool GlBackend::IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    // The other enum values equal their sample counts, so D3DMULTISAMPLE_4_SAMPLES asks for 4.
    return driver_.OffersSamples(format, type == D3DMULTISAMPLE_NONE ? 0 : uint32_t(type));
}
bool GlBackend::IsTextureFormat(D3DFORMAT format) { return gl::IsTextureFormat(format); }

HRESULT GlBackend::CreateTarget(const TargetDesc& desc) {
    if (Lost()) {
        // The lost context's objects are gone; start again in a new one.
        DropContext();
        // Must be cleared before the Current() check below, which would otherwise refuse the new
        // context.
        lostByTest_ = false;
        std::string error;
        context_ = Context::Create(*driver_.display, &error);
        // With `context_` null the backend still counts as lost, so the next CreateTarget tries
        // again.
        if (!context_) return D3DERR_NOTAVAILABLE;
        renderer_ = std::make_unique<Renderer>();
    }
    if (!Current()) return D3DERR_NOTAVAILABLE;
    desc_ = desc;
    return renderer_->Allocate(desc.width, desc.height, desc.format, desc.multiSample) ? D3D_OK
                                                                                        : D3DERR_OUTOFVIDEOMEMORY;
}

void GlBackend::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    if (Current()) renderer_->Clear(rects, count, colour);
}

HRESULT GlBackend::Draw(const DrawCall& call) {
    if (!Current()) return D3D_OK;  // a lost device draws nothing, as the core expects
    StageTextures stages{};
    for (uint32_t i = 0; i < call.decoded->stageCount; ++i) {
        const Texture* texture = call.decoded->stages[i].texture;
        // The stage keeps its empty StageTexture.
        if (!texture || texture->LevelCount() == 0) continue;
        // The address of the copy is held until the draw below, so later CopyOf calls in this loop
        // must not move earlier copies.
        stages[i] = StageTexture{&textures_.CopyOf(*texture), texture->LevelBits(0), texture->LevelPitch(0)};
    }
    return renderer_->Draw(*call.decoded, stages, call.type, call.primitiveCount, call.vertices, call.stride);
}

void GlBackend::Resolve(display::Image* image) {
    if (Current()) {
        renderer_->ReadBack(image);
        return;
    }
    // A lost device still yields a picture of the size last passed to CreateTarget, with every
    // pixel zero.
    image->width = desc_.width;
    image->height = desc_.height;
    image->pixels.assign(size_t(desc_.width) * desc_.height, 0);
}

bool GlBackend::ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) {
    if (!Current()) return false;
    const Target& target = renderer_->BackBuffer();
    if (x >= target.Width() || y >= target.Height()) return false;
    std::vector<uint8_t> bits;
    const_cast<Target&>(target).ReadSampleBits(x, y, &bits);
    const TargetFormat gl = TargetFormatOf(target.Format());
    samples->format = target.Format();
    samples->colours.clear();
    samples->raw.clear();
    // Each step is one sample: four samples of a 32-bit format are 16 bytes, read at 0, 4, 8 and
    // 12.
    for (size_t at = 0; at + gl.readBytes <= bits.size(); at += gl.readBytes) {
        const uint8_t* p = bits.data() + at;
        const uint32_t rgb = ReadBackPixel(target.Format(), p);
        uint32_t raw = 0;
        uint32_t alpha = 0xff;
        if (gl.readBytes == 4) {
            // Rebuilds Direct3D's layout from RGBA bytes: 10 20 30 80 (hex) gives raw 0x80102030
            // for A8R8G8B8. For X8R8G8B8 the top byte is cleared, giving 0x00102030, and the
            // colour is 0xff102030.
            raw = (uint32_t(p[3]) << 24) | rgb;
            if (target.Format() == D3DFMT_A8R8G8B8) {
                alpha = p[3];
            } else {
                raw &= 0x00ffffffu;
            }
        } else {
            // The low byte comes first: 1f 80 (hex) gives 0x801f, and X1R5G5B5 drops the unused
            // top bit, leaving 0x001f, pure blue.
            raw = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            if (target.Format() == D3DFMT_X1R5G5B5) raw &= 0x7fffu;
        }
        samples->colours.push_back((alpha << 24) | rgb);
        samples->raw.push_back(raw);
    }
    return true;
}

std::vector<DriverSamplePosition> GlBackend::TargetSamplePositions() const {
    if (desc_.multiSample == D3DMULTISAMPLE_NONE) return {DriverSamplePosition{0, 0}};
    // A count the driver has no positions for gives an empty list, which SamplePositions turns
    // into false.
    const auto found = driver_.samplePositions.find(uint32_t(desc_.multiSample));
    return found == driver_.samplePositions.end() ? std::vector<DriverSamplePosition>{} : found->second;
}

bool GlBackend::SamplePositions(std::vector<SamplePosition>* positions) {
    positions->clear();
    for (const DriverSamplePosition& p : TargetSamplePositions()) positions->push_back(SamplePosition{p.x, p.y});
    return !positions->empty();
}

// Sets the sub-pixel precision alone; other fields of `rules` stay as the caller left them.
void GlBackend::ReportRules(DeviceRules* rules) {
    rules->subpixelBits = driver_.subpixelBits;
}

// Asks MakeCurrent directly instead of Current(), because a loss simulated through `lostByTest_`
// leaves a real context whose texture name still has to be deleted.
void GlBackend::ResourceGone(uint64_t identity) {
    // A context that cannot be made current any more took the name with it.
    textures_.Forget(identity, context_ && context_->MakeCurrent());
}

// The null check precedes the driver query, since DropContext or a failed CreateTarget leaves no
// context to ask.
bool GlBackend::Lost() { return lostByTest_ || !context_ || context_->Lost(); }

}  // namespace platform::d3d8::gl
