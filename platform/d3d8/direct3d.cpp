// The Direct3D object: one adapter per rendering device and API on each monitor of
// the current display (adapters.h), each with the reference device and the hardware
// device on its rendering device. SW is reported as not available, and so is HAL on
// an adapter without a rendering device.
#include <cstdio>

#include "platform/d3d8/adapter_window_services.h"
#include "platform/d3d8/adapters.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_validation.h"
#include "platform/d3d8/factory.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/window_services.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/display/display.h"

namespace platform::d3d8 {
namespace {

// SW counts as known so that asking for it ends in D3DERR_NOTAVAILABLE from AnswersFor, while a
// value outside the three gets D3DERR_INVALIDCALL.
bool IsKnownType(D3DDEVTYPE type) {
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_SW;
}

// What the device of a type on an adapter answers about itself.
struct DeviceAnswers {
    DeviceApi api = DeviceApi::None;  // None: the reference device
    uint32_t device = 0;

    void Caps(UINT adapter, D3DCAPS8* caps) const {
        switch (api) {
        case DeviceApi::Vulkan: vk::GetCaps(device, adapter, caps); break;
        case DeviceApi::OpenGL: gl::GetCaps(device, adapter, caps); break;
        case DeviceApi::None: ref::GetCaps(adapter, caps); break;
        }
    }
    // None breaks out of the switch to the reference device's answer, so a DeviceAnswers left at
    // its defaults answers as the reference device.
    bool BackBuffer(D3DFORMAT format) const {
        switch (api) {
        case DeviceApi::Vulkan: return vk::IsBackBufferFormat(device, format);
        case DeviceApi::OpenGL: return gl::IsBackBufferFormat(device, format);
        case DeviceApi::None: break;
        }
        return ref::IsBackBufferFormat(format);
    }
    bool MultiSample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) const {
        switch (api) {
        case DeviceApi::Vulkan: return vk::IsMultiSampleType(device, format, type);
        case DeviceApi::OpenGL: return gl::IsMultiSampleType(device, format, type);
        case DeviceApi::None: break;
        }
        // The reference device's sample check takes no format, so the format is tested beside it;
        // the hardware checks take both at once.
        return ref::IsBackBufferFormat(format) && ref::IsMultiSampleType(type);
    }
};

// The answers of the device of `type` on the adapter at `place`; false when there is
// no such device there.
bool AnswersFor(const AdapterPlace& place, D3DDEVTYPE type, DeviceAnswers* answers) {
    *answers = DeviceAnswers{};
    // Tested before `place.api`, so an adapter without a rendering device still has a reference
    // device; the defaults just set already stand for it.
    if (type == D3DDEVTYPE_REF) return true;
    // SW stops here, and so does HAL without an API: left to go on, its `api` of None would be
    // answered by the reference device.
    if (type != D3DDEVTYPE_HAL || place.api == DeviceApi::None) return false;
    answers->api = place.api;
    answers->device = place.device;
    return true;
}

// Answers each query afresh from the display and the adapter's place, keeping nothing but its
// reference count. The methods taking a device type share one order: Monitor proves the ordinal
// and IsKnownType the type, either failing with D3DERR_INVALIDCALL, then AnswersFor picks the
// device or the call gives D3DERR_NOTAVAILABLE. Place relies on that order, as it does not report
// an unknown ordinal.
class Direct3D final : public IDirect3D8 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Kept in a local because `refs_` is gone once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    UINT GetAdapterCount() override { return AdapterCount(); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override {
        // D3DENUM_NO_WHQL_LEVEL is the one flag let through; any other bit fails the call, even
        // beside it.
        if (!identifier || (flags & ~D3DENUM_NO_WHQL_LEVEL) != 0) return D3DERR_INVALIDCALL;
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor)) return D3DERR_INVALIDCALL;
        AdapterPlace place;
        PlaceOf(adapter, &place);
        DescribeAdapter(adapter, place, monitor.name, identifier);
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        display::Monitor monitor;
        return Monitor(adapter, &monitor) ? static_cast<UINT>(monitor.modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
        display::Monitor monitor;
        // Monitor has to run before the index test, which reads the modes it fills in. With 3
        // modes, indices 0 to 2 pass and 3 fails.
        if (!displayMode || !Monitor(adapter, &monitor) || mode >= monitor.modes.size()) return D3DERR_INVALIDCALL;
        *displayMode = ToDisplayMode(monitor.modes[mode]);
        return D3D_OK;
    }

