// Resource creation: textures and vertex buffers.
#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/vertex_format.h"

namespace platform::d3d8 {
namespace {

// Vertex buffers up to 64 MiB.
constexpr UINT kMaxVertexBufferLength = 64u << 20;

// Both create calls refuse a pool outside these three. The choice matters later: Reset refuses
// while the application still holds a D3DPOOL_DEFAULT resource.
bool IsPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

}  // namespace

// The result pointer is nulled before the other checks, so a refused call leaves the caller with
// null and adds nothing to resources_.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
    constexpr const char* kCall = "CreateTexture";
    if (!texture) return Refuse(Refusal::NullArgument, kCall);
    *texture = nullptr;
    // The largest side is the backend's.
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
        return Refuse(Refusal::TextureSize, kCall);
    if (!backend_->IsTextureFormat(format)) return Refuse(Refusal::TextureFormat, kCall);
    if (!IsPool(pool)) return Refuse(Refusal::Pool, kCall);
    // Textures cannot be rendered to: the device draws into its back buffer only.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return Refuse(Refusal::ResourceUsage, kCall);
    // Zero levels asks for the whole mip chain; a count above the chain's length is refused, not
    // clamped.
    const UINT chain = Texture::FullChainLength(width, height);
    if (levels == 0) levels = chain;
    if (levels > chain) return Refuse(Refusal::TextureLevels, kCall);
    Texture* t = nullptr;
    // Until push_back succeeds a unique_ptr owns the texture, so running out of memory in either
    // step frees it; t is then not used, because the call returns.
    if (RanOutOfMemory([&] {
            auto created = std::make_unique<Texture>(this, width, height, levels, usage, format, pool);
            t = created.get();
            resources_.push_back(std::move(created));
        }))
        return Refuse(Refusal::OutOfMemory, kCall, E_OUTOFMEMORY);
    // resources_ owns the object; this reference is the application's, taken only once nothing
    // further can fail.
    t->AddRefExternal();
    *texture = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
    constexpr const char* kCall = "CreateVertexBuffer";
    if (!buffer) return Refuse(Refusal::NullArgument, kCall);
    *buffer = nullptr;
    // The limit itself is allowed: 67108864 bytes pass, 67108865 are refused.
    if (length == 0 || length > kMaxVertexBufferLength) return Refuse(Refusal::VertexBufferLength, kCall);
    if (!IsPool(pool)) return Refuse(Refusal::Pool, kCall);
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return Refuse(Refusal::ResourceUsage, kCall);
    // A format given with the buffer must be one the device can decode.
    VertexLayout layout;
    // An fvf of 0 skips the check. The decoded layout is dropped here, since Draw decodes the
    // format set in state_.vertexShader, not the buffer's.
    if (fvf != 0 && !DecodeVertexFormat(fvf, &layout)) return Refuse(Refusal::VertexBufferFormat, kCall);
    VertexBuffer* b = nullptr;
    // As in CreateTexture, the buffer joins resources_ before the application gets its reference.
    if (RanOutOfMemory([&] {
            auto created = std::make_unique<VertexBuffer>(this, length, usage, fvf, pool);
            b = created.get();
            resources_.push_back(std::move(created));
        }))
        return Refuse(Refusal::OutOfMemory, kCall, E_OUTOFMEMORY);
    b->AddRefExternal();
    *buffer = b;
    return D3D_OK;
}

}  // namespace platform::d3d8
