// Creating a reference device: the device core over the reference backend.
#include "platform/d3d8/core/create_device.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/ref/ref_backend.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/window_services.h"

namespace platform::d3d8::ref {

// Builds a reference backend and hands it to the shared device core, which makes the device;
// CreateDevice comes through here too, with the default window services.
HRESULT CreateDeviceWithServices(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** device,
                                 Refusal* refusal) {
    // Cleared before the allocation, so that the out-of-memory return below leaves the caller a
    // null pointer.
    if (device) *device = nullptr;
    std::unique_ptr<RefBackend> backend;
    if (RanOutOfMemory([&] { backend = std::make_unique<RefBackend>(); })) {
        // `refusal` is optional: a caller that passes null still learns of the failure from the
        // HRESULT.
        if (refusal) *refusal = Refusal::OutOfMemory;
        return E_OUTOFMEMORY;
    }
    // Ownership of the backend is given up here, so `backend` must not be used afterwards.
    return CreateDeviceWithBackend(std::move(backend), direct3d, adapter, focusWindow, behaviorFlags, params,
                                   services, device, refusal);
}

// Leaves `refusal` to its default argument, so the HRESULT is all this caller gets back about a
// failure.
HRESULT CreateDevice(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    return CreateDeviceWithServices(direct3d, adapter, focusWindow, behaviorFlags, params, DefaultWindowServices(),
                                    device);
}

}  // namespace platform::d3d8::ref
