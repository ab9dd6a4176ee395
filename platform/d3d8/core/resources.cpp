/*
 * Keeps the memory, locks and lifetime of vertex buffers, textures and their surfaces. A resource
 * counts the application's references and the device's bindings apart and dies when both reach 0:
 * its data is freed, the device is told, and later calls on the object are refused. Lock hands out
 * a pointer into that memory and Unlock raises a version number. A surface holds no pixels: it
 * forwards to one level of its texture, or stands for the device's back buffer.
 */
#include "platform/d3d8/core/resources.h"

#include <algorithm>

#include "platform/d3d8/core/device.h"
#include "platform/d3d8/formats.h"

namespace platform::d3d8 {

// ---- reference bookkeeping ----------------------------------------------------------

ResourceCore::ResourceCore(Device* device, D3DPOOL pool, bool persistent)
    : device_(device), identity_(device->NewResourceIdentity()), pool_(pool), persistent_(persistent) {}

// However many references the application holds, the resource holds one on the device: taken as
// the count leaves 0, given back as it returns to 0. A resource that is only bound holds none.
ULONG ResourceCore::AddRefExternal() {
    if (dead_) return 0;
    if (external_++ == 0) device_->AddRef();
    return Count();
}

ULONG ResourceCore::ReleaseExternal() {
    if (dead_) return 0;
    if (external_ == 0) return Count();  // more releases than references: ignored
    --external_;
    // Read now, because after the device's release below this object may no longer exist.
    const ULONG left = Count();
    if (external_ > 0) return left;
    // Must come before the device's release, since a dying resource still calls the device. If the
    // resource is bound, it lives on with no external references.
    DieIfUnreferenced();
    // The device may go away here, and this resource with it: touch nothing after.
    device_->Release();
    return left;
}

void ResourceCore::Bind() { ++bindings_; }

// Touches no device reference, as bindings never took one.
void ResourceCore::Unbind() {
    if (bindings_ == 0) return;
    --bindings_;
    DieIfUnreferenced();
}

// Ends the resource whatever its counts, even a persistent one, and without calling ResourceGone.
// A second call does nothing.
void ResourceCore::Abandon() {
    if (!dead_) FreeData();
    dead_ = true;
}

HRESULT ResourceCore::Refuse(Refusal reason, const char* call) const { return device_->Refuse(reason, call); }

void ResourceCore::DieIfUnreferenced() {
    // Testing `dead_` makes sure that the data is freed and the device told only once.
    if (persistent_ || external_ > 0 || bindings_ > 0 || dead_) return;
    FreeData();
    dead_ = true;
    device_->ResourceGone(*this);
}

// Right and bottom are exclusive: on a 4 x 4 level {0, 0, 4, 4} fits, while {2, 0, 2, 4} is empty
// and fails. The casts are sound because the earlier tests have shown both edges to be above 0.
bool LockRectInside(const RECT* rect, UINT width, UINT height) {
    if (!rect) return true;
    return rect->left >= 0 && rect->top >= 0 && rect->left < rect->right && rect->top < rect->bottom &&
           UINT(rect->right) <= width && UINT(rect->bottom) <= height;
}

// ---- vertex buffers ---------------------------------------------------------------------

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceCore(device, pool, false), data_(length, 0), length_(length), usage_(usage), fvf_(fvf) {}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device) {
    if (Dead()) return Refuse(Refusal::DeadResource, "GetDevice");
    if (!device) return Refuse(Refusal::NullArgument, "GetDevice");
    OwningDevice()->AddRef();
    *device = OwningDevice();
    return D3D_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
    if (Dead()) return Refuse(Refusal::DeadResource, "Lock");
    if (!data) return Refuse(Refusal::NullArgument, "Lock");
    if (locked_) return Refuse(Refusal::AlreadyLocked, "Lock");
    // An offset equal to the length passes, and with size 0 locks nothing. The next check adds in
    // 64 bits: at length 100, offset 60 with size 40 fits and 50 does not, and a size of
    // 0xffffffff cannot wrap round to 59.
    if (offset > length_) return Refuse(Refusal::LockRange, "Lock");
    // Size 0 locks everything from the offset on.
    if (size != 0 && uint64_t(offset) + size > length_) return Refuse(Refusal::LockRange, "Lock");
    locked_ = true;
    *data = data_.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (Dead()) return Refuse(Refusal::DeadResource, "Unlock");
    if (!locked_) return Refuse(Refusal::NotLocked, "Unlock");
    locked_ = false;
    // Writes through the locked pointer cannot be seen, so every unlock counts as a change.
    ++version_;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (Dead()) return Refuse(Refusal::DeadResource, "GetDesc");
    if (!desc) return Refuse(Refusal::NullArgument, "GetDesc");
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), length_, fvf_};
    return D3D_OK;
}

void VertexBuffer::FreeData() {
    // Swapping with an empty vector gives the memory back, where `clear` would keep the capacity.
    // Pointers from an earlier Lock end here.
    std::vector<uint8_t>().swap(data_);
    locked_ = false;
}

// ---- surfaces ---------------------------------------------------------------------------

class Surface::BackBufferCore final : public ResourceCore {
public:
    // Persistent, so the back buffer's core does not die when the application drops its last
    // reference; it can be handed out again.
    explicit BackBufferCore(Device* device) : ResourceCore(device, D3DPOOL_DEFAULT, true) {}

protected:
    void FreeData() override {}
};

Surface::Surface(Texture* texture, UINT level) : texture_(texture), level_(level) {}

