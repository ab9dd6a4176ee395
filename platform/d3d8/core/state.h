// The device state as plain data: render states, texture stage states, transforms,
// viewport, vertex shader (a fixed-function vertex format), the textures bound to
// the stages and the vertex buffer of stream 0.
//
// It knows which state types exist, their defaults and which values each accepts
// (enumerated states reject values outside their enumeration). It does not hold
// references itself: binding and releasing resources is the device's job, so that a
// state block and the device can share this record.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class Texture;
class VertexBuffer;

constexpr DWORD kStageCount = 8;
constexpr DWORD kRenderStateSlots = 256;   // render state types are below this
constexpr DWORD kStageStateSlots = 32;     // texture stage state types are below this

// The transforms a device keeps: world, view, projection and the eight texture transforms.
enum TransformSlot : uint32_t {
    kWorldSlot = 0,
    kViewSlot = 1,
    kProjectionSlot = 2,
    kTexture0Slot = 3,
    kTransformSlotCount = kTexture0Slot + kStageCount,
};

struct DeviceState {
    std::array<DWORD, kRenderStateSlots> render{};
    std::array<std::array<DWORD, kStageStateSlots>, kStageCount> stage{};
    std::array<D3DMATRIX, kTransformSlotCount> transform{};
    D3DVIEWPORT8 viewport{};
    DWORD vertexShader = 0;
    std::array<Texture*, kStageCount> texture{};
    VertexBuffer* stream = nullptr;
    UINT streamStride = 0;
};

// Which kinds of state a state block holds.
struct StateSelection {
    std::array<bool, kRenderStateSlots> render{};
    std::array<std::array<bool, kStageStateSlots>, kStageCount> stage{};
    std::array<bool, kTransformSlotCount> transform{};
    bool viewport = false;
    bool vertexShader = false;
    std::array<bool, kStageCount> texture{};
    bool stream = false;
};

// True for the render state types this device knows.
bool IsRenderState(D3DRENDERSTATETYPE type);
// True for the texture stage state types this device knows.
bool IsStageState(D3DTEXTURESTAGESTATETYPE type);
// True when `value` is acceptable for the (known) state.
bool IsRenderStateValue(D3DRENDERSTATETYPE type, DWORD value);
bool IsStageStateValue(D3DTEXTURESTAGESTATETYPE type, DWORD value);
// Maps a transform state type to its slot; false for types the device does not keep.
bool TransformSlotOf(D3DTRANSFORMSTATETYPE type, TransformSlot* slot);

// The defaults of a freshly created or reset device. `softwareVertexProcessing`
// sets D3DRS_SOFTWAREVERTEXPROCESSING; the viewport covers `width` x `height`.
DeviceState DefaultState(UINT width, UINT height, bool softwareVertexProcessing);

D3DMATRIX IdentityMatrix();

// The selections of CreateStateBlock.
StateSelection SelectAll();
StateSelection SelectPixelStates();
StateSelection SelectVertexStates();

// Float render states hold the bits of a float.
DWORD FloatBits(float value);

}  // namespace platform::d3d8
