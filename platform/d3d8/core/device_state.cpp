// Device state: the Set and Get calls and the bindings of textures and buffers.
// Between BeginStateBlock and EndStateBlock the Set calls go into the block being
// recorded instead of the device (device_state_blocks.cpp).
#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/vertex_format.h"

namespace platform::d3d8 {

// ---- bindings ------------------------------------------------------------------------

void Device::Rebind(Texture** slot, Texture* value) {
    // Setting the value already held leaves the reference counts alone.
    if (*slot == value) return;
    // The new texture is bound first and the old one unbound last, so the slot never points to
    // something whose reference has already been dropped.
    if (value) value->Bind();
    Texture* old = *slot;
    *slot = value;
    if (old) old->Unbind();
}

// The same exchange for a vertex buffer slot; a null `value` just drops the old reference.
void Device::Rebind(VertexBuffer** slot, VertexBuffer* value) {
    if (*slot == value) return;
    if (value) value->Bind();
    VertexBuffer* old = *slot;
    *slot = value;
    if (old) old->Unbind();
}

// Going through Rebind also nulls each slot, so a second call releases nothing twice. The stride
// and the plain values stay as they were.
void Device::ReleaseBindings(DeviceState* s) {
    // The loop variable is a reference to the pointer, so that the slot itself is cleared and not
    // a copy of it.
    for (Texture*& t : s->texture) Rebind(&t, nullptr);
    Rebind(&s->stream, nullptr);
}

// Serves both directions: block to device when applying, device to block when capturing. States
// that are not selected keep their value in `to`. Plain values are assigned, while textures and
// the stream buffer go through Rebind, so `to` gains its own references and `from` keeps those it
// has.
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
    // One flag covers both the buffer and its stride, so they are copied together.
    if (sel.stream) {
        Rebind(&to->stream, from.stream);
        to->streamStride = from.streamStride;
    }
}

namespace {

// `resource` when it is a live resource of `device`; otherwise null, with the refusal recorded.
template <class Resource>
Resource* LiveResourceOf(Device* device, Resource* resource, const char* call) {
    // Null arrives here when the cast in OwnTexture or OwnBuffer failed, and counts as foreign.
    // This test must come first, since the next one dereferences the pointer.
    if (!resource || resource->OwningDevice() != device) {
        device->Refuse(Refusal::ForeignResource, call);
        return nullptr;
    }
    // The device keeps released resources until its own end, so a released one can still be asked
    // whether it is dead.
    if (resource->Dead()) {
        device->Refuse(Refusal::DeadResource, call);
        return nullptr;
    }
    return resource;
}

}  // namespace

// The dynamic_cast gives null for an object that is not a Texture, which LiveResourceOf then
// records as a foreign resource. Callers handle a null argument themselves, because here it would
// be refused too.
Texture* Device::OwnTexture(IDirect3DBaseTexture8* texture, const char* call) {
    return LiveResourceOf(this, dynamic_cast<Texture*>(texture), call);
}

VertexBuffer* Device::OwnBuffer(IDirect3DVertexBuffer8* buffer, const char* call) {
    return LiveResourceOf(this, dynamic_cast<VertexBuffer*>(buffer), call);
}

// ---- Set and Get ---------------------------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    TransformSlot slot;
    if (!matrix) return Refuse(Refusal::NullArgument, "SetTransform");
    if (!TransformSlotOf(type, &slot)) return Refuse(Refusal::UnknownTransform, "SetTransform");
    // Target and Recording both look at recording_, so the value and its selection flag land in
    // the same block. Outside a recording the value goes to the device and there is no flag to
    // set.
    Target().transform[slot] = *matrix;
    if (StateSelection* rec = Recording()) rec->transform[slot] = true;
    return D3D_OK;
}

// Reads the device's own state even during a recording, so a matrix just recorded does not show
// here.
HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
    TransformSlot slot;
    if (!matrix) return Refuse(Refusal::NullArgument, "GetTransform");
    if (!TransformSlotOf(type, &slot)) return Refuse(Refusal::UnknownTransform, "GetTransform");
    *matrix = state_.transform[slot];
    return D3D_OK;
}