// A surface has either a texture or a back-buffer core, never both. The methods below choose by
// testing `texture_`.
Surface::Surface(Device* device) : device_(device), backBuffer_(std::make_unique<BackBufferCore>(device)) {}

// A level surface has no count of its own: holding it holds the whole texture, and the number
// returned is the texture's.
ULONG Surface::AddRef() { return texture_ ? texture_->AddRef() : backBuffer_->AddRefExternal(); }

ULONG Surface::Release() { return texture_ ? texture_->Release() : backBuffer_->ReleaseExternal(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
    if (texture_) return texture_->GetDevice(device);
    if (!device) return device_->Refuse(Refusal::NullArgument, "GetDevice");
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (texture_) return texture_->GetLevelDesc(level_, desc);
    if (!desc) return device_->Refuse(Refusal::NullArgument, "GetDesc");
    device_->DescribeBackBuffer(desc);
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // The back buffer is not lockable; the inspection interface reads it.
    if (!texture_) return device_->Refuse(Refusal::BackBufferLock, "LockRect");
    return texture_->LockRect(level_, locked, rect, flags);
}

HRESULT Surface::UnlockRect() {
    if (!texture_) return device_->Refuse(Refusal::BackBufferLock, "UnlockRect");
    return texture_->UnlockRect(level_);
}

// ---- textures ---------------------------------------------------------------------------

UINT Texture::FullChainLength(UINT width, UINT height) {
    // Counts halvings down to 1 x 1, with the shorter side staying at 1: 8 x 2, 4 x 1, 2 x 1, 1 x
    // 1 makes 4.
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceCore(device, pool, false), width_(width), height_(height), usage_(usage), format_(format) {
    levels_.resize(levels);
    locked_.assign(levels, false);
    versions_.assign(levels, 0);
    for (UINT i = 0; i < levels; ++i) {
        // The surfaces are made once and owned here, so a level has the same surface object each
        // time it is asked for.
        levels_[i].assign(size_t(LevelPitch(i)) * LevelHeight(i), 0);
        surfaces_.push_back(std::make_unique<Surface>(this, i));
    }
}

// Shifting rounds down as FullChainLength does: width 5 gives 2, then 1. Callers check the level
// first.
UINT Texture::LevelWidth(UINT level) const { return std::max(1u, width_ >> level); }
UINT Texture::LevelHeight(UINT level) const { return std::max(1u, height_ >> level); }
// Rows are packed without padding: 5 texels of 2 bytes make a pitch of 10.
UINT Texture::LevelPitch(UINT level) const { return LevelWidth(level) * BytesPerPixel(format_); }

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
    if (Dead()) return Refuse(Refusal::DeadResource, "GetDevice");
    if (!device) return Refuse(Refusal::NullArgument, "GetDevice");
    OwningDevice()->AddRef();
    *device = OwningDevice();
    return D3D_OK;
}

DWORD Texture::GetLevelCount() { return Dead() ? 0 : DWORD(levels_.size()); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (Dead()) return Refuse(Refusal::DeadResource, "GetLevelDesc");
    if (!desc) return Refuse(Refusal::NullArgument, "GetLevelDesc");
    if (level >= levels_.size()) return Refuse(Refusal::LevelIndex, "GetLevelDesc");
    *desc = D3DSURFACE_DESC{format_,          D3DRTYPE_SURFACE,     usage_,           Pool(),
                            UINT(levels_[level].size()), D3DMULTISAMPLE_NONE, LevelWidth(level), LevelHeight(level)};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (Dead()) return Refuse(Refusal::DeadResource, "GetSurfaceLevel");
    if (!surface) return Refuse(Refusal::NullArgument, "GetSurfaceLevel");
    if (level >= levels_.size()) return Refuse(Refusal::LevelIndex, "GetSurfaceLevel");
    // The new reference goes to the texture, and Surface::Release gives it back there.
    AddRef();
    *surface = surfaces_[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (Dead()) return Refuse(Refusal::DeadResource, "LockRect");
    if (!locked) return Refuse(Refusal::NullArgument, "LockRect");
    if (level >= levels_.size()) return Refuse(Refusal::LevelIndex, "LockRect");
    // Locks are kept per level, so other levels can be locked meanwhile.
    if (locked_[level]) return Refuse(Refusal::AlreadyLocked, "LockRect");
    if (!LockRectInside(rect, LevelWidth(level), LevelHeight(level))) return Refuse(Refusal::LockRect, "LockRect");
    const UINT pitch = LevelPitch(level);
    size_t offset = 0;
    // With 4-byte texels on a level 16 wide the pitch is 64, so top 2 and left 3 start at 2 * 64 +
    // 3 * 4 = 140. The pitch returned is still the whole level's, which is what steps from row to
    // row.
    if (rect) offset = size_t(rect->top) * pitch + size_t(rect->left) * BytesPerPixel(format_);
    locked_[level] = true;
    locked->Pitch = INT(pitch);
    locked->pBits = levels_[level].data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    if (Dead()) return Refuse(Refusal::DeadResource, "UnlockRect");
    if (level >= levels_.size()) return Refuse(Refusal::LevelIndex, "UnlockRect");
    if (!locked_[level]) return Refuse(Refusal::NotLocked, "UnlockRect");
    locked_[level] = false;
    // Only this level's version moves, so a change can be told level by level.
    ++versions_[level];
    return D3D_OK;
}

void Texture::FreeData() {
    // The level surfaces stay: a stale surface pointer then reaches a dead texture.
    for (auto& level : levels_) std::vector<uint8_t>().swap(level);
    std::fill(locked_.begin(), locked_.end(), false);
}

}  // namespace platform::d3d8
