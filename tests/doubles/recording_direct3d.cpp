/*
 * Forwards each IDirect3D8 call to an inner object and logs it on the way. A method describes its
 * arguments in a CallBuilder, then hands that and a forwarding lambda to Run or RunCount, which
 * let the shared state decide the result in place of the inner object and log the call either way.
 * AddRef and Release log directly, since a second count, own_, must move with them to decide when
 * the wrapper is deleted. CreateDevice also wraps the device it gets back, so that the caller
 * never holds the inner one.
 */
#include "tests/doubles/recording_direct3d.h"

#include <utility>

namespace platform::d3d8 {

IDirect3D8* WrapDirect3D(const std::shared_ptr<Recorder::State>& state, IDirect3D8* inner) {
    return inner ? new RecordingDirect3D(state, inner) : nullptr;
}

// Takes over one reference to inner, which the initial own_ of 1 stands for. Later AddRef and
// Release calls move both counts together, so the destructor has nothing left to release on
// inner_.
RecordingDirect3D::RecordingDirect3D(std::shared_ptr<Recorder::State> state, IDirect3D8* inner)
    : state_(std::move(state)), inner_(inner) {}

RecordingDirect3D::~RecordingDirect3D() = default;

// May delete this, so a caller must not touch any member afterwards.
void RecordingDirect3D::Drop() {
    if (--own_ == 0) delete this;
}

void RecordingDirect3D::AddRefQuietly() {
    ++own_;
    inner_->AddRef();
}

// Finishes the call, gets its result and logs it. When Intercept returns true, forward is skipped
// and the inner object never sees the call; onFault, which may be empty, then does what forward
// would have done to the caller's output.
HRESULT RecordingDirect3D::Run(CallBuilder& builder, const std::function<HRESULT()>& forward,
                               const std::function<void()>& onFault) {
    Call& call = builder.Finish();
    HRESULT result = D3D_OK;
    if (state_->Intercept(call, &result)) {
        call.faulted = true;
        if (onFault) onFault();
    } else {
        result = forward();
    }
    call.result = result;
    // The call is moved into the log here, so its result must be set before this line, and the
    // return value comes from the local.
    state_->Log(std::move(call));
    return result;
}

// The counterpart of Run for methods that return a plain number. A scripted HRESULT is reused as
// the count, so a scripted 3 makes GetAdapterCount return 3, and a forwarded count is logged in
// the same result field.
UINT RecordingDirect3D::RunCount(CallBuilder& builder, const std::function<UINT()>& forward) {
    Call& call = builder.Finish();
    HRESULT result = D3D_OK;
    UINT count = 0;
    if (state_->Intercept(call, &result)) {
        call.faulted = true;
        count = static_cast<UINT>(result);
    } else {
        count = forward();
    }
    call.result = static_cast<HRESULT>(count);
    state_->Log(std::move(call));
    return count;
}

// Does not go through Intercept, so no script or fault can keep the two counts from moving
// together.
ULONG RecordingDirect3D::AddRef() {
    ++own_;
    const ULONG count = inner_->AddRef();
    CallBuilder builder("AddRef", 0);
    Call& call = builder.Finish();
    call.result = static_cast<HRESULT>(count);
    state_->Log(std::move(call));
    return count;
}

ULONG RecordingDirect3D::Release() {
    const ULONG count = inner_->Release();
    CallBuilder builder("Release", 0);
    Call& call = builder.Finish();
    call.result = static_cast<HRESULT>(count);
    state_->Log(std::move(call));
    // Has to come last: it may delete this, and the log line above still needs state_.
    Drop();
    return count;
}

UINT RecordingDirect3D::GetAdapterCount() {
    CallBuilder b("GetAdapterCount", 0);
    return RunCount(b, [&] { return inner_->GetAdapterCount(); });
}

HRESULT RecordingDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) {
    CallBuilder b("GetAdapterIdentifier", 0);
    b.Int(adapter).Int(flags).Pointer(identifier);
    // There is no fault handler, so an intercepted call leaves the caller's buffer as it was. The
    // other queries that fill a structure do the same.
    return Run(b, [&] { return inner_->GetAdapterIdentifier(adapter, flags, identifier); }, {});
}

UINT RecordingDirect3D::GetAdapterModeCount(UINT adapter) {
    CallBuilder b("GetAdapterModeCount", 0);
    b.Int(adapter);
    return RunCount(b, [&] { return inner_->GetAdapterModeCount(adapter); });
}

HRESULT RecordingDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
    CallBuilder b("EnumAdapterModes", 0);
    b.Int(adapter).Int(mode).Pointer(displayMode);
    return Run(b, [&] { return inner_->EnumAdapterModes(adapter, mode, displayMode); }, {});
}

HRESULT RecordingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    CallBuilder b("GetAdapterDisplayMode", 0);
    b.Int(adapter).Pointer(displayMode);
    return Run(b, [&] { return inner_->GetAdapterDisplayMode(adapter, displayMode); }, {});
}

HRESULT RecordingDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                           D3DFORMAT backBufferFormat, BOOL windowed) {
    CallBuilder b("CheckDeviceType", 0);
    b.Int(adapter).Int(type).Int(displayFormat).Int(backBufferFormat).Int(windowed);
    return Run(b, [&] { return inner_->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed); },
               {});
}

HRESULT RecordingDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                             D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    CallBuilder b("CheckDeviceFormat", 0);
    b.Int(adapter).Int(type).Int(adapterFormat).Int(usage).Int(resourceType).Int(checkFormat);
    return Run(
        b, [&] { return inner_->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat); },
        {});
}

HRESULT RecordingDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                      BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType) {
    CallBuilder b("CheckDeviceMultiSampleType", 0);
    b.Int(adapter).Int(type).Int(surfaceFormat).Int(windowed).Int(multiSampleType);
    return Run(
        b, [&] { return inner_->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSampleType); },
        {});
}

HRESULT RecordingDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    CallBuilder b("GetDeviceCaps", 0);
    b.Int(adapter).Int(type).Pointer(caps);
    return Run(b, [&] { return inner_->GetDeviceCaps(adapter, type, caps); }, {});
}

HRESULT RecordingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                        D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    CallBuilder b("CreateDevice", 0);
    b.Int(adapter).Int(type).Pointer(focusWindow).Int(behaviorFlags).Params(params).Pointer(device);
    return Run(
        b,
        [&] {
            // The inner device lands in a local, so the caller's pointer never holds an unwrapped
            // device. A null device is passed on as null, which leaves the answer to the inner
            // object.
            IDirect3DDevice8* inner = nullptr;
            const HRESULT hr = inner_->CreateDevice(adapter, type, focusWindow, behaviorFlags, params,
                                                    device ? &inner : nullptr);
            if (device) *device = nullptr;
            if (SUCCEEDED(hr) && inner) {
                // Numbers are taken only on success: a creation, a failure and another creation
                // give devices 1 and 2. The number must be stored in the call here, because Run
                // logs it as soon as this lambda returns.
                const uint32_t number = state_->nextDevice++;
                b.Get().created = number;
                if (device) *device = WrapDevice(state_, this, inner, number);
            }
            return hr;
        },
        [&] {
            // On an intercepted call the lambda above does not run, so the caller's pointer is
            // cleared here instead.
            if (device) *device = nullptr;
        });
}

}  // namespace platform::d3d8
