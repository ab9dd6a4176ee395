// State blocks: recording, capturing, applying and deleting them. A block keeps
// references only to the textures and buffers it has recorded.
#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"

namespace platform::d3d8 {

HRESULT Device::RefuseWhileRecording(const char* call) { return Refuse(Refusal::StateBlockRecording, call); }

// Copying `state_` copies bare pointers and counts nothing, so the textures and the stream are
// bound by hand afterwards. EndStateBlock's ReleaseBindings takes these counts back.
HRESULT Device::BeginStateBlock() {
    // A second `emplace` would overwrite the block being recorded, and its bindings would never be
    // released.
    if (recording_) return RefuseWhileRecording("BeginStateBlock");
    // The block starts from the device's values; only what is recorded is selected.
    recording_.emplace();
    recording_->values = state_;
    for (Texture* t : recording_->values.texture)
        if (t) t->Bind();
    if (recording_->values.stream) recording_->values.stream->Bind();
    return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token) {
    if (!token) return Refuse(Refusal::NullArgument, "EndStateBlock");
    if (!recording_) return Refuse(Refusal::NotRecording, "EndStateBlock");
    // Recording ends here whatever follows: if keeping the block then runs out of memory, the
    // recording is gone as well.
    StateBlock block = std::move(*recording_);
    recording_.reset();
    // Keep references only for what the block recorded.
    DeviceState kept{};
    // The copy comes before the release, so a resource held by this block alone does not drop to
    // zero bindings in between.
    CopySelected(block.selection, block.values, &kept);
    ReleaseBindings(&block.values);
    block.values = kept;
    return KeepStateBlock(std::move(block), token, "EndStateBlock");
}

HRESULT Device::ApplyStateBlock(DWORD token) {
    if (recording_) return RefuseWhileRecording("ApplyStateBlock");
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(Refusal::UnknownStateBlock, "ApplyStateBlock");
    // Only selected values reach the device; the rest of `state_` stays as it is.
    CopySelected(it->second.selection, it->second.values, &state_);
    return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token) {
    if (recording_) return RefuseWhileRecording("CaptureStateBlock");
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(Refusal::UnknownStateBlock, "CaptureStateBlock");
    // The same copy the other way round. The selection does not change, so a capture refreshes
    // what the block covers and never widens it.
    CopySelected(it->second.selection, state_, &it->second.values);
    return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
    if (recording_) return RefuseWhileRecording("DeleteStateBlock");
    auto it = stateBlocks_.find(token);
    if (it == stateBlocks_.end()) return Refuse(Refusal::UnknownStateBlock, "DeleteStateBlock");
    // The bindings go first, while the entry still exists; after `erase` the iterator is no longer
    // valid.
    ReleaseBindings(&it->second.values);
    stateBlocks_.erase(it);
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
    if (recording_) return RefuseWhileRecording("CreateStateBlock");
    if (!token) return Refuse(Refusal::NullArgument, "CreateStateBlock");
    StateBlock block;
    switch (type) {
    case D3DSBT_ALL: block.selection = SelectAll(); break;
    case D3DSBT_PIXELSTATE: block.selection = SelectPixelStates(); break;
    case D3DSBT_VERTEXSTATE: block.selection = SelectVertexStates(); break;
    // Nothing has been copied yet, so this return has no references to give back.
    default: return Refuse(Refusal::StateBlockType, "CreateStateBlock");
    }
    CopySelected(block.selection, state_, &block.values);
    return KeepStateBlock(std::move(block), token, "CreateStateBlock");
}

HRESULT Device::KeepStateBlock(StateBlock block, DWORD* token, const char* call) {
    const DWORD id = nextToken_;
    if (RanOutOfMemory([&] { stateBlocks_.emplace(id, std::move(block)); })) {
        // The block was never kept: its references go with it.
        ReleaseBindings(&block.values);
        return Refuse(Refusal::OutOfMemory, call, E_OUTOFMEMORY);
    }
    // The counter and `*token` change only once the block is stored, so a failed call uses up no
    // token.
    ++nextToken_;
    *token = id;
    return D3D_OK;
}

}  // namespace platform::d3d8