    // The desktop mode, or the mode of a fullscreen device that holds the adapter.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
        display::Monitor monitor;
        if (!displayMode || !Monitor(adapter, &monitor)) return D3DERR_INVALIDCALL;
        // A fullscreen device holds its adapter's monitor, for every adapter on it.
        if (!FullscreenDisplayMode(Place(adapter).monitor, displayMode)) *displayMode = ToDisplayMode(monitor.desktop);
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        DeviceAnswers answers;
        if (!AnswersFor(Place(adapter), type, &answers)) return D3DERR_NOTAVAILABLE;
        // Pairing goes one way: an X8R8G8B8 display takes an A8R8G8B8 back buffer, but an A8R8G8B8
        // display does not take an X8R8G8B8 one.
        if (!answers.BackBuffer(displayFormat) || !answers.BackBuffer(backBufferFormat) ||
            !BackBufferPairsWith(displayFormat, backBufferFormat))
            return D3DERR_NOTAVAILABLE;
        // A window shares the desktop, so only the desktop's format will do; fullscreen may use
        // the format of any mode the monitor lists, whatever its size.
        if (windowed) return displayFormat == monitor.desktop.format ? D3D_OK : D3DERR_NOTAVAILABLE;
        for (const display::DisplayMode& mode : monitor.modes)
            if (mode.format == displayFormat) return D3D_OK;
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        DeviceAnswers answers;
        // AnswersFor must come first, as it fills in the `answers` that BackBuffer asks.
        // `adapterFormat` is held only to what the device can show, not to the desktop or the mode
        // list.
        if (!AnswersFor(Place(adapter), type, &answers) || !answers.BackBuffer(adapterFormat))
            return D3DERR_NOTAVAILABLE;
        // The hardware device stores the reference device's texture formats.
        return CheckReferenceResourceFormat(usage, resourceType, checkFormat);
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL /*windowed*/,
                                       D3DMULTISAMPLE_TYPE multiSampleType) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        DeviceAnswers answers;
        if (!AnswersFor(Place(adapter), type, &answers)) return D3DERR_NOTAVAILABLE;
        return answers.BackBuffer(surfaceFormat) && answers.MultiSample(surfaceFormat, multiSampleType)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        // The caps are cleared before the ordinal and type are checked, so those failures leave
        // zeros behind, not the caller's old contents.
        if (!caps) return D3DERR_INVALIDCALL;
        *caps = D3DCAPS8{};
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        DeviceAnswers answers;
        if (!AnswersFor(Place(adapter), type, &answers)) return D3DERR_NOTAVAILABLE;
        answers.Caps(adapter, caps);
        // Written after Caps so that the type and ordinal are those asked for, whatever the device
        // filled in.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        display::Monitor monitor;
        // `*device` is null by now, so a refusal by any of the checks from here on leaves the
        // caller no stale pointer.
        if (!params || !Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        DeviceAnswers answers;
        if (!AnswersFor(Place(adapter), type, &answers)) return D3DERR_NOTAVAILABLE;
        // Validation calls back into this object's own caps, mode and format checks, so creation
        // accepts only what those queries report.
        if (HRESULT hr = ValidateDeviceCreation(*this, adapter, type, behaviorFlags, *params); FAILED(hr)) return hr;
        HRESULT hr = D3D_OK;
        if (RanOutOfMemory([&] {
                if (answers.api == DeviceApi::Vulkan) {
                    hr = vk::CreateDevice(answers.device, this, adapter, focusWindow, behaviorFlags, params,
                                          AdapterWindowServices(), device);
                } else if (answers.api == DeviceApi::OpenGL) {
                    hr = gl::CreateDevice(answers.device, this, adapter, focusWindow, behaviorFlags, params,
                                          AdapterWindowServices(), device);
                } else {
                    // `api` is None here only for D3DDEVTYPE_REF, because AnswersFor has turned
                    // away a HAL without an API.
                    hr = ref::CreateDeviceWithServices(this, adapter, focusWindow, behaviorFlags, params,
                                                       AdapterWindowServices(), device);
                }
            }))
            return E_OUTOFMEMORY;
        return hr;
    }

private:
    ~Direct3D() override = default;

    // The monitor behind `adapter`; false for an ordinal past the last adapter.
    static bool Monitor(UINT adapter, display::Monitor* monitor) {
        AdapterPlace place;
        if (!PlaceOf(adapter, &place)) return false;
        *monitor = display::Current().GetMonitor(place.monitor);
        return true;
    }

    // Where `adapter` is; callers have checked it exists.
    static AdapterPlace Place(UINT adapter) {
        AdapterPlace place;
        PlaceOf(adapter, &place);
        return place;
    }

    // The display layer's format numbers are D3DFORMAT values, so the cast changes only the type;
    // CheckDeviceType compares them with a D3DFORMAT directly.
    static D3DDISPLAYMODE ToDisplayMode(const display::DisplayMode& mode) {
        return D3DDISPLAYMODE{mode.width, mode.height, mode.refreshRate, static_cast<D3DFORMAT>(mode.format)};
    }

    // Starts at the one reference that CreateDirect3D's caller receives, so no AddRef goes with
    // it.
    ULONG refs_ = 1;
};

}  // namespace

IDirect3D8* CreateDirect3D(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new Direct3D();
}

}  // namespace platform::d3d8
