/*
 * Keeps Direct3D 8 state in maps and resource contents in byte vectors, so a test can drive a
 * device and then read back what happened. A state or texture change goes to the current state or,
 * between BeginStateBlock and EndStateBlock, to a pending block that later gets a token for
 * applying, capturing or deleting it. Vertices go from a locked buffer through stream 0 to
 * DrawPrimitive, which copies them into draws. Logging methods log before checking their
 * arguments, so refused calls show up too. Textures and buffers hold a reference on the device and
 * the device holds one on what is bound, so bound resources must be unbound before the last
 * Release.
 */
#include "tests/font/fake_device.h"

#include <algorithm>
#include <cstring>

namespace font_test {

namespace {
// Addresses differ from run to run; reduced to 0 or 1 they can be compared with fixed numbers in a
// test.
int64_t Flag(const void* pointer) { return pointer ? 1 : 0; }
}  // namespace

FakeDevice* FakeDevice::Create() { return new FakeDevice(); }

// Gives back the references taken by SetStageTexture, SetStreamSource and the recorded blocks. A
// bound FakeTexture or FakeBuffer holds a device reference of its own, which keeps the count above
// zero and this destructor from running.
FakeDevice::~FakeDevice() {
    for (IDirect3DBaseTexture8*& texture : textures_)
        if (texture) texture->Release();
    if (stream_) stream_->Release();
    for (auto& [token, block] : blocks_)
        for (auto& [stage, texture] : block.textures)
            if (texture) texture->Release();
}

ULONG FakeDevice::Release() {
    // The count is copied to a local because references_ no longer exists once the object has
    // deleted itself.
    ULONG count = --references_;
    if (count == 0) delete this;
    return count;
}

void FakeDevice::Log(std::string method, std::vector<int64_t> args) {
    calls.push_back({std::move(method), std::move(args)});
}

std::vector<std::string> FakeDevice::Methods() const {
    std::vector<std::string> methods;
    for (const LoggedCall& call : calls) methods.push_back(call.method);
    return methods;
}

size_t FakeDevice::Count(const std::string& method) const {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const LoggedCall& c) { return c.method == method; }));
}

// Decides the fate of one lock and uses up one of the allowed successes, so it must be called once
// per lock. With bufferLocksBeforeFailure at 2, two locks pass, raising bufferLocks_ to 1 and 2,
// and the third fails, as do later ones until ClearLog resets the counter. At 0 or below, the
// first lock already fails.
bool FakeDevice::BufferLockFails() {
    if (bufferLockResult == D3D_OK) return false;
    if (bufferLocksBeforeFailure >= 0 && bufferLocks_ < bufferLocksBeforeFailure) {
        ++bufferLocks_;
        return false;
    }
    return true;
}

DWORD FakeDevice::RenderState(D3DRENDERSTATETYPE state) const {
    // Render states use -1 where texture stage states have their stage, so the two kinds cannot
    // collide in one map. A state that was not set reads as 0, not as Direct3D's documented
    // default.
    auto it = states_.find({-1, state});
    return it == states_.end() ? 0 : it->second;
}

DWORD FakeDevice::StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    auto it = states_.find({stage, type});
    return it == states_.end() ? 0 : it->second;
}

