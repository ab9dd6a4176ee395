/*
 * Provides a configurable IDirect3D8 for tests, whose adapters, modes and capabilities are set by
 * chained calls. StandIn owns a configuration that it shares with each StandInDirect3D it creates,
 * so settings changed later still reach existing objects. Device type and multisample checks look
 * first in a table of fixed answers, then ask a rule if one is set, and otherwise work the answer
 * out from the adapter's settings. CreateDevice applies the configured limits and then hands over
 * to the reference device, which is what the caller gets.
 */
#include "tests/doubles/standin.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/device_validation.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/ref/ref_device.h"

namespace platform::d3d8 {

// Held by shared_ptr from the StandIn, its factories and the objects they make, so it lives as
// long as the last of them. The adapters are in a deque because StandIn::Adapter returns
// references that must stay valid when more adapters are appended; a vector could move them.
struct StandIn::Config {
    std::deque<StandInAdapter> adapters;
    std::vector<std::pair<DeviceTypeQuery, HRESULT>> deviceTypeTable;
    DeviceTypeRule deviceTypeRule;
    std::vector<std::pair<MultiSampleQuery, HRESULT>> multiSampleTable;
    MultiSampleRule multiSampleRule;
};

namespace {

bool Contains(const std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// The answer when neither table nor rule decides. The display format must be one the device lists
// and must pair with the back buffer format. A windowed query then needs the desktop's format,
// while a fullscreen one needs some mode in that format. With an X8R8G8B8 desktop and an R5G6B5
// mode, display format R5G6B5 can pass fullscreen but not windowed.
HRESULT DefaultDeviceType(const StandInAdapter& adapter, const DeviceTypeQuery& q) {
    const std::optional<StandInDevice>& device = adapter.Device(q.type);
    if (!device) return D3DERR_NOTAVAILABLE;
    if (!Contains(device->formats, q.displayFormat)) return D3DERR_NOTAVAILABLE;
    if (!BackBufferPairsWith(q.displayFormat, q.backBufferFormat)) return D3DERR_NOTAVAILABLE;
    if (q.windowed) return q.displayFormat == adapter.desktop.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
    for (const D3DDISPLAYMODE& mode : adapter.modes)
        if (mode.Format == q.displayFormat) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

// The answer when neither table nor rule decides; it does not look at q.windowed.
HRESULT DefaultMultiSample(const StandInAdapter& adapter, const MultiSampleQuery& q) {
    const std::optional<StandInDevice>& device = adapter.Device(q.type);
    if (!device) return D3DERR_NOTAVAILABLE;
    // The query names no display format, so the surface format is accepted if it pairs with at
    // least one format the device lists.
    const bool formatOk = std::any_of(device->formats.begin(), device->formats.end(),
                                      [&](D3DFORMAT f) { return BackBufferPairsWith(f, q.surfaceFormat); });
    if (!formatOk) return D3DERR_NOTAVAILABLE;
    const std::vector<D3DMULTISAMPLE_TYPE>& types = device->multiSampleTypes;
    // The list is taken literally: if it is empty, even D3DMULTISAMPLE_NONE is refused.
    return std::find(types.begin(), types.end(), q.samples) != types.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The configured Direct3D object. Every answer is read from the shared
// configuration at the time of the call.
class StandInDirect3D final : public IDirect3D8 {
public:
    explicit StandInDirect3D(std::shared_ptr<StandIn::Config> config) : config_(std::move(config)) {}

    // refs_ starts at 1 for whoever created the object, so the first AddRef returns 2.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone once the object is deleted.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    UINT GetAdapterCount() override { return static_cast<UINT>(config_->adapters.size()); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override {
        const StandInAdapter* a = Adapter(adapter);
        // D3DENUM_NO_WHQL_LEVEL is the one flag accepted; any other bit fails the call and leaves
        // the identifier unwritten.
        if (!a || !identifier || (flags & ~D3DENUM_NO_WHQL_LEVEL) != 0) return D3DERR_INVALIDCALL;
        *identifier = a->identifier;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        const StandInAdapter* a = Adapter(adapter);
        // The return type has no room for an error, so an unknown adapter reports 0 modes.
        return a ? static_cast<UINT>(a->modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
        const StandInAdapter* a = Adapter(adapter);
        // Mode indexes start at 0 and follow the order in which modes were added: with 6 modes, 0
        // to 5 are valid and 6 fails.
        if (!a || !displayMode || mode >= a->modes.size()) return D3DERR_INVALIDCALL;
        *displayMode = a->modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
        const StandInAdapter* a = Adapter(adapter);
        if (!a || !displayMode) return D3DERR_INVALIDCALL;
        // A fullscreen device made here holds the adapter in its mode, as a real one does.
        if (!FullscreenDisplayMode(adapter, displayMode)) *displayMode = a->desktop;
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override {
        const StandInAdapter* a = Adapter(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        // Any nonzero windowed value becomes TRUE, so a caller passing 5 still matches a table
        // entry written with TRUE.
        const DeviceTypeQuery query{adapter, type, displayFormat, backBufferFormat, windowed ? TRUE : FALSE};
        // The first matching entry wins, so a second result added for the same query is never
        // reached. The table is searched before the rule, which lets a test pin one query and
        // leave the rest to the rule.
        for (const auto& [entry, result] : config_->deviceTypeTable)
            if (entry == query) return result;
        if (config_->deviceTypeRule) return config_->deviceTypeRule(query);
        return DefaultDeviceType(*a, query);
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT /*adapterFormat*/, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        const StandInAdapter* a = Adapter(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!a->Device(type)) return D3DERR_NOTAVAILABLE;
        // Resources live on the reference device underneath, so its formats decide.
        return CheckReferenceResourceFormat(usage, resourceType, checkFormat);
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType) override {
        const StandInAdapter* a = Adapter(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        const MultiSampleQuery query{adapter, type, surfaceFormat, windowed ? TRUE : FALSE, multiSampleType};
        // The same order as in CheckDeviceType: first matching entry, then the rule, then the
        // default.
        for (const auto& [entry, result] : config_->multiSampleTable)
            if (entry == query) return result;
        if (config_->multiSampleRule) return config_->multiSampleRule(query);
        return DefaultMultiSample(*a, query);
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (!caps) return D3DERR_INVALIDCALL;
        *caps = D3DCAPS8{};
        const StandInAdapter* a = Adapter(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        const std::optional<StandInDevice>& device = a->Device(type);
        if (!device) return D3DERR_NOTAVAILABLE;
        *caps = device->caps;
        // Overwrites whatever the configured caps hold, so the result names the device type and
        // adapter that were asked for even if the caps were copied from elsewhere.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        // The order of checks decides which error a caller sees. The output pointer is cleared
        // first, so each later failure leaves it null; then come the adapter and parameters, and
        // then whether the device type is present.
        if (!device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        const StandInAdapter* a = Adapter(adapter);
        if (!a || !params) return D3DERR_INVALIDCALL;
        const std::optional<StandInDevice>& standIn = a->Device(type);
        if (!standIn) return D3DERR_NOTAVAILABLE;
        // Comes before validation, so a configured failure is returned even for parameters that
        // validation would reject. A success code here has no effect.
        if (FAILED(standIn->createResult)) return standIn->createResult;
        if (HRESULT hr = ValidateDeviceCreation(*this, adapter, type, behaviorFlags, *params); FAILED(hr)) return hr;
        // The reference device underneath always processes vertices in software; the
        // flags asked for were checked against the stand-in's caps above.
        const DWORD vertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        // Only the four vertex processing bits are replaced; the others pass through. Hardware
        // processing with D3DCREATE_PUREDEVICE and D3DCREATE_MULTITHREADED becomes software
        // processing with D3DCREATE_MULTITHREADED.
        const DWORD flags = (behaviorFlags & ~vertexProcessing) | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        // The requested device type is not passed on, as every type ends up on the reference
        // device. This object goes along as the first argument.
        return ref::CreateDevice(this, adapter, focusWindow, flags, params, device);
    }

private:
    ~StandInDirect3D() override = default;

    // Returns null for an ordinal past the end, which the callers turn into D3DERR_INVALIDCALL or
    // a mode count of 0.
    const StandInAdapter* Adapter(UINT ordinal) const {
        return ordinal < config_->adapters.size() ? &config_->adapters[ordinal] : nullptr;
    }

    std::shared_ptr<StandIn::Config> config_;
    ULONG refs_ = 1;
};

}  // namespace

// ---- StandInDevice

StandInDevice StandInDevice::Hardware() {
    // A basic HAL device. DevCaps leaves out hardware transform and lighting and the pure device
    // bit, so a test that needs them adds them with TransformAndLight and Pure. Only
    // D3DMULTISAMPLE_NONE is listed, so other sample types are refused unless MultiSample, a table
    // entry or a rule says otherwise.
    StandInDevice device;
    D3DCAPS8& caps = device.caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                   D3DDEVCAPS_TLVERTEXSYSTEMMEMORY;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER;
    caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 4;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    device.formats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    device.multiSampleTypes = {D3DMULTISAMPLE_NONE};
    return device;
}

StandInDevice StandInDevice::Reference(UINT adapter) {
    StandInDevice device;
    ref::GetCaps(adapter, &device.caps);
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5})
        if (ref::IsBackBufferFormat(format)) device.formats.push_back(format);
    // Runs from D3DMULTISAMPLE_NONE, which is 0, to D3DMULTISAMPLE_16_SAMPLES. The value 1 has no
    // name in the enumeration, and IsMultiSampleType decides on it as on the others.
    for (int samples = 0; samples <= 16; ++samples) {
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        if (ref::IsMultiSampleType(type)) device.multiSampleTypes.push_back(type);
    }
    return device;
}

// Sets or clears a single bit and leaves the other caps alone, as Pure and Windowed do. Returning
// the device lets such calls be chained.
StandInDevice& StandInDevice::TransformAndLight(bool on) {
    caps.DevCaps = on ? caps.DevCaps | D3DDEVCAPS_HWTRANSFORMANDLIGHT : caps.DevCaps & ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    return *this;
}

StandInDevice& StandInDevice::Pure(bool on) {
    caps.DevCaps = on ? caps.DevCaps | D3DDEVCAPS_PUREDEVICE : caps.DevCaps & ~D3DDEVCAPS_PUREDEVICE;
    return *this;
}

StandInDevice& StandInDevice::Windowed(bool on) {
    caps.Caps2 = on ? caps.Caps2 | D3DCAPS2_CANRENDERWINDOWED : caps.Caps2 & ~D3DCAPS2_CANRENDERWINDOWED;
    return *this;
}

// Replaces the list rather than adding to it. These are display formats; back buffer formats are
// judged by how they pair with them. With an empty list the default checks refuse everything.
StandInDevice& StandInDevice::Formats(std::vector<D3DFORMAT> displayFormats) {
    formats = std::move(displayFormats);
    return *this;
}

StandInDevice& StandInDevice::MultiSample(std::vector<D3DMULTISAMPLE_TYPE> types) {
    multiSampleTypes = std::move(types);
    return *this;
}

// Makes CreateDevice return this result for the device while the queries go on answering as
// before. Passing D3D_OK lifts the failure again.
StandInDevice& StandInDevice::FailCreate(HRESULT result) {
    createResult = result;
    return *this;
}

// Replaces the whole structure, so it has to come before TransformAndLight, Pure and Windowed in a
// chain; called after them, it discards the bits they set.
StandInDevice& StandInDevice::Caps(const D3DCAPS8& value) {
    caps = value;
    return *this;
}

// ---- StandInAdapter

StandInAdapter& StandInAdapter::Description(std::string_view text) {
    // The precision is needed because a string_view need not end in a null character. Text too
    // long for the array is cut so that the terminator still fits.
    std::snprintf(identifier.Description, sizeof identifier.Description, "%.*s", static_cast<int>(text.size()),
                  text.data());
    return *this;
}

StandInAdapter& StandInAdapter::Desktop(UINT width, UINT height, D3DFORMAT format, UINT refreshRate) {
    // D3DDISPLAYMODE holds the refresh rate before the format, the reverse of this method's
    // parameters.
    desktop = D3DDISPLAYMODE{width, height, refreshRate, format};
    return *this;
}

StandInAdapter& StandInAdapter::Mode(UINT width, UINT height, D3DFORMAT format, std::vector<UINT> refreshRates) {
    // Appends one mode per rate, so rates 60 and 75 give two modes with neighbouring indexes, and
    // an empty list adds none.
    for (UINT rate : refreshRates) modes.push_back(D3DDISPLAYMODE{width, height, rate, format});
    return *this;
}

// Adds three sizes in two formats for each rate: rates 60 and 75 give 3 x 2 x 2 = 12 modes, all
// X8R8G8B8 ones first. They go after the modes already present, so call NoModes first to start
// from an empty list.
StandInAdapter& StandInAdapter::StandardModes(std::vector<UINT> refreshRates) {
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        Mode(640, 480, format, refreshRates);
        Mode(800, 600, format, refreshRates);
        Mode(1024, 768, format, refreshRates);
    }
    return *this;
}

StandInAdapter& StandInAdapter::NoModes() {
    modes.clear();
    return *this;
}

StandInAdapter& StandInAdapter::Hal(StandInDevice device) {
    // The slot decides the type, so a device built by Reference can be placed here and will still
    // report itself as HAL.
    device.caps.DeviceType = D3DDEVTYPE_HAL;
    hal = std::move(device);
    return *this;
}

StandInAdapter& StandInAdapter::Ref(std::optional<StandInDevice> device) {
    // Without a device, the reference device's own description is used for this adapter. That
    // relies on ordinal, which StandIn::Adapter sets before it returns the adapter.
    ref = device ? std::move(*device) : StandInDevice::Reference(ordinal);
    ref->caps.DeviceType = D3DDEVTYPE_REF;
    return *this;
}

StandInAdapter& StandInAdapter::Sw(StandInDevice device) {
    device.caps.DeviceType = D3DDEVTYPE_SW;
    sw = std::move(device);
    return *this;
}

// Removes the device, after which queries for that type give D3DERR_NOTAVAILABLE unless a table
// entry or rule answers first. A type other than these three changes nothing.
StandInAdapter& StandInAdapter::Without(D3DDEVTYPE type) {
    if (type == D3DDEVTYPE_HAL) hal.reset();
    if (type == D3DDEVTYPE_REF) ref.reset();
    if (type == D3DDEVTYPE_SW) sw.reset();
    return *this;
}

const std::optional<StandInDevice>& StandInAdapter::Device(D3DDEVTYPE type) const {
    // The method returns a reference, so the empty answer for an unknown type needs an object that
    // outlives the call.
    static const std::optional<StandInDevice> none;
    switch (type) {
        case D3DDEVTYPE_HAL:
            return hal;
        case D3DDEVTYPE_REF:
            return ref;
        case D3DDEVTYPE_SW:
            return sw;
        default:
            return none;
    }
}

// ---- StandIn

StandIn::StandIn() : config_(std::make_shared<Config>()) {}

// Appends an adapter and returns it for further setup. Its ordinal is its position, so the first
// is 0; the reference stays valid when more adapters are added.
StandInAdapter& StandIn::Adapter(std::string_view description) {
    StandInAdapter& adapter = config_->adapters.emplace_back();
    adapter.ordinal = static_cast<UINT>(config_->adapters.size() - 1);
    std::snprintf(adapter.identifier.Driver, sizeof adapter.identifier.Driver, "tessary-standin");
    // Adding the ordinal gives each adapter a different identifier, so that callers can tell two
    // adapters with the same description apart.
    adapter.identifier.DeviceIdentifier.Data1 = 0x57a0d000u + adapter.ordinal;
    return adapter.Description(description);
}

// Throws std::out_of_range for an unknown ordinal, where the Direct3D object would return an error
// code.
StandInAdapter& StandIn::At(UINT ordinal) { return config_->adapters.at(ordinal); }

UINT StandIn::AdapterCount() const { return static_cast<UINT>(config_->adapters.size()); }

// Fixes the answer for one exact query. The adapter must still exist, because CheckDeviceType
// rejects an unknown ordinal before it looks in the table.
StandIn& StandIn::CheckDeviceTypeResult(const DeviceTypeQuery& query, HRESULT result) {
    config_->deviceTypeTable.emplace_back(query, result);
    return *this;
}

// Replaces any earlier rule; an empty one brings back the default answer. The rule sees only
// queries that the table does not answer.
StandIn& StandIn::CheckDeviceTypeRule(DeviceTypeRule rule) {
    config_->deviceTypeRule = std::move(rule);
    return *this;
}

StandIn& StandIn::MultiSampleResult(const MultiSampleQuery& query, HRESULT result) {
    config_->multiSampleTable.emplace_back(query, result);
    return *this;
}

StandIn& StandIn::MultiSampleTypeRule(MultiSampleRule rule) {
    config_->multiSampleRule = std::move(rule);
    return *this;
}

// Each call makes a separate object with its own count of 1, which the caller must release. All of
// them read the same configuration.
IDirect3D8* StandIn::Create() const { return new StandInDirect3D(config_); }

Direct3DFactory StandIn::Factory() const {
    // Captures the shared pointer and not this, so the factory still works after the StandIn is
    // gone. It shares the settings rather than copying them, so later changes show in what it
    // makes.
    return [config = config_]() -> IDirect3D8* { return new StandInDirect3D(config); };
}

}  // namespace platform::d3d8
