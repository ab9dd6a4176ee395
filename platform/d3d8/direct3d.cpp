// The Direct3D object: one adapter per monitor of the current display, in monitor
// order, each with the reference device and, while the system's OpenGL driver is
// usable, the hardware device on it. SW is reported as not available, and so is HAL
// without a usable driver.
#include <cstdio>

#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_validation.h"
#include "platform/d3d8/factory.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/display/display.h"

namespace platform::d3d8 {
namespace {

constexpr char kDriverName[] = "tessary-ref";

bool IsKnownType(D3DDEVTYPE type) {
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_SW;
}

// What a kind of device answers about itself.
struct DeviceAnswers {
    void (*caps)(UINT adapter, D3DCAPS8* caps);
    bool (*backBuffer)(D3DFORMAT format);
    bool (*multiSample)(D3DFORMAT format, D3DMULTISAMPLE_TYPE type);
};

bool ReferenceMultiSample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    return ref::IsBackBufferFormat(format) && ref::IsMultiSampleType(type);
}

// The answers of the device of `type`, or null when there is no such device here.
const DeviceAnswers* AnswersFor(D3DDEVTYPE type) {
    static constexpr DeviceAnswers reference{ref::GetCaps, ref::IsBackBufferFormat, ReferenceMultiSample};
    static constexpr DeviceAnswers hardware{gl::GetCaps, gl::IsBackBufferFormat, gl::IsMultiSampleType};
    if (type == D3DDEVTYPE_REF) return &reference;
    if (type == D3DDEVTYPE_HAL && gl::Usable()) return &hardware;
    return nullptr;
}

class Direct3D final : public IDirect3D8 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    UINT GetAdapterCount() override { return display::Current().MonitorCount(); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override {
        if (!identifier || (flags & ~D3DENUM_NO_WHQL_LEVEL) != 0) return D3DERR_INVALIDCALL;
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor)) return D3DERR_INVALIDCALL;
        *identifier = D3DADAPTER_IDENTIFIER8{};
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", kDriverName);
        // With a usable driver the adapter is the driver's device, and it says which.
        if (const gl::DriverFacts* driver = gl::Driver()) {
            std::snprintf(identifier->Description, sizeof identifier->Description, "%s", driver->renderer.c_str());
        } else {
            std::snprintf(identifier->Description, sizeof identifier->Description, "Tessary adapter %u: %s", adapter,
                          monitor.name.c_str());
        }
        identifier->DriverVersion.u.HighPart = 0x00000001;  // product 0, version 1
        identifier->DriverVersion.u.LowPart = 0;
        // A stable identity per adapter ordinal, so two adapters never look alike.
        identifier->DeviceIdentifier.Data1 = 0x7e55a000u + adapter;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        display::Monitor monitor;
        return Monitor(adapter, &monitor) ? static_cast<UINT>(monitor.modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
        display::Monitor monitor;
        if (!displayMode || !Monitor(adapter, &monitor) || mode >= monitor.modes.size()) return D3DERR_INVALIDCALL;
        *displayMode = ToDisplayMode(monitor.modes[mode]);
        return D3D_OK;
    }

    // The desktop mode, or the mode of a fullscreen device that holds the adapter.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
        display::Monitor monitor;
        if (!displayMode || !Monitor(adapter, &monitor)) return D3DERR_INVALIDCALL;
        if (!FullscreenDisplayMode(adapter, displayMode)) *displayMode = ToDisplayMode(monitor.desktop);
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        const DeviceAnswers* answers = AnswersFor(type);
        if (!answers) return D3DERR_NOTAVAILABLE;
        if (!answers->backBuffer(displayFormat) || !answers->backBuffer(backBufferFormat) ||
            !BackBufferPairsWith(displayFormat, backBufferFormat))
            return D3DERR_NOTAVAILABLE;
        if (windowed) return displayFormat == monitor.desktop.format ? D3D_OK : D3DERR_NOTAVAILABLE;
        for (const display::DisplayMode& mode : monitor.modes)
            if (mode.format == displayFormat) return D3D_OK;
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        const DeviceAnswers* answers = AnswersFor(type);
        if (!answers || !answers->backBuffer(adapterFormat)) return D3DERR_NOTAVAILABLE;
        // The hardware device stores the reference device's texture formats.
        return CheckReferenceResourceFormat(usage, resourceType, checkFormat);
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL /*windowed*/,
                                       D3DMULTISAMPLE_TYPE multiSampleType) override {
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        const DeviceAnswers* answers = AnswersFor(type);
        if (!answers) return D3DERR_NOTAVAILABLE;
        return answers->backBuffer(surfaceFormat) && answers->multiSample(surfaceFormat, multiSampleType)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (!caps) return D3DERR_INVALIDCALL;
        *caps = D3DCAPS8{};
        display::Monitor monitor;
        if (!Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        const DeviceAnswers* answers = AnswersFor(type);
        if (!answers) return D3DERR_NOTAVAILABLE;
        answers->caps(adapter, caps);
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        display::Monitor monitor;
        if (!params || !Monitor(adapter, &monitor) || !IsKnownType(type)) return D3DERR_INVALIDCALL;
        if (!AnswersFor(type)) return D3DERR_NOTAVAILABLE;
        if (HRESULT hr = ValidateDeviceCreation(*this, adapter, type, behaviorFlags, *params); FAILED(hr)) return hr;
        HRESULT hr = D3D_OK;
        if (RanOutOfMemory([&] {
                hr = type == D3DDEVTYPE_HAL ? gl::CreateDevice(this, adapter, focusWindow, behaviorFlags, params,
                                                               DefaultWindowServices(), device)
                                            : ref::CreateDevice(this, adapter, focusWindow, behaviorFlags, params,
                                                                device);
            }))
            return E_OUTOFMEMORY;
        return hr;
    }

private:
    ~Direct3D() override = default;

    // The monitor behind `adapter`; false for an ordinal past the last monitor.
    static bool Monitor(UINT adapter, display::Monitor* monitor) {
        display::Display& shown = display::Current();
        if (adapter >= shown.MonitorCount()) return false;
        *monitor = shown.GetMonitor(adapter);
        return true;
    }

    static D3DDISPLAYMODE ToDisplayMode(const display::DisplayMode& mode) {
        return D3DDISPLAYMODE{mode.width, mode.height, mode.refreshRate, static_cast<D3DFORMAT>(mode.format)};
    }

    ULONG refs_ = 1;
};

}  // namespace

IDirect3D8* CreateDirect3D(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new Direct3D();
}

}  // namespace platform::d3d8
