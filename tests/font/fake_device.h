// A small in-memory device for the font's tests: textures and vertex buffers in
// memory, render and texture stage states with recorded state blocks, a log of the
// calls the font makes and a copy of the vertices of every draw. Its limits (the
// largest texture, the pitch of locked rows) and the results of creation, lock and
// caps calls can be set.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "util/overlay_font.h"

namespace font_test {

// Device calls are logged under their bare name, calls on resources with a prefix such as
// "Texture::" or "VertexBuffer::". Counting "LockRect" therefore finds nothing, while
// "Texture::LockRect" does.
struct LoggedCall {
    std::string method;
    std::vector<int64_t> args;  // integer arguments; pointers as 0 or 1
};

// Declared ahead because the device points to its resources and they point back to it.
class FakeTexture;
class FakeBuffer;

// Lives on the heap and ends through Release, as its destructor is private. Tests set the public
// fields before the calls they should affect and read the results directly.
class FakeDevice final : public IDirect3DDevice8 {
public:
    // A new device with one reference.
    static FakeDevice* Create();

    // ---- settings
    DWORD maxTextureWidth = 4096;
    INT extraPitch = 0;  // bytes added to every locked texture row
    // The four results below work alike: with a failure code the matching call is logged, returns
    // that code and leaves its output unwritten.
    HRESULT capsResult = D3D_OK;
    HRESULT createTextureResult = D3D_OK;
    HRESULT createBufferResult = D3D_OK;
    HRESULT bufferLockResult = D3D_OK;
    // A negative value allows no successes, so the first lock fails once bufferLockResult is a
    // failure.
    int bufferLocksBeforeFailure = -1;  // with bufferLockResult: the locks that still succeed

    // ---- what happened
    std::vector<LoggedCall> calls;
    std::vector<std::vector<GlyphVertex>> draws;  // the vertices of each DrawPrimitive
    // Neither this pointer nor lastBuffer holds a reference. They return to null when the resource
    // they name is destroyed, so a test can also use them to see that it is gone.
    FakeTexture* lastTexture = nullptr;
    FakeBuffer* lastBuffer = nullptr;
    // Raised by the constructors of textures and buffers and lowered by their destructors, so a
    // resource still bound to the device counts as live.
    int liveResources = 0;
    // Goes up in EndStateBlock and down in DeleteStateBlock; a recording still in progress is not
    // counted.
    int liveStateBlocks = 0;

    std::vector<std::string> Methods() const;
    size_t Count(const std::string& method) const;
    // Also restarts the count of successful locks, so bufferLocksBeforeFailure applies to the
    // locks after this call. Settings, current states and bindings stay.
    void ClearLog() {
        calls.clear();
        draws.clear();
        bufferLocks_ = 0;
    }

    // ---- current states
    DWORD RenderState(D3DRENDERSTATETYPE state) const;
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    // Adds no reference, unlike GetTexture, so a test can look at the binding without having to
    // release anything.
    IDirect3DBaseTexture8* Texture(DWORD stage) const { return stage < 8 ? textures_[stage] : nullptr; }

    // ---- IUnknown
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    // ---- IDirect3DDevice8
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    void SetCursorPosition(int, int, DWORD) override {}
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT8*) override { return D3D_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* token) override;
    HRESULT ApplyStateBlock(DWORD token) override;
    HRESULT CaptureStateBlock(DWORD token) override;
    HRESULT DeleteStateBlock(DWORD token) override;
    // Refused, so a state block can be made solely by recording one between BeginStateBlock and
    // EndStateBlock.
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    // Refused, so geometry has to come from a vertex buffer, the path that fills draws.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;

    // Public because textures and buffers write their own calls into the device's log.
    void Log(std::string method, std::vector<int64_t> args);
    // Asked by FakeBuffer::Lock. It may advance the lock counter, so it is not a plain query.
    bool BufferLockFails();

private:
    FakeDevice() = default;
    ~FakeDevice() override;

    // A state is a render state (stage -1) or a texture stage state; the texture of a
    // stage is kept as its own key (type -1).
    using StateKey = std::pair<int64_t, int64_t>;
    // Non-null textures in a block carry one reference each. Copying a block would duplicate the
    // pointers without adding references, so a finished one is moved into blocks_.
    struct Block {
        std::map<StateKey, DWORD> states;
        std::map<DWORD, IDirect3DBaseTexture8*> textures;
    };
    void SetState(StateKey key, DWORD value);
    void SetStageTexture(DWORD stage, IDirect3DBaseTexture8* texture);

    ULONG references_ = 1;
    std::map<StateKey, DWORD> states_;
    // The size matches the stage checks in Texture and SetTexture; the three have to change
    // together. Non-null entries hold a reference.
    IDirect3DBaseTexture8* textures_[8]{};
    DWORD vertexShader_ = 0;
    // Holds a reference on the bound buffer, which in turn holds one on the device. This cycle
    // lasts until another buffer or null is set.
    IDirect3DVertexBuffer8* stream_ = nullptr;
    UINT stride_ = 0;
    std::map<DWORD, Block> blocks_;
    // Null outside a recording, otherwise the address of pending_. SetState and SetTexture choose
    // their target by it.
    Block* recording_ = nullptr;
    Block pending_;
    DWORD nextToken_ = 1;
    // Advances just while a lock failure is set up and successes remain.
    int bufferLocks_ = 0;
};

// A single-level texture with 16-bit texels. The constructor gives it one reference, and Release
// deletes it at zero.
class FakeTexture final : public IDirect3DTexture8 {
public:
    FakeTexture(FakeDevice* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, INT pitch);
    UINT width, height;
    D3DFORMAT format;
    D3DPOOL pool;
    // Bytes from one row to the next, including padding; it can exceed width * 2.
    INT pitch;
    // Filled with 0xCD at creation, so texels that were not written do not pass for transparent
    // zeros.
    std::vector<uint8_t> memory;
    int locks = 0;

    // The 16-bit texel at (x, y).
    WORD Texel(UINT x, UINT y) const;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

private:
    ~FakeTexture() override;
    // Counted: taken in the constructor and released as the destructor's last step.
    FakeDevice* device_;
    ULONG references_ = 1;
};

// A vertex buffer whose bytes DrawPrimitive reads directly, which is why its contents and lock
// flag are public.
class FakeBuffer final : public IDirect3DVertexBuffer8 {
public:
    FakeBuffer(FakeDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    UINT length;
    DWORD usage, fvf;
    D3DPOOL pool;
    // Zero at creation, but refilled with 0xCD by a discarding lock, so vertices expected to
    // survive such a lock show up as garbage.
    std::vector<uint8_t> memory;
    // While set, a further Lock and any DrawPrimitive from this buffer are refused.
    bool locked = false;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    ~FakeBuffer() override;
    FakeDevice* device_;
    ULONG references_ = 1;
};

}  // namespace font_test
