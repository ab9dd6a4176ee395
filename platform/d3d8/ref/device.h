// The reference device object (IDirect3DDevice8): device management (reference
// counting, present parameters, Reset, the lost and not-reset states of a fullscreen
// device, Present), resources, device state and state blocks, scenes, Clear and the
// draw calls, which hand their work to the pipeline (pipeline.h).
//
// The device holds one reference on the Direct3D object that created it. It keeps
// every resource it created, live or released, until it is destroyed itself (see
// resources.h). It draws into one back buffer; there is no depth or stencil buffer.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/resources.h"
#include "platform/d3d8/ref/state.h"
#include "platform/d3d8/ref/window_services.h"

namespace platform::d3d8::ref {

struct StateBlock {
    StateSelection selection;
    DeviceState values;
};

class Device final : public IDirect3DDevice8 {
public:
    // Use CreateDeviceWithServices; `params` must have been checked and completed.
    Device(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
           const D3DPRESENT_PARAMETERS& params, WindowServices& services);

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
    const RenderTarget& BackBuffer() const { return target_; }
    const DeviceState& State() const { return state_; }

    // Checks present parameters and fills in what they leave open (a windowed back
    // buffer of size 0 takes the window's client size; count 0 means 1).
    static HRESULT CompleteParameters(WindowServices& services, HWND focusWindow, D3DPRESENT_PARAMETERS* params);

private:
    enum class Cooperation { Ok, Lost, NotReset };

    ~Device() override;

    HWND DeviceWindow() const;
    void UpdateCooperation();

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

    Texture* OwnTexture(IDirect3DBaseTexture8* texture);
    VertexBuffer* OwnBuffer(IDirect3DVertexBuffer8* buffer);

    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* data, uint64_t available, UINT stride);

    ULONG refs_ = 1;
    IDirect3D8* direct3d_;
    UINT adapter_;
    HWND focusWindow_;
    DWORD behaviorFlags_;
    D3DPRESENT_PARAMETERS params_;
    WindowServices& services_;

    Cooperation cooperation_ = Cooperation::Ok;
    bool inScene_ = false;

    RenderTarget target_;
    DeviceState state_;
    std::optional<StateBlock> recording_;
    std::map<DWORD, StateBlock> stateBlocks_;
    DWORD nextToken_ = 1;

    DrawScratch scratch_;
    std::vector<std::unique_ptr<ResourceCore>> resources_;
    std::unique_ptr<Surface> backBufferSurface_;
};

}  // namespace platform::d3d8::ref