HRESULT FakeDevice::GetDirect3D(IDirect3D8** direct3d) {
    // The output is cleared although the call fails, so the caller is not left with an old
    // pointer.
    if (direct3d) *direct3d = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice::GetDeviceCaps(D3DCAPS8* caps) {
    Log("GetDeviceCaps", {Flag(caps)});
    // A forced failure returns before the structure is written, so the caller's contents stay as
    // they were.
    if (FAILED(capsResult)) return capsResult;
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_REF;
    // CreateTexture enforces this same setting, so a caller that sizes its texture by the caps is
    // not refused for its width.
    caps->MaxTextureWidth = maxTextureWidth;
    caps->MaxTextureHeight = 4096;  // only the width is to be consulted
    return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
    Log("CreateTexture", {width, height, levels, usage, format, pool});
    if (FAILED(createTextureResult)) return createTextureResult;
    if (width == 0 || height == 0 || width > maxTextureWidth) return D3DERR_INVALIDCALL;
    // Rows take two bytes per texel whatever the format, plus the padding: a width of 256 with
    // extraPitch 16 gives a pitch of 528. The new texture starts with one reference, which passes
    // to the caller.
    auto* made = new FakeTexture(this, width, height, format, pool, static_cast<INT>(width * 2) + extraPitch);
    // Remembered without a reference; the texture's destructor clears the pointer when it still
    // names that texture.
    lastTexture = made;
    *texture = made;
    return D3D_OK;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
    Log("CreateVertexBuffer", {length, usage, fvf, pool});
    if (FAILED(createBufferResult)) return createBufferResult;
    auto* made = new FakeBuffer(this, length, usage, fvf, pool);
    lastBuffer = made;
    *buffer = made;
    return D3D_OK;
}

void FakeDevice::SetState(StateKey key, DWORD value) {
    // While a block is recorded, the value goes into the block and the current state stays
    // unchanged, as in Direct3D. Setting the same key again replaces the earlier value.
    if (recording_)
        recording_->states[key] = value;
    else
        states_[key] = value;
}

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Log("SetRenderState", {state, value});
    SetState({-1, state}, value);
    return D3D_OK;
}

HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    *value = RenderState(state);
    return D3D_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Log("SetTextureStageState", {stage, type, value});
    SetState({stage, type}, value);
    return D3D_OK;
}

HRESULT FakeDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    *value = StageState(stage, type);
    return D3D_OK;
}

void FakeDevice::SetStageTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    // The new texture gains its reference before the old one loses its own. If both are the same
    // object and the slot holds its last reference, the other order would destroy it. The stage
    // must be below 8; SetTexture checks that, also for the stages that reach ApplyStateBlock
    // through a recorded block.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    Log("SetTexture", {stage, Flag(texture)});
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (recording_) {
        // The block takes a reference of its own and the current binding is not touched. A null
        // texture is recorded as well, so applying the block later unbinds that stage.
        if (texture) texture->AddRef();
        IDirect3DBaseTexture8*& slot = recording_->textures[stage];
        if (slot) slot->Release();
        slot = texture;
        return D3D_OK;
    }
    SetStageTexture(stage, texture);
    return D3D_OK;
}

HRESULT FakeDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    *texture = Texture(stage);
    // The caller receives a reference and has to release it. A stage above 7 yields null with
    // D3D_OK.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT FakeDevice::BeginStateBlock() {
    Log("BeginStateBlock", {});
    // Recordings do not nest; a second begin is refused and leaves the running one intact.
    if (recording_) return D3DERR_INVALIDCALL;
    pending_ = Block{};
    recording_ = &pending_;
    return D3D_OK;
}

HRESULT FakeDevice::EndStateBlock(DWORD* token) {
    Log("EndStateBlock", {Flag(token)});
    if (!recording_) return D3DERR_INVALIDCALL;
    recording_ = nullptr;
    DWORD made = nextToken_++;
    // Moving the block hands its texture references to the map without touching the counts. The
    // pending block is then emptied explicitly, because a moved-from map has no guaranteed
    // contents.
    blocks_[made] = std::move(pending_);
    pending_ = Block{};
    ++liveStateBlocks;
    *token = made;
    return D3D_OK;
}

HRESULT FakeDevice::ApplyStateBlock(DWORD token) {
    Log("ApplyStateBlock", {token});
    auto it = blocks_.find(token);
    if (it == blocks_.end()) return D3DERR_INVALIDCALL;
    // Keys the block did not record keep their current values. The textures go through
    // SetStageTexture, which adds references for the stages while the block keeps its own, so the
    // same token can be applied repeatedly.
    for (auto& [key, value] : it->second.states) states_[key] = value;
    for (auto& [stage, texture] : it->second.textures) SetStageTexture(stage, texture);
    return D3D_OK;
}

