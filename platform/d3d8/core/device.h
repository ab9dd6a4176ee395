// The device object (IDirect3DDevice8) of every backend: device management
// (reference counting, present parameters, Reset, the lost and not-reset states,
// Present), resources, device state and state blocks, scenes, and the checks of
// Clear and the draw calls. What draws, clears and presents is the backend's
// (platform/d3d8/backend.h).
//
// The device holds one reference on the Direct3D object that created it. It keeps
// every resource it created, live or released, until it is destroyed itself (see
// resources.h). It draws into one back buffer; there is no depth or stencil buffer.
//
// Every refusal records which check refused (refusal.h); with the environment
// variable TESSARY_D3D8_DEBUG set, each is also written to standard error.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/resources.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

struct StateBlock {
    StateSelection selection;
    DeviceState values;
};

class Device final : public IDirect3DDevice8 {
public:
    // Use CreateDeviceWithBackend (create_device.h); `params` must have been checked
    // and completed, and the backend's target made for them.
    Device(std::unique_ptr<Backend> backend, IDirect3D8* direct3d, UINT adapter, HWND focusWindow,
           DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params, WindowServices& services);

    ULONG AddRef() override;
    ULONG Release() override;

    // device management
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;

    // resources
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;

    // drawing
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* token) override;
    HRESULT ApplyStateBlock(DWORD token) override;
    HRESULT CaptureStateBlock(DWORD token) override;
    HRESULT DeleteStateBlock(DWORD token) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;

    // For the back-buffer surface and the inspection interface.
    void DescribeBackBuffer(D3DSURFACE_DESC* desc) const;
    const D3DPRESENT_PARAMETERS& Parameters() const { return params_; }
    const DeviceState& State() const { return state_; }
    Backend& DeviceBackend() { return *backend_; }

    // For resources: a new identity (resources.h), and word that one has gone.
    uint64_t NewResourceIdentity() { return ++lastResourceIdentity_; }
    void ResourceGone(const ResourceCore& resource) { backend_->ResourceGone(resource.Identity()); }

    // Records a refusal of `call` for `reason` and returns `result`.
    HRESULT Refuse(Refusal reason, const char* call, HRESULT result = D3DERR_INVALIDCALL);
    // After an allocation failed inside the backend: its work is undone and its state
    // may be part-way, so the device is lost, as after a lost context, until a Reset
    // makes the target anew. Records the refusal of `call`; returns E_OUTOFMEMORY.
    HRESULT LoseToMemory(const char* call);
    Refusal LastRefusal() const { return lastRefusal_; }
    const char* LastRefusedCall() const { return lastRefusedCall_; }

private:
    enum class Cooperation { Ok, Lost, NotReset };

    ~Device() override;

    HWND DeviceWindow() const;
    // The display mode of a fullscreen device: its back buffer's size and format.
    D3DDISPLAYMODE FullscreenMode() const;
    void UpdateCooperation();
    // Makes the backend's target for params_; on failure records the refusal of `call`.
    HRESULT MakeTarget(const char* call);

    // Where Set* calls go: the device, or the state block being recorded.
    DeviceState& Target() { return recording_ ? recording_->values : state_; }
    StateSelection* Recording() { return recording_ ? &recording_->selection : nullptr; }

    // Replace a held texture or buffer, moving the references.
    static void Rebind(Texture** slot, Texture* value);
    static void Rebind(VertexBuffer** slot, VertexBuffer* value);
    // Copies the selected states from `from` to `to`, moving references.
    static void CopySelected(const StateSelection& selection, const DeviceState& from, DeviceState* to);
    // Drops the references a state record holds.
    static void ReleaseBindings(DeviceState* state);

    // The live texture or buffer of this device behind an interface, or null after
    // recording why not.
    Texture* OwnTexture(IDirect3DBaseTexture8* texture, const char* call);
    VertexBuffer* OwnBuffer(IDirect3DVertexBuffer8* buffer, const char* call);
    HRESULT RefuseWhileRecording(const char* call);
    // Keeps a finished state block under a new token.
    HRESULT KeepStateBlock(StateBlock block, DWORD* token, const char* call);

    HRESULT Draw(const char* call, D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* data,
                 uint64_t available, UINT stride, const VertexBuffer* buffer, UINT startVertex);

    ULONG refs_ = 1;
    std::unique_ptr<Backend> backend_;
    display::Image presented_;  // the picture of the last Present, kept so that presenting does not allocate
    IDirect3D8* direct3d_;
    UINT adapter_;
    HWND focusWindow_;
    DWORD behaviorFlags_;
    D3DPRESENT_PARAMETERS params_;
    WindowServices& services_;
    D3DCAPS8 caps_{};

    Cooperation cooperation_ = Cooperation::Ok;
    bool backendLost_ = false;  // the backend reported a loss that no Reset has mended yet
    bool inScene_ = false;

    DeviceState state_;
    DecodedDraw decoded_;  // the last draw's meaning, decoded from state_
    TransformProducts transformProducts_;
    std::optional<StateBlock> recording_;
    std::map<DWORD, StateBlock> stateBlocks_;
    DWORD nextToken_ = 1;

    std::vector<PixelRect> clearRects_;
    std::vector<std::unique_ptr<ResourceCore>> resources_;
    uint64_t lastResourceIdentity_ = 0;
    std::unique_ptr<Surface> backBufferSurface_;

    Refusal lastRefusal_ = Refusal::None;
    const char* lastRefusedCall_ = "";
    bool traceRefusals_ = false;
};

}  // namespace platform::d3d8
