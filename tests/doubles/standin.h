// A stand-in Direct3D object whose adapters, modes, device types, caps and check
// results a test sets, for the cases a real machine rarely shows: hardware devices
// with and without transform and lighting, pure devices, devices that cannot render
// windowed, 24-bit desktops, adapters without modes, hundreds of modes.
//
//     StandIn standIn;
//     standIn.Adapter("Card A")
//         .Desktop(1024, 768, D3DFMT_X8R8G8B8)
//         .Mode(640, 480, D3DFMT_R5G6B5, {60, 75})
//         .Mode(640, 480, D3DFMT_X8R8G8B8)
//         .Hal(StandInDevice::Hardware().TransformAndLight().Pure())
//         .Ref();
//     ScopedDirect3DFactory hook(standIn.Factory());
//
// Objects made by Create or Factory share the configuration: a change made after
// they were made (a new desktop mode, a check result) shows in their next call.
// CreateDevice first checks what the real object checks (device_validation.h: caps
// for the vertex processing asked for, windowed rendering, a fullscreen mode of the
// adapter, the format and multisample checks, all by this stand-in's answers), then
// makes a real reference device underneath, whatever device type was asked for, so
// a scene can render on a stand-in "HAL". That device must be able to render the
// back-buffer format and sample count asked for, or it refuses the parameters.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/factory.h"

namespace platform::d3d8 {

// One device type of a stand-in adapter.
struct StandInDevice {
    D3DCAPS8 caps{};  // DeviceType and AdapterOrdinal are filled in when reported
    // Display formats the device renders to. Back buffers pair with them as Direct3D
    // pairs them: X8R8G8B8 with X8R8G8B8 or A8R8G8B8, X1R5G5B5 with X1R5G5B5 or
    // A1R5G5B5, any other format with itself.
    std::vector<D3DFORMAT> formats;
    std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;  // sample counts offered on those formats
    HRESULT createResult = D3D_OK;  // a failure makes CreateDevice fail with it

    // Rasterises in hardware and renders windowed, without hardware transform and
    // lighting; X8R8G8B8, R5G6B5 and X1R5G5B5; no multisampling (type 0 only).
    static StandInDevice Hardware();
    // The reference device's caps, back-buffer formats and sample counts (0, 2, 4, 8, 16).
    static StandInDevice Reference(UINT adapter = 0);

    StandInDevice& TransformAndLight(bool on = true);  // D3DDEVCAPS_HWTRANSFORMANDLIGHT
    StandInDevice& Pure(bool on = true);               // D3DDEVCAPS_PUREDEVICE
    StandInDevice& Windowed(bool on = true);           // D3DCAPS2_CANRENDERWINDOWED
    StandInDevice& Formats(std::vector<D3DFORMAT> displayFormats);
    StandInDevice& MultiSample(std::vector<D3DMULTISAMPLE_TYPE> types);
    StandInDevice& FailCreate(HRESULT result);
    StandInDevice& Caps(const D3DCAPS8& value);
};

// One stand-in adapter.
struct StandInAdapter {
    UINT ordinal = 0;                     // position among the stand-in's adapters
    D3DADAPTER_IDENTIFIER8 identifier{};  // Driver "tessary-standin", Description as given
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;    // reported as they stand, in this order
    std::optional<StandInDevice> hal, ref, sw;  // absent: the type is not available

    StandInAdapter& Description(std::string_view text);  // cut to fit, always terminated
    StandInAdapter& Desktop(UINT width, UINT height, D3DFORMAT format, UINT refreshRate = 60);
    // Appends the mode once for each refresh rate, in the order given.
    StandInAdapter& Mode(UINT width, UINT height, D3DFORMAT format, std::vector<UINT> refreshRates = {60});
    // 640 x 480, 800 x 600 and 1024 x 768 in X8R8G8B8, then the same in R5G6B5, each at `refreshRates`.
    StandInAdapter& StandardModes(std::vector<UINT> refreshRates = {60});
    StandInAdapter& NoModes();
    StandInAdapter& Hal(StandInDevice device = StandInDevice::Hardware());
    StandInAdapter& Ref(std::optional<StandInDevice> device = std::nullopt);  // default: Reference(this adapter)
    StandInAdapter& Sw(StandInDevice device = StandInDevice::Hardware());
    StandInAdapter& Without(D3DDEVTYPE type);

    const std::optional<StandInDevice>& Device(D3DDEVTYPE type) const;  // absent for unknown types
};

// Arguments of CheckDeviceType and CheckDeviceMultiSampleType, for rules and tables.
struct DeviceTypeQuery {
    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    BOOL windowed = FALSE;
    bool operator==(const DeviceTypeQuery&) const = default;
};

struct MultiSampleQuery {
    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DFORMAT surfaceFormat = D3DFMT_UNKNOWN;
    BOOL windowed = FALSE;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
    bool operator==(const MultiSampleQuery&) const = default;
};

using DeviceTypeRule = std::function<HRESULT(const DeviceTypeQuery&)>;
using MultiSampleRule = std::function<HRESULT(const MultiSampleQuery&)>;

class StandIn {
public:
    StandIn();  // no adapters

    // Appends an adapter named `description`: desktop 1024 x 768 X8R8G8B8 at 60 Hz,
    // no modes, no device types. The reference stays valid while the StandIn lives.
    StandInAdapter& Adapter(std::string_view description);
    // The adapter at `ordinal`, which must exist.
    StandInAdapter& At(UINT ordinal);
    UINT AdapterCount() const;

    // CheckDeviceType: a table entry that matches exactly decides first; then the rule
    // when one is set; else the default: the type must be present, the display format
    // one of the device's formats and, fullscreen, a format of the adapter's modes
    // (windowed: the desktop format), and the back buffer must pair with it. A bad
    // adapter is always D3DERR_INVALIDCALL.
    StandIn& CheckDeviceTypeResult(const DeviceTypeQuery& query, HRESULT result);
    StandIn& CheckDeviceTypeRule(DeviceTypeRule rule);
    // CheckDeviceMultiSampleType likewise; the default: the type must be present, the
    // surface format pair with one of its formats, and the sample count be one it offers.
    StandIn& MultiSampleResult(const MultiSampleQuery& query, HRESULT result);
    StandIn& MultiSampleTypeRule(MultiSampleRule rule);

    // A new stand-in Direct3D object over this configuration, with one reference.
    IDirect3D8* Create() const;
    // A factory for ScopedDirect3DFactory that calls Create.
    Direct3DFactory Factory() const;

    struct Config;

private:
    std::shared_ptr<Config> config_;
};

}  // namespace platform::d3d8