HRESULT FakeDevice::CaptureStateBlock(DWORD token) {
    Log("CaptureStateBlock", {token});
    auto it = blocks_.find(token);
    if (it == blocks_.end()) return D3DERR_INVALIDCALL;
    // Refreshes the values but not the set of keys. If a block was recorded with alpha blending 1
    // and the device now has 0, capturing stores 0 and a later apply brings 0 back. A state that
    // was not set is captured as 0.
    for (auto& [key, value] : it->second.states) value = states_[key];
    for (auto& [stage, texture] : it->second.textures) {
        // The current texture gains its reference before the block's old one is released, since
        // both may be the same object.
        if (textures_[stage]) textures_[stage]->AddRef();
        if (texture) texture->Release();
        texture = textures_[stage];
    }
    return D3D_OK;
}

HRESULT FakeDevice::DeleteStateBlock(DWORD token) {
    Log("DeleteStateBlock", {token});
    auto it = blocks_.find(token);
    if (it == blocks_.end()) return D3DERR_INVALIDCALL;
    // Erasing the map entry would drop the bare pointers without giving back their references, so
    // they are released first.
    for (auto& [stage, texture] : it->second.textures)
        if (texture) texture->Release();
    blocks_.erase(it);
    --liveStateBlocks;
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(DWORD handle) {
    Log("SetVertexShader", {handle});
    // Takes effect at once even during a recording, as a Block has no place for it; the stream
    // source behaves the same way.
    vertexShader_ = handle;
    return D3D_OK;
}

HRESULT FakeDevice::GetVertexShader(DWORD* handle) {
    *handle = vertexShader_;
    return D3D_OK;
}

HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    Log("SetStreamSource", {stream, Flag(buffer), stride});
    if (stream != 0) return D3DERR_INVALIDCALL;
    // As with textures, the reference is added first so that binding the same buffer again cannot
    // destroy it.
    if (buffer) buffer->AddRef();
    if (stream_) stream_->Release();
    stream_ = buffer;
    stride_ = stride;
    return D3D_OK;
}

HRESULT FakeDevice::GetStreamSource(UINT, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    *buffer = stream_;
    if (stream_) stream_->AddRef();
    *stride = stride_;
    return D3D_OK;
}

HRESULT FakeDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    Log("DrawPrimitive", {type, startVertex, primitiveCount});
    // The cast relies on stream 0 holding a FakeBuffer, the kind CreateVertexBuffer makes.
    auto* buffer = static_cast<FakeBuffer*>(stream_);
    // Drawing needs a bound, unlocked buffer, a triangle list and a stride equal to the size of
    // GlyphVertex, because the bytes are copied out as that type below.
    if (!buffer || buffer->locked || type != D3DPT_TRIANGLELIST || stride_ != sizeof(GlyphVertex))
        return D3DERR_INVALIDCALL;
    // A triangle takes three vertices: startVertex 6 with 2 primitives reads vertices 6 to 11, so
    // the buffer must hold at least 12.
    size_t first = startVertex, count = static_cast<size_t>(primitiveCount) * 3;
    if ((first + count) * sizeof(GlyphVertex) > buffer->memory.size()) return D3DERR_INVALIDCALL;
    std::vector<GlyphVertex> vertices(count);
    // The vertices are copied, so a later lock that overwrites the buffer leaves the recorded draw
    // as it was.
    std::memcpy(vertices.data(), buffer->memory.data() + first * sizeof(GlyphVertex), count * sizeof(GlyphVertex));
    draws.push_back(std::move(vertices));
    return D3D_OK;
}

// ---- textures

FakeTexture::FakeTexture(FakeDevice* device, UINT w, UINT h, D3DFORMAT f, D3DPOOL p, INT rowPitch)
    : width(w), height(h), format(f), pool(p), pitch(rowPitch),
      memory(static_cast<size_t>(rowPitch) * h, 0xCD), device_(device) {
    // This reference keeps the device alive as long as the texture, which still needs it in its
    // destructor.
    device_->AddRef();
    device_->liveResources++;
}

