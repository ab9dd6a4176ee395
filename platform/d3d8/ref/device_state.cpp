// Device state: the Set and Get calls, and state blocks. Between BeginStateBlock and
// EndStateBlock the Set calls go into the block being recorded instead of the device.
#include <algorithm>

#include "platform/d3d8/ref/device.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

// ---- bindings ------------------------------------------------------------------------

void Device::Rebind(Texture** slot, Texture* value) {
    // Setting the same object again changes no counts. Otherwise the new object is bound before
    // the old one is unbound, and the slot already holds its new value when Unbind runs.
    if (*slot == value) return;
    if (value) value->Bind();
    Texture* old = *slot;
    *slot = value;
    if (old) old->Unbind();
}

void Device::Rebind(VertexBuffer** slot, VertexBuffer* value) {
    if (*slot == value) return;
    if (value) value->Bind();
    VertexBuffer* old = *slot;
    *slot = value;
    if (old) old->Unbind();
}

// Nulls the slots as it unbinds, so calling it twice on the same record is harmless. A record must
// go through here before it is overwritten or destroyed, because its pointers are raw and do not
// unbind themselves.
void Device::ReleaseBindings(DeviceState* s) {
    for (Texture*& t : s->texture) Rebind(&t, nullptr);
    Rebind(&s->stream, nullptr);
}

// Shared by applying, capturing, creating and ending a block; the argument order decides the
// direction. Unselected entries in the destination keep their values. Textures and the stream go
// through Rebind so that both records hold their own binding afterwards, while the rest is plain
// data.
void Device::CopySelected(const StateSelection& sel, const DeviceState& from, DeviceState* to) {
    for (DWORD i = 0; i < kRenderStateSlots; ++i)
        if (sel.render[i]) to->render[i] = from.render[i];
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        for (DWORD i = 0; i < kStageStateSlots; ++i)
            if (sel.stage[stage][i]) to->stage[stage][i] = from.stage[stage][i];
        if (sel.texture[stage]) Rebind(&to->texture[stage], from.texture[stage]);
    }
    for (DWORD i = 0; i < kTransformSlotCount; ++i)
        if (sel.transform[i]) to->transform[i] = from.transform[i];
    if (sel.viewport) to->viewport = from.viewport;
    if (sel.vertexShader) to->vertexShader = from.vertexShader;
    // Buffer and stride share one selection flag, so a block cannot restore a buffer with another
    // buffer's stride.
    if (sel.stream) {
        Rebind(&to->stream, from.stream);
        to->streamStride = from.streamStride;
    }
}

Texture* Device::OwnTexture(IDirect3DBaseTexture8* texture) {
    // Only live textures of this device are accepted.
    auto* t = dynamic_cast<Texture*>(texture);
    // The cast yields null for a null pointer or another kind of texture, so those are refused
    // along with dead textures and those of another device.
    return t && t->OwningDevice() == this && !t->Dead() ? t : nullptr;
}

VertexBuffer* Device::OwnBuffer(IDirect3DVertexBuffer8* buffer) {
    auto* b = dynamic_cast<VertexBuffer*>(buffer);
    return b && b->OwningDevice() == this && !b->Dead() ? b : nullptr;
}

