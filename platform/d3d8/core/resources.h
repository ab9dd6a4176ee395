// Resources of a device: vertex buffers, textures with their levels, the surfaces of
// texture levels and the back-buffer surface. Their bytes live in system memory,
// whatever the backend; each unlock changes a version a backend can compare with the
// copy it keeps.
//
// Reference counting. A resource's count is what the application holds plus what the
// device holds for it (a texture set on a stage, a vertex buffer set as stream source,
// a texture recorded in a state block). Only the application's references keep the
// device alive: the first one takes a reference to the device and the last one gives
// it back, so releasing a device whose resources are merely bound still frees it.
// When both counts reach zero the resource's data is freed and the object stays
// behind as an inert shell, owned by the device until it is destroyed: stale calls on
// it return D3DERR_INVALIDCALL (or 0 for AddRef and Release) instead of touching
// freed memory. A Release beyond the references the application holds does nothing.
// The device then tells its backend that the resource has gone (Backend::ResourceGone).
//
// Every resource has an identity, a number no other resource of its device has had
// or will have: what a backend keys the copies it keeps by, so that no copy of one
// resource can ever be taken for another's, wherever in memory either lies.
//
// Surfaces of texture levels share their texture's count. The back-buffer surface
// belongs to the device and never becomes a shell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class Device;
class Texture;

class ResourceCore {
public:
    ResourceCore(Device* device, D3DPOOL pool, bool persistent);
    virtual ~ResourceCore() = default;

    Device* OwningDevice() const { return device_; }
    uint64_t Identity() const { return identity_; }
    D3DPOOL Pool() const { return pool_; }
    bool Dead() const { return dead_; }
    // True while the application holds a reference.
    bool HeldByApplication() const { return external_ > 0; }
    ULONG Count() const { return external_ + bindings_; }

    ULONG AddRefExternal();
    ULONG ReleaseExternal();
    // References held by the device's state and state blocks.
    void Bind();
    void Unbind();
    // For the device's destructor: frees the data without touching the device.
    void Abandon();

protected:
    virtual void FreeData() = 0;
    // Records `reason` as the device's last refusal; returns D3DERR_INVALIDCALL.
    HRESULT Refuse(Refusal reason, const char* call) const;

private:
    void DieIfUnreferenced();

    Device* device_;
    uint64_t identity_;
    D3DPOOL pool_;
    bool persistent_;
    uint32_t external_ = 0;
    uint32_t bindings_ = 0;
    bool dead_ = false;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public ResourceCore {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const std::vector<uint8_t>& Data() const { return data_; }
    // Changes on every Unlock.
    uint64_t Version() const { return version_; }
    // While locked, the data may change without a new version.
    bool Locked() const { return locked_; }

protected:
    void FreeData() override;

private:
    std::vector<uint8_t> data_;
    UINT length_;
    DWORD usage_;
    DWORD fvf_;
    bool locked_ = false;
    uint64_t version_ = 0;
};

// A surface: one level of a texture, or the back buffer.
class Surface final : public IDirect3DSurface8 {
public:
    // A level of `texture`; its count is the texture's.
    Surface(Texture* texture, UINT level);
    // The back buffer of `device`.
    explicit Surface(Device* device);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // The back buffer's reference bookkeeping; null for texture levels.
    ResourceCore* Core() { return backBuffer_.get(); }

private:
    class BackBufferCore;
    Texture* texture_ = nullptr;
    UINT level_ = 0;
    Device* device_ = nullptr;
    std::unique_ptr<ResourceCore> backBuffer_;
};

class Texture final : public IDirect3DTexture8, public ResourceCore {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT Format() const { return format_; }
    UINT LevelWidth(UINT level) const;
    UINT LevelHeight(UINT level) const;
    UINT LevelPitch(UINT level) const;
    const uint8_t* LevelBits(UINT level) const { return levels_[level].data(); }
    UINT LevelCount() const { return UINT(levels_.size()); }
    // Changes on every UnlockRect of the level.
    uint64_t LevelVersion(UINT level) const { return versions_[level]; }
    // While locked, the level may change without a new version.
    bool LevelLocked(UINT level) const { return locked_[level]; }

    // The number of levels a full chain of a width x height texture has.
    static UINT FullChainLength(UINT width, UINT height);

protected:
    void FreeData() override;

private:
    UINT width_;
    UINT height_;
    DWORD usage_;
    D3DFORMAT format_;
    std::vector<std::vector<uint8_t>> levels_;
    std::vector<bool> locked_;
    std::vector<uint64_t> versions_;
    std::vector<std::unique_ptr<Surface>> surfaces_;
};

// Checks a lock rectangle against a width x height level: null means all of it.
bool LockRectInside(const RECT* rect, UINT width, UINT height);

}  // namespace platform::d3d8