FakeTexture::~FakeTexture() {
    // The device's fields are updated before its Release, which may delete it. lastTexture is
    // cleared just when it names this texture, since a newer one may have taken its place.
    device_->liveResources--;
    if (device_->lastTexture == this) device_->lastTexture = nullptr;
    device_->Release();
}

ULONG FakeTexture::Release() {
    ULONG count = --references_;
    if (count == 0) delete this;
    return count;
}

HRESULT FakeTexture::GetDevice(IDirect3DDevice8** device) {
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    // The texture has a single level. The size reported below counts whole rows, including the
    // padding from extraPitch.
    if (level != 0) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, pool, static_cast<UINT>(memory.size()),
                            D3DMULTISAMPLE_NONE, width, height};
    return D3D_OK;
}

HRESULT FakeTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    device_->Log("Texture::LockRect", {level, rect ? 1 : 0, flags});
    // A second lock before the unlock is refused, which exposes unbalanced lock calls.
    if (level != 0 || locks > 0) return D3DERR_INVALIDCALL;
    ++locks;
    // Writers have to step from row to row by this value; with extraPitch set, stepping by the
    // width would put rows in the wrong place.
    locked->Pitch = pitch;
    locked->pBits = memory.data();
    return D3D_OK;
}

HRESULT FakeTexture::UnlockRect(UINT level) {
    device_->Log("Texture::UnlockRect", {level});
    if (level != 0 || locks == 0) return D3DERR_INVALIDCALL;
    --locks;
    return D3D_OK;
}

WORD FakeTexture::Texel(UINT x, UINT y) const {
    WORD texel = 0;
    // With a pitch of 528 the texel at (3, 2) starts at byte 2 * 528 + 3 * 2 = 1062. The
    // coordinates are not checked, so they must lie inside the texture.
    std::memcpy(&texel, memory.data() + static_cast<size_t>(y) * pitch + x * 2, 2);
    return texel;
}

// ---- vertex buffers

FakeBuffer::FakeBuffer(FakeDevice* device, UINT size, DWORD u, DWORD format, D3DPOOL p)
    : length(size), usage(u), fvf(format), pool(p), memory(size, 0), device_(device) {
    device_->AddRef();
    device_->liveResources++;
}

FakeBuffer::~FakeBuffer() {
    // Follows the texture's order: counter and lastBuffer first, the device reference last.
    device_->liveResources--;
    if (device_->lastBuffer == this) device_->lastBuffer = nullptr;
    device_->Release();
}

ULONG FakeBuffer::Release() {
    ULONG count = --references_;
    if (count == 0) delete this;
    return count;
}

HRESULT FakeBuffer::GetDevice(IDirect3DDevice8** device) {
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT FakeBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    device_->Log("VertexBuffer::Lock", {offset, size, flags});
    // Refused here, a lock does not use up one of the successes that bufferLocksBeforeFailure
    // allows.
    if (locked || offset > length) return D3DERR_INVALIDCALL;
    // A forced failure leaves the buffer unlocked and the output unwritten, so no Unlock belongs
    // to it.
    if (device_->BufferLockFails()) return device_->bufferLockResult;
    locked = true;
    // A discarding lock hands out fresh contents.
    if (flags & D3DLOCK_DISCARD) std::fill(memory.begin(), memory.end(), 0xCD);
    *data = memory.data() + offset;
    return D3D_OK;
}

HRESULT FakeBuffer::Unlock() {
    device_->Log("VertexBuffer::Unlock", {});
    if (!locked) return D3DERR_INVALIDCALL;
    // From here on DrawPrimitive accepts the buffer again.
    locked = false;
    return D3D_OK;
}

HRESULT FakeBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, D3DPOOL_DEFAULT, length, fvf};
    // Reports the pool given at creation in place of the one in the initialiser.
    desc->Pool = pool;
    return D3D_OK;
}

}  // namespace font_test
