/*
 * Builds a device in steps ordered so that the ones visible to the user come last: flags and
 * parameters are checked, the backend makes its render target, the window goes fullscreen, and
 * only then is the Device built around the backend. Each failure goes through Refused, which
 * records the reason if the caller asked for one and passes the result on.
 */
#include "platform/d3d8/core/create_device.h"

#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/present_parameters.h"

namespace platform::d3d8 {
namespace {

HRESULT Refused(Refusal* out, Refusal reason, HRESULT result) {
    if (out) *out = reason;
    return result;
}

}  // namespace

HRESULT CreateDeviceWithBackend(std::unique_ptr<Backend> backend, IDirect3D8* direct3d, UINT adapter,
                                HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                WindowServices& services, IDirect3DDevice8** device, Refusal* refusal) {
    if (!device || !backend) return Refused(refusal, Refusal::NullArgument, D3DERR_INVALIDCALL);
    *device = nullptr;
    // Exactly one kind of vertex processing.
    const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    // Comparing the masked bits with each single flag refuses both no flag at all and combinations
    // such as hardware with mixed.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return Refused(refusal, Refusal::VertexProcessing, D3DERR_INVALIDCALL);
    if (!params) return Refused(refusal, Refusal::NullArgument, D3DERR_INVALIDCALL);
    // Completion works on a copy, so a refused creation leaves the caller's parameters unchanged;
    // they are written back only on success.
    D3DPRESENT_PARAMETERS completed = *params;
    Refusal reason = Refusal::None;
    if (HRESULT hr = CompleteParameters(*backend, services, focusWindow, &completed, &reason); FAILED(hr))
        return Refused(refusal, reason, hr);
    HRESULT hr = D3D_OK;
    // `hr` holds the backend's own answer only if the call finished, so running out of memory is
    // tested before it.
    if (RanOutOfMemory([&] { hr = backend->CreateTarget(TargetFor(completed)); }))
        return Refused(refusal, Refusal::OutOfMemory, D3DERR_OUTOFVIDEOMEMORY);
    if (FAILED(hr)) return Refused(refusal, Refusal::TargetCreation, hr);
    // A fullscreen device is made only once its window covers the adapter's monitor.
    const HWND window = DeviceWindowOf(completed, focusWindow);
    const D3DDISPLAYMODE mode = FullscreenModeOf(completed);
    if (!completed.Windowed && !services.SetFullscreen(window, true, adapter, mode))
        return Refused(refusal, Refusal::FullscreenRefused, D3DERR_NOTAVAILABLE);
    Device* created = nullptr;
    if (RanOutOfMemory([&] {
            created = new Device(std::move(backend), direct3d, adapter, focusWindow, behaviorFlags, completed,
                                 services);
        })) {
        // The window already covers the monitor at this point, so it has to be released again; a
        // windowed device never took it.
        if (!completed.Windowed) services.SetFullscreen(window, false, adapter, mode);
        return Refused(refusal, Refusal::OutOfMemory, E_OUTOFMEMORY);
    }
    *params = completed;
    *device = created;
    return D3D_OK;
}

}  // namespace platform::d3d8
