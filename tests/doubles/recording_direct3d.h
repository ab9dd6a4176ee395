// The recording layer's forwarding Direct3D object and the device wrapper it hands
// out. Each wrapper keeps its own count of the references handed out through it, so
// that it knows when to go, while AddRef and Release report the inner object's count.
#pragma once

#include <memory>

#include "tests/doubles/recording_state.h"

namespace platform::d3d8 {

class RecordingDirect3D final : public IDirect3D8 {
public:
    RecordingDirect3D(std::shared_ptr<Recorder::State> state, IDirect3D8* inner);

    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

    // A reference for a device wrapper, which does not show in the inner count: the
    // inner device holds its own reference to the inner object.
    void Hold() { ++own_; }
    void Drop();
    // A reference handed out by a device's GetDirect3D; not logged.
    void AddRefQuietly();

private:
    ~RecordingDirect3D() override;
    HRESULT Run(CallBuilder& builder, const std::function<HRESULT()>& forward, const std::function<void()>& onFault);
    UINT RunCount(CallBuilder& builder, const std::function<UINT()>& forward);

    std::shared_ptr<Recorder::State> state_;
    IDirect3D8* inner_;
    ULONG own_ = 1;
};

// Wraps a device that `parent`'s inner object created; takes over its reference.
IDirect3DDevice8* WrapDevice(std::shared_ptr<Recorder::State> state, RecordingDirect3D* parent,
                             IDirect3DDevice8* inner, uint32_t number);

}  // namespace platform::d3d8