// ---- Set and Get ---------------------------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    TransformSlot slot;
    if (!matrix || !TransformSlotOf(type, &slot)) return D3DERR_INVALIDCALL;
    // Target() is the recorded block's values while recording, and the selection flag set next is
    // what makes EndStateBlock keep this entry.
    Target().transform[slot] = *matrix;
    if (StateSelection* rec = Recording()) rec->transform[slot] = true;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
    TransformSlot slot;
    if (!matrix || !TransformSlotOf(type, &slot)) return D3DERR_INVALIDCALL;
    *matrix = state_.transform[slot];
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    // The viewport must lie inside the back buffer.
    if (uint64_t(vp->X) + vp->Width > target_.width || uint64_t(vp->Y) + vp->Height > target_.height)
        return D3DERR_INVALIDCALL;
    // Written as a negated condition so that a NaN depth, which fails each comparison, is refused
    // too.
    if (!(vp->MinZ >= 0.0f && vp->MaxZ <= 1.0f && vp->MinZ <= vp->MaxZ)) return D3DERR_INVALIDCALL;
    Target().viewport = *vp;
    if (StateSelection* rec = Recording()) rec->viewport = true;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = state_.viewport;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
    // The type is used directly as an array index below, so it must be checked before the write.
    if (!IsRenderStateValue(type, value)) return D3DERR_INVALIDCALL;
    Target().render[type] = value;
    if (StateSelection* rec = Recording()) rec->render[type] = true;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) {
    if (!value || !IsRenderState(type)) return D3DERR_INVALIDCALL;
    *value = state_.render[type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kStageCount || !IsStageStateValue(type, value)) return D3DERR_INVALIDCALL;
    Target().stage[stage][type] = value;
    if (StateSelection* rec = Recording()) rec->stage[stage][type] = true;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= kStageCount || !IsStageState(type)) return D3DERR_INVALIDCALL;
    *value = state_.stage[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kStageCount) return D3DERR_INVALIDCALL;
    Texture* own = nullptr;
    // A null texture is valid and clears the stage; a non-null one that OwnTexture rejects is an
    // error and leaves the binding alone.
    if (texture && !(own = OwnTexture(texture))) return D3DERR_INVALIDCALL;
    Rebind(&Target().texture[stage], own);
    if (StateSelection* rec = Recording()) rec->texture[stage] = true;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (!texture || stage >= kStageCount) return D3DERR_INVALIDCALL;
    Texture* t = state_.texture[stage];
    // The caller gets a counted reference to release. An empty stage succeeds with a null pointer.
    if (t) t->AddRef();
    *texture = t;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
    // Only fixed-function vertex formats: the handle is an FVF code.
    VertexLayout layout;
    if (!DecodeVertexFormat(handle, &layout)) return D3DERR_INVALIDCALL;
    Target().vertexShader = handle;
    if (StateSelection* rec = Recording()) rec->vertexShader = true;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = state_.vertexShader;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    // Fixed-function vertices come from stream 0 alone.
    if (stream != 0) return D3DERR_INVALIDCALL;
    VertexBuffer* own = nullptr;
    // As with textures, null unbinds the stream while a foreign or dead buffer is refused. The
    // stride is stored unchecked here, since Draw compares it with the vertex layout's size.
    if (buffer && !(own = OwnBuffer(buffer))) return D3DERR_INVALIDCALL;
    DeviceState& s = Target();
    Rebind(&s.stream, own);
    s.streamStride = stride;
    if (StateSelection* rec = Recording()) rec->stream = true;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
    VertexBuffer* b = state_.stream;
    if (b) b->AddRef();
    *buffer = b;
    *stride = state_.streamStride;
    return D3D_OK;
}

// ---- state blocks --------------------------------------------------------------------

HRESULT Device::BeginStateBlock() {
    // Recordings do not nest.
    if (recording_) return D3DERR_INVALIDCALL;
    // The block starts from the device's values; only what is recorded is selected.
    recording_.emplace();
    // The assignment copies raw pointers without counting them, so the loop and the stream check
    // below add the bindings that this second record must hold.
    recording_->values = state_;
    for (Texture* t : recording_->values.texture)
        if (t) t->Bind();
    if (recording_->values.stream) recording_->values.stream->Bind();
    return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token) {
    if (!recording_ || !token) return D3DERR_INVALIDCALL;
    // The pointers pass to the local block together with their bindings, so recording_ is reset
    // without unbinding anything.
    StateBlock block = std::move(*recording_);
    recording_.reset();
    // Keep references only for what the block recorded.
    DeviceState kept{};
    // The kept record takes its own bindings before the full copy drops its own. In the other
    // order a recorded resource could lose its last binding in between.
    CopySelected(block.selection, block.values, &kept);
    ReleaseBindings(&block.values);
    // A plain copy hands over kept's bindings. Neither side is bound or released again, as kept is
    // not used after this.
    block.values = kept;
    const DWORD id = nextToken_++;
    stateBlocks_.emplace(id, std::move(block));
    *token = id;
    return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token) {
    if (recording_) return D3DERR_INVALIDCALL;
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return D3DERR_INVALIDCALL;
    // The block keeps its values and bindings, so the same token can be applied again.
    CopySelected(it->second.selection, it->second.values, &state_);
    return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token) {
    if (recording_) return D3DERR_INVALIDCALL;
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return D3DERR_INVALIDCALL;
    // Refreshes just the states chosen when the block was made; capturing does not widen the
    // selection.
    CopySelected(it->second.selection, state_, &it->second.values);
    return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
    if (recording_) return D3DERR_INVALIDCALL;
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return D3DERR_INVALIDCALL;
    // Must come before the erase, which would drop the raw pointers and leave their resources
    // counted as bound.
    ReleaseBindings(&it->second.values);
    stateBlocks_.erase(it);
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
    if (recording_ || !token) return D3DERR_INVALIDCALL;
    StateBlock block;
    switch (type) {
    case D3DSBT_ALL: block.selection = SelectAll(); break;
    case D3DSBT_PIXELSTATE: block.selection = SelectPixelStates(); break;
    case D3DSBT_VERTEXSTATE: block.selection = SelectVertexStates(); break;
    // An unknown type is refused before a token is used or a binding taken.
    default: return D3DERR_INVALIDCALL;
    }
    // Unlike a recorded block, this one takes the device's current values at once, with its own
    // bindings for the selected textures and stream.
    CopySelected(block.selection, state_, &block.values);
    const DWORD id = nextToken_++;
    stateBlocks_.emplace(id, std::move(block));
    *token = id;
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
