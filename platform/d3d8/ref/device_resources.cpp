// Resource creation: textures and vertex buffers.
#include "platform/d3d8/ref/device.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {
namespace {

// Creates the device's textures and vertex buffers. Both calls null the output pointer, check the
// arguments, and then store the new object in resources_, which owns it. The caller gets a raw
// pointer with one external reference, so a release by the application does not by itself free the
// object's memory.
constexpr UINT kMaxTextureSide = 4096;
// Vertex buffers up to 64 MiB.
constexpr UINT kMaxVertexBufferLength = 64u << 20;

bool IsPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return D3DERR_INVALIDCALL;
    if (!IsTextureFormat(format) || !IsPool(pool)) return D3DERR_INVALIDCALL;
    // Textures cannot be rendered to: the device draws into its back buffer only.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    const UINT chain = Texture::FullChainLength(width, height);
    // Zero asks for the full mip chain, so the texture is built with the resolved count rather
    // than zero.
    if (levels == 0) levels = chain;
    if (levels > chain) return D3DERR_INVALIDCALL;
    auto created = std::make_unique<Texture>(this, width, height, levels, usage, format, pool);
    // The raw pointer is taken before ownership moves into the list. It stays valid when the
    // vector grows, since that moves the unique_ptrs and not the textures.
    Texture* t = created.get();
    resources_.push_back(std::move(created));
    t->AddRefExternal();
    *texture = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > kMaxVertexBufferLength || !IsPool(pool)) return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // A format given with the buffer must be one the device can decode.
    VertexLayout layout;
    // Zero means the buffer declares no format and skips the check. The decoded layout is used for
    // nothing but this test; the buffer stores the FVF code.
    if (fvf != 0 && !DecodeVertexFormat(fvf, &layout)) return D3DERR_INVALIDCALL;
    auto created = std::make_unique<VertexBuffer>(this, length, usage, fvf, pool);
    VertexBuffer* b = created.get();
    resources_.push_back(std::move(created));
    // This is the reference the application must release; ownership by resources_ is separate from
    // it.
    b->AddRefExternal();
    *buffer = b;
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
