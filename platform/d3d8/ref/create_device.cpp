// Creating a reference device with given window services.
#include "platform/d3d8/ref/device.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/window_services.h"

namespace platform::d3d8::ref {

HRESULT CreateDeviceWithServices(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, WindowServices& services,
                                 IDirect3DDevice8** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Exactly one kind of vertex processing; all of them run in software here.
    const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    if (!params) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS completed = *params;
    const HRESULT hr = Device::CompleteParameters(services, focusWindow, &completed);
    if (FAILED(hr)) return hr;
    *params = completed;
    *device = new Device(direct3d, adapter, focusWindow, behaviorFlags, completed, services);
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
