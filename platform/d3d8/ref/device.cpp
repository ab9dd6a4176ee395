// Device management: reference counting, present parameters, Reset, cooperation
// (lost / not reset), Present, the back buffer, caps, scenes and Clear.
#include "platform/d3d8/ref/device.h"

#include <algorithm>

#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/resolve.h"

namespace platform::d3d8::ref {
namespace {

// The largest back buffer, in samples, the device allocates (256 MiB of samples).
constexpr uint64_t kMaxTargetSamples = uint64_t(1) << 26;
// Limits one side, while kMaxTargetSamples limits the whole area: 16384 x 4096 with one sample is
// exactly 2^26 and passes, 16384 x 16384 is 2^28 and does not.
constexpr UINT kMaxTargetSide = 16384;

bool SoftwareVertexProcessing(DWORD flags) { return (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0; }

}  // namespace

// Takes the parameters as final: sizes, format and window are used here without another check, so
// CompleteParameters must have succeeded on them first. The services are held by reference and
// must outlive the device.
Device::Device(IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
               const D3DPRESENT_PARAMETERS& params, WindowServices& services)
    : direct3d_(direct3d),
      adapter_(adapter),
      focusWindow_(focusWindow),
      behaviorFlags_(behaviorFlags),
      params_(params),
      services_(services) {
    if (direct3d_) direct3d_->AddRef();
    AllocateTarget(&target_, params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat,
                   params_.MultiSampleType);
    state_ = DefaultState(params_.BackBufferWidth, params_.BackBufferHeight, SoftwareVertexProcessing(behaviorFlags));
    backBufferSurface_ = std::make_unique<Surface>(this);
    if (!params_.Windowed) services_.SetFullscreen(DeviceWindow(), true, params_.BackBufferWidth,
                                                   params_.BackBufferHeight);
}

Device::~Device() {
    // Undoes the fullscreen switch made by the constructor or by Reset, while params_ still names
    // the window it was made for.
    if (!params_.Windowed) services_.SetFullscreen(DeviceWindow(), false, 0, 0);
    // Nothing outside holds a resource any more (each would hold the device); the
    // resources go with the device, so their bindings need no unwinding.
    for (auto& resource : resources_) resource->Abandon();
    resources_.clear();
    if (direct3d_) direct3d_->Release();
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
    // The count is copied to a local because refs_ is gone once the object deletes itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HWND Device::DeviceWindow() const { return params_.hDeviceWindow ? params_.hDeviceWindow : focusWindow_; }

// Completes the caller's structure in place, and may have filled in a size before a later check
// fails. Reset therefore passes a copy.
HRESULT Device::CompleteParameters(WindowServices& services, HWND focusWindow, D3DPRESENT_PARAMETERS* p) {
    if (!p) return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(p->BackBufferFormat) || !IsMultiSampleType(p->MultiSampleType))
        return D3DERR_INVALIDCALL;
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    if (p->BackBufferCount > 1) return D3DERR_INVALIDCALL;
    if (p->EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;  // no depth buffers
    const HWND window = p->hDeviceWindow ? p->hDeviceWindow : focusWindow;
    if (p->Windowed) {
        // Fills in just the side that is zero: 0 x 480 in a window with an 800 x 600 client area
        // becomes 800 x 480.
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
            uint32_t w = 0, h = 0;
            if (!window || !services.ClientSize(window, &w, &h)) return D3DERR_INVALIDCALL;
            if (p->BackBufferWidth == 0) p->BackBufferWidth = w;
            if (p->BackBufferHeight == 0) p->BackBufferHeight = h;
        }
    } else if (!window) {
        return D3DERR_INVALIDCALL;  // fullscreen needs a window to cover the monitor
    }
    // Catches a fullscreen request without a size, and a windowed one whose client area is itself
    // empty.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (p->BackBufferWidth > kMaxTargetSide || p->BackBufferHeight > kMaxTargetSide) return D3DERR_INVALIDCALL;
    // D3DMULTISAMPLE_NONE is zero, so it is mapped to one sample; otherwise the product below
    // would be zero and pass at whatever size.
    const uint64_t samples = p->MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : uint64_t(p->MultiSampleType);
    // The product is taken in 64 bits. 4096 x 4096 with 4 samples is 2^26 and just fits; 8192 x
    // 4096 with 4 samples is 2^27 and is refused.
    if (uint64_t(p->BackBufferWidth) * p->BackBufferHeight * samples > kMaxTargetSamples)
        return D3DERR_OUTOFVIDEOMEMORY;
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    return D3D_OK;
}

// Moves a fullscreen device between its states by polling the window. Losing focus or being
// minimised gives Lost from either other state; coming back gives NotReset, never Ok, because a
// successful Reset is what restores Ok. A windowed device is left as it is.
void Device::UpdateCooperation() {
    if (params_.Windowed) return;
    const HWND window = focusWindow_ ? focusWindow_ : DeviceWindow();
    const bool away = services_.IsMinimised(window) || !services_.HasFocus(window);
    if (away) {
        cooperation_ = Cooperation::Lost;
    } else if (cooperation_ == Cooperation::Lost) {
        cooperation_ = Cooperation::NotReset;
    }
}

HRESULT Device::TestCooperativeLevel() {
    // The state is polled here rather than pushed by window messages, so the answer reflects the
    // window at the time of the call.
    UpdateCooperation();
    switch (cooperation_) {
    case Cooperation::Lost: return D3DERR_DEVICELOST;
    case Cooperation::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3d) {
    if (!direct3d || !direct3d_) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it; the device keeps the one it took
    // at construction.
    direct3d_->AddRef();
    *direct3d = direct3d_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    GetCaps(adapter_, caps);
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    // In fullscreen the mode is answered from the device's own parameters; a windowed device asks
    // for the desktop's mode instead.
    if (!params_.Windowed) {
        *mode = D3DDISPLAYMODE{params_.BackBufferWidth, params_.BackBufferHeight, params_.FullScreen_RefreshRateInHz,
                               params_.BackBufferFormat};
        return D3D_OK;
    }
    return services_.DesktopMode(adapter_, mode) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Makes all its checks before changing the device's parameters, state or target, so a refused call
// leaves those and the caller's structure as they were. Once it succeeds, the caller gets the
// completed parameters back, device state returns to defaults and an open scene is ended.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // State blocks carry values and resource bindings from before the Reset, so the application
    // must end its recording and delete its blocks first.
    if (recording_ || !stateBlocks_.empty()) return D3DERR_INVALIDCALL;
    // The application must let go of the back buffer and of its default-pool resources. Managed
    // and system-memory resources may stay held.
    if (backBufferSurface_->Core()->HeldByApplication()) return D3DERR_INVALIDCALL;
    for (const auto& resource : resources_)
        if (resource->Pool() == D3DPOOL_DEFAULT && resource->HeldByApplication()) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS next = *params;
    const HRESULT hr = CompleteParameters(services_, focusWindow_, &next);
    if (FAILED(hr)) return hr;
    if (!next.Windowed) {
        // A fullscreen device cannot come back while its window is away.
        const HWND window = focusWindow_ ? focusWindow_ : next.hDeviceWindow;
        // The window is non-null here, since CompleteParameters refuses fullscreen without one.
        // Marking the device Lost makes a later TestCooperativeLevel report NotReset once the
        // window has returned.
        if (services_.IsMinimised(window) || !services_.HasFocus(window)) {
            cooperation_ = Cooperation::Lost;
            return D3DERR_DEVICELOST;
        }
    }
    *params = next;

    const bool wasFullscreen = !params_.Windowed;
    // Must be read before params_ is replaced, because DeviceWindow() looks at params_.
    const HWND oldWindow = DeviceWindow();
    params_ = next;
    // Leaves fullscreen on the old window if the device becomes windowed or moves to another
    // window. If it stays fullscreen on the same window, the call below just applies the new size.
    if (wasFullscreen && (params_.Windowed || oldWindow != DeviceWindow())) services_.SetFullscreen(oldWindow, false, 0, 0);
    if (!params_.Windowed)
        services_.SetFullscreen(DeviceWindow(), true, params_.BackBufferWidth, params_.BackBufferHeight);

    // The bindings must be dropped before the assignment below, which overwrites the raw pointers
    // without unbinding what they point to.
    ReleaseBindings(&state_);
    state_ = DefaultState(params_.BackBufferWidth, params_.BackBufferHeight, SoftwareVertexProcessing(behaviorFlags_));
    AllocateTarget(&target_, params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat,
                   params_.MultiSampleType);
    cooperation_ = Cooperation::Ok;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) {
    // Presenting parts of the back buffer is not supported.
    if (sourceRect || destRect || dirtyRegion) return D3DERR_INVALIDCALL;
    UpdateCooperation();
    // Lost and NotReset both come back as D3DERR_DEVICELOST; a caller uses TestCooperativeLevel to
    // learn when Reset is worth trying.
    if (cooperation_ != Cooperation::Ok) return D3DERR_DEVICELOST;
    // A destination window replaces the device window for this one call.
    const HWND window = destWindow ? destWindow : DeviceWindow();
    if (!window) return D3D_OK;  // a device without a window presents nowhere
    display::Image image;
    ResolveTarget(target_, &image);
    services_.Present(window, image);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
    // The completed back buffer count is 1, so index 0 is the one that passes.
    if (!surface || index >= params_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    backBufferSurface_->AddRef();
    *surface = backBufferSurface_.get();
    return D3D_OK;
}

void Device::DescribeBackBuffer(D3DSURFACE_DESC* desc) const {
    // Counts one sample per pixel, whatever the multisample type: 640 x 480 at 4 bytes per pixel
    // gives 1,228,800.
    const UINT size = params_.BackBufferWidth * params_.BackBufferHeight * BytesPerPixel(params_.BackBufferFormat);
    *desc = D3DSURFACE_DESC{params_.BackBufferFormat,  D3DRTYPE_SURFACE,       D3DUSAGE_RENDERTARGET,
                            D3DPOOL_DEFAULT,           size,                   params_.MultiSampleType,
                            params_.BackBufferWidth,   params_.BackBufferHeight};
}

void Device::SetCursorPosition(int, int, DWORD) {
    // The device draws no cursor of its own; the window system shows the pointer.
}

HRESULT Device::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float, DWORD) {
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    // There is no depth or stencil buffer to clear.
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    // Clears stay inside the viewport.
    const D3DVIEWPORT8& vp = state_.viewport;
    const int64_t vx0 = vp.X, vy0 = vp.Y;
    // The sums are done in 64 bits so that X + Width cannot wrap, then cut to the target's size.
    const int64_t vx1 = std::min<int64_t>(int64_t(vp.X) + vp.Width, target_.width);
    const int64_t vy1 = std::min<int64_t>(int64_t(vp.Y) + vp.Height, target_.height);
    // Intersects a rectangle with the viewport. With a viewport spanning x 100 to 300, a rectangle
    // from 50 to 200 clears 100 to 200. One that lies outside ends up with x0 >= x1 or y0 >= y1
    // and is skipped. Negative corners are raised to the viewport's edge before the unsigned
    // casts.
    auto clear = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 < x1 && y0 < y1) ClearRect(&target_, uint32_t(x0), uint32_t(y0), uint32_t(x1), uint32_t(y1), colour);
    };
    // With a count of zero the rects pointer is ignored and the whole viewport is cleared.
    if (count == 0) {
        clear(vx0, vy0, vx1, vy1);
    } else {
        for (DWORD i = 0; i < count; ++i) clear(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