// The sums below are widened to 64 bits so they cannot wrap: X = 0xffffffff with Width = 2 would
// come to 1 in 32 bits and pass, but gives 4294967297 and is refused.
HRESULT Device::SetViewport(const D3DVIEWPORT8* vp) {
    if (!vp) return Refuse(Refusal::NullArgument, "SetViewport");
    // The viewport must lie inside the back buffer.
    if (uint64_t(vp->X) + vp->Width > params_.BackBufferWidth || uint64_t(vp->Y) + vp->Height > params_.BackBufferHeight)
        return Refuse(Refusal::ViewportOutside, "SetViewport");
    // Written as a negated conjunction so that a NaN depth, for which every comparison is false,
    // is refused too. Equal MinZ and MaxZ are accepted.
    if (!(vp->MinZ >= 0.0f && vp->MaxZ <= 1.0f && vp->MinZ <= vp->MaxZ))
        return Refuse(Refusal::ViewportDepth, "SetViewport");
    Target().viewport = *vp;
    if (StateSelection* rec = Recording()) rec->viewport = true;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* vp) {
    if (!vp) return Refuse(Refusal::NullArgument, "GetViewport");
    *vp = state_.viewport;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
    // The type must be known before it is used as an index into the render array.
    if (!IsRenderState(type)) return Refuse(Refusal::UnknownRenderState, "SetRenderState");
    if (!IsRenderStateValue(type, value)) return Refuse(Refusal::RenderStateValue, "SetRenderState");
    Target().render[type] = value;
    if (StateSelection* rec = Recording()) rec->render[type] = true;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) {
    if (!value) return Refuse(Refusal::NullArgument, "GetRenderState");
    if (!IsRenderState(type)) return Refuse(Refusal::UnknownRenderState, "GetRenderState");
    *value = state_.render[type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Stage and type are both array indices below, so they are checked before the value is.
    if (stage >= kStageCount) return Refuse(Refusal::StageIndex, "SetTextureStageState");
    if (!IsStageState(type)) return Refuse(Refusal::UnknownStageState, "SetTextureStageState");
    if (!IsStageStateValue(type, value)) return Refuse(Refusal::StageStateValue, "SetTextureStageState");
    Target().stage[stage][type] = value;
    if (StateSelection* rec = Recording()) rec->stage[stage][type] = true;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value) return Refuse(Refusal::NullArgument, "GetTextureStageState");
    if (stage >= kStageCount) return Refuse(Refusal::StageIndex, "GetTextureStageState");
    if (!IsStageState(type)) return Refuse(Refusal::UnknownStageState, "GetTextureStageState");
    *value = state_.stage[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kStageCount) return Refuse(Refusal::StageIndex, "SetTexture");
    Texture* own = nullptr;
    // OwnTexture has already recorded why it refused, so the result is returned directly; another
    // Refuse would record a second refusal. A null texture skips the check and unbinds the stage.
    if (texture && !(own = OwnTexture(texture, "SetTexture"))) return D3DERR_INVALIDCALL;
    Rebind(&Target().texture[stage], own);
    // The flag is set for a null texture as well, so applying the block later clears that stage.
    if (StateSelection* rec = Recording()) rec->texture[stage] = true;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (!texture) return Refuse(Refusal::NullArgument, "GetTexture");
    if (stage >= kStageCount) return Refuse(Refusal::StageIndex, "GetTexture");
    Texture* t = state_.texture[stage];
    // The caller receives a reference of its own and must release it. An empty stage gives null
    // and still succeeds.
    if (t) t->AddRef();
    *texture = t;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
    // Only fixed-function vertex formats: the handle is an FVF code.
    VertexLayout layout;
    // The layout is decoded just to validate the handle. Only the handle is stored, and Draw
    // decodes it again.
    if (!DecodeVertexFormat(handle, &layout)) return Refuse(Refusal::VertexFormat, "SetVertexShader");
    Target().vertexShader = handle;
    if (StateSelection* rec = Recording()) rec->vertexShader = true;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
    if (!handle) return Refuse(Refusal::NullArgument, "GetVertexShader");
    *handle = state_.vertexShader;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    // Fixed-function vertices come from stream 0 alone.
    if (stream != 0) return Refuse(Refusal::StreamIndex, "SetStreamSource");
    VertexBuffer* own = nullptr;
    if (buffer && !(own = OwnBuffer(buffer, "SetStreamSource"))) return D3DERR_INVALIDCALL;
    DeviceState& s = Target();
    Rebind(&s.stream, own);
    // The stride is not compared with the vertex format here, because the format may still change
    // before the draw. A stride of 16 with a 24-byte layout is accepted now and refused by Draw as
    // StrideTooSmall.
    s.streamStride = stride;
    if (StateSelection* rec = Recording()) rec->stream = true;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream != 0) return Refuse(Refusal::StreamIndex, "GetStreamSource");
    // Both out pointers are checked before AddRef, so a refused call leaves no extra reference
    // behind.
    if (!buffer || !stride) return Refuse(Refusal::NullArgument, "GetStreamSource");
    VertexBuffer* b = state_.stream;
    if (b) b->AddRef();
    *buffer = b;
    *stride = state_.streamStride;
    return D3D_OK;
}

}  // namespace platform::d3d8
