// Device management: reference counting, Reset, cooperation (lost / not reset),
// Present, the back buffer, caps, scenes, Clear and the record of refusals.
#include "platform/d3d8/core/device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/present_parameters.h"
#include "platform/d3d8/formats.h"

namespace platform::d3d8 {
namespace {

bool SoftwareVertexProcessing(DWORD flags) { return (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0; }

}  // namespace

Device::Device(std::unique_ptr<Backend> backend, IDirect3D8* direct3d, UINT adapter, HWND focusWindow,
               DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params, WindowServices& services)
    : backend_(std::move(backend)),
      direct3d_(direct3d),
      adapter_(adapter),
      focusWindow_(focusWindow),
      behaviorFlags_(behaviorFlags),
      params_(params),
      services_(services),
      traceRefusals_(std::getenv("TESSARY_D3D8_DEBUG") != nullptr) {
    backend_->GetCaps(adapter_, &caps_);
    state_ = DefaultState(params_.BackBufferWidth, params_.BackBufferHeight, SoftwareVertexProcessing(behaviorFlags));
    backBufferSurface_ = std::make_unique<Surface>(this);
    // After what may fail to allocate, so that a failed construction holds nothing.
    if (direct3d_) direct3d_->AddRef();
    // A fullscreen device's window already covers its monitor (CreateDeviceWithBackend).
}

Device::~Device() {
    if (!params_.Windowed) services_.SetFullscreen(DeviceWindow(), false, adapter_, FullscreenMode());
    // Nothing outside holds a resource any more (each would hold the device); the
    // resources go with the device, so their bindings need no unwinding.
    for (auto& resource : resources_) resource->Abandon();
    resources_.clear();
    // Balances the AddRef made in the constructor.
    if (direct3d_) direct3d_->Release();
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
    // The count is copied because refs_ no longer exists once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Records the reason and the call, then hands the result back, so a method can refuse in a single
// return statement. The call name is stored as a pointer, so it has to outlive the record, as the
// string literals passed here do.
HRESULT Device::Refuse(Refusal reason, const char* call, HRESULT result) {
    lastRefusal_ = reason;
    lastRefusedCall_ = call;
    if (traceRefusals_) std::fprintf(stderr, "tessary d3d8: %s refused: %s\n", call, RefusalMessage(reason));
    return result;
}

HRESULT Device::LoseToMemory(const char* call) {
    backendLost_ = true;
    cooperation_ = Cooperation::Lost;
    return Refuse(Refusal::OutOfMemory, call, E_OUTOFMEMORY);
}

D3DDISPLAYMODE Device::FullscreenMode() const { return FullscreenModeOf(params_); }

HWND Device::DeviceWindow() const { return DeviceWindowOf(params_, focusWindow_); }

// Moves the device between its states but never back to Ok, which is left to Reset. While a
// fullscreen window is away the state is Lost; the first call after its return makes it NotReset.
// A windowed device is not affected by focus or minimising.
void Device::UpdateCooperation() {
    // A backend loss counts as new only once. The first call reports Lost, and the next finds
    // backendLost_ already set and goes on to NotReset.
    const bool newlyLost = !backendLost_ && backend_->Lost();
    if (newlyLost) backendLost_ = true;
    bool away = false;
    if (!params_.Windowed) {
        const HWND window = focusWindow_ ? focusWindow_ : DeviceWindow();
        away = services_.IsMinimised(window) || !services_.HasFocus(window);
    }
    if (newlyLost || away) {
        cooperation_ = Cooperation::Lost;
    } else if (cooperation_ == Cooperation::Lost) {
        cooperation_ = Cooperation::NotReset;
    }
}

HRESULT Device::TestCooperativeLevel() {
    UpdateCooperation();
    switch (cooperation_) {
    case Cooperation::Lost: return D3DERR_DEVICELOST;
    case Cooperation::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3d) {
    if (!direct3d) return Refuse(Refusal::NullArgument, "GetDirect3D");
    if (!direct3d_) return Refuse(Refusal::NoDirect3D, "GetDirect3D");
    // The caller receives a reference of its own and has to release it.
    direct3d_->AddRef();
    *direct3d = direct3d_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return Refuse(Refusal::NullArgument, "GetDeviceCaps");
    *caps = caps_;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return Refuse(Refusal::NullArgument, "GetDisplayMode");
    // In fullscreen the mode follows from the device's own parameters; only a windowed device has
    // to ask for the desktop mode.
    if (!params_.Windowed) {
        *mode = FullscreenMode();
        return D3D_OK;
    }
    return services_.DesktopMode(adapter_, mode) ? D3D_OK : Refuse(Refusal::NoMonitor, "GetDisplayMode");
}

HRESULT Device::MakeTarget(const char* call) {
    HRESULT hr = D3D_OK;
    if (RanOutOfMemory([&] { hr = backend_->CreateTarget(TargetFor(params_)); }))
        return Refuse(Refusal::OutOfMemory, call, D3DERR_OUTOFVIDEOMEMORY);
    if (FAILED(hr)) return Refuse(Refusal::TargetCreation, call, hr);
    backendLost_ = false;
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    constexpr const char* kCall = "Reset";
    if (!params) return Refuse(Refusal::NullArgument, kCall);
    if (recording_) return Refuse(Refusal::ResetWhileRecording, kCall);
    if (!stateBlocks_.empty()) return Refuse(Refusal::ResetWithStateBlocks, kCall);
    if (backBufferSurface_->Core()->HeldByApplication()) return Refuse(Refusal::ResetWithBackBuffer, kCall);
    for (const auto& resource : resources_)
        if (resource->Pool() == D3DPOOL_DEFAULT && resource->HeldByApplication())
            return Refuse(Refusal::ResetWithDefaultPool, kCall);
    D3DPRESENT_PARAMETERS next = *params;
    Refusal reason = Refusal::None;
    if (HRESULT hr = CompleteParameters(*backend_, services_, focusWindow_, &next, &reason); FAILED(hr))
        return Refuse(reason, kCall, hr);
    if (!next.Windowed) {
        // A fullscreen device cannot come back while its window is away.
        const HWND window = focusWindow_ ? focusWindow_ : next.hDeviceWindow;
        if (services_.IsMinimised(window) || !services_.HasFocus(window)) {
            cooperation_ = Cooperation::Lost;
            return Refuse(Refusal::WindowAway, kCall, D3DERR_DEVICELOST);
        }
    }
    // Fullscreen first: where the window cannot cover the adapter's monitor, the
    // Reset fails with the device as it was.
    if (!next.Windowed &&
        !services_.SetFullscreen(DeviceWindowOf(next, focusWindow_), true, adapter_, FullscreenModeOf(next)))
        return Refuse(Refusal::FullscreenRefused, kCall, D3DERR_NOTAVAILABLE);
    *params = next;

    const bool wasFullscreen = !params_.Windowed;
    const HWND oldWindow = DeviceWindow();
    const D3DDISPLAYMODE oldMode = FullscreenMode();
    params_ = next;
    if (wasFullscreen && (params_.Windowed || oldWindow != DeviceWindow()))
        services_.SetFullscreen(oldWindow, false, adapter_, oldMode);

    ReleaseBindings(&state_);
    state_ = DefaultState(params_.BackBufferWidth, params_.BackBufferHeight, SoftwareVertexProcessing(behaviorFlags_));
    inScene_ = false;
    if (HRESULT hr = MakeTarget(kCall); FAILED(hr)) {
        // Without a target the device stays lost until a Reset succeeds.
        backendLost_ = true;
        cooperation_ = Cooperation::NotReset;
        return hr;
    }
    cooperation_ = Cooperation::Ok;
    return D3D_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) {
    // Presenting parts of the back buffer is not supported.
    if (sourceRect || destRect || dirtyRegion) return Refuse(Refusal::PartialPresent, "Present");
    UpdateCooperation();
    if (cooperation_ != Cooperation::Ok) return Refuse(Refusal::PresentWhileLost, "Present", D3DERR_DEVICELOST);
    const HWND window = destWindow ? destWindow : DeviceWindow();
    if (!window) return D3D_OK;  // a device without a window presents nowhere
    // Every Resolve writes the whole picture, so the display may keep these pixels.
    if (RanOutOfMemory([&] { backend_->Resolve(&presented_); })) return LoseToMemory("Present");
    // A fullscreen device shows its picture at the display's next refresh, unless
    // it asked to present immediately (a windowed one is never held back).
    if (!params_.Windowed && params_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
        services_.WaitForRefresh(adapter_);
    services_.PresentTaking(window, &presented_);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
    if (!surface) return Refuse(Refusal::NullArgument, "GetBackBuffer");
    // Every valid index yields the same surface object, since the device keeps just one.
    if (index >= params_.BackBufferCount) return Refuse(Refusal::BackBufferIndex, "GetBackBuffer");
    if (type != D3DBACKBUFFER_TYPE_MONO) return Refuse(Refusal::BackBufferType, "GetBackBuffer");
    backBufferSurface_->AddRef();
    *surface = backBufferSurface_.get();
    return D3D_OK;
}

void Device::DescribeBackBuffer(D3DSURFACE_DESC* desc) const {
    // Counts one sample per pixel, whatever the multisample type: 640 x 480 in a 4-byte format
    // gives 1,228,800 bytes.
    const UINT size = params_.BackBufferWidth * params_.BackBufferHeight * BytesPerPixel(params_.BackBufferFormat);
    *desc = D3DSURFACE_DESC{params_.BackBufferFormat,  D3DRTYPE_SURFACE,       D3DUSAGE_RENDERTARGET,
                            D3DPOOL_DEFAULT,           size,                   params_.MultiSampleType,
                            params_.BackBufferWidth,   params_.BackBufferHeight};
}

void Device::SetCursorPosition(int, int, DWORD) {
    // The device draws no cursor of its own; the window system shows the pointer.
}

HRESULT Device::BeginScene() {
    // Scenes do not nest; a second BeginScene needs an EndScene or a successful Reset first.
    if (inScene_) return Refuse(Refusal::SceneOpen, "BeginScene");
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return Refuse(Refusal::NoScene, "EndScene");
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float, DWORD) {
    if (count > 0 && !rects) return Refuse(Refusal::ClearRects, "Clear");
    // There is no depth or stencil buffer to clear.
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return Refuse(Refusal::ClearDepthStencil, "Clear");
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    // Clears stay inside the viewport.
    const D3DVIEWPORT8& vp = state_.viewport;
    const int64_t vx0 = vp.X, vy0 = vp.Y;
    const int64_t vx1 = std::min<int64_t>(int64_t(vp.X) + vp.Width, params_.BackBufferWidth);
    const int64_t vy1 = std::min<int64_t>(int64_t(vp.Y) + vp.Height, params_.BackBufferHeight);
    clearRects_.clear();
    auto clip = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 < x1 && y0 < y1) clearRects_.push_back({uint32_t(x0), uint32_t(y0), uint32_t(x1), uint32_t(y1)});
    };
    if (RanOutOfMemory([&] {
            if (count == 0) {
                clip(vx0, vy0, vx1, vy1);
            } else {
                for (DWORD i = 0; i < count; ++i) clip(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
            }
        }))
        return Refuse(Refusal::OutOfMemory, "Clear", E_OUTOFMEMORY);
    // A lost backend has nothing to clear; the call still succeeds, as drawing does.
    if (clearRects_.empty() || backendLost_) return D3D_OK;
    if (RanOutOfMemory([&] { backend_->Clear(clearRects_.data(), clearRects_.size(), colour); }))
        return LoseToMemory("Clear");
    return D3D_OK;
}

}  // namespace platform::d3d8
