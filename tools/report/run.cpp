/*
 * Carries out one whole measuring run: checks that the wanted adapter, device type and sample
 * counts are offered, opens a hidden window, then creates devices on it one after another and
 * fills the report. RunReport first uses a device without multisampling, since the sub-pixel
 * precision found there sets the step for the position searches at every sample count. Each
 * further count gets its own device and goes through MeasurePattern. A failed measurement becomes
 * a note and the run goes on; a failed check or device creation ends it with an error text and an
 * exit code.
 */
#include "run.h"

#include <algorithm>
#include <memory>

#include "measure.h"
#include "platform/d3d8/device_rules.h"
#include "platform/d3d8/hardware_device.h"
#include "platform/d3d8/sample_positions.h"
#include "platform/win/win.h"
#include "rig.h"

namespace report {
namespace {

// The back buffer, the device type check and the multisample checks must all name this one format,
// or the checks would answer for another configuration than the one created.
constexpr D3DFORMAT kFormat = D3DFMT_X8R8G8B8;

std::string CountName(uint32_t samples) {
    return samples == 1 ? "1 (none)" : std::to_string(samples);
}

std::string TypeName(D3DDEVTYPE type) { return type == D3DDEVTYPE_HAL ? "HAL" : type == D3DDEVTYPE_REF ? "REF" : "SW"; }

// Releases what it holds when the run ends, whichever way.
struct Held {
    IDirect3D8* direct3d = nullptr;
    HWND window = nullptr;
    ~Held() {
        if (window) DestroyWindow(window);
        if (direct3d) direct3d->Release();
    }
};

HWND MakeWindow() {
    constexpr char kClass[] = "tessary-report";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kClass;
    RegisterClassA(&windowClass);  // fails harmlessly when the class is there already
    // A hidden window whose client area is the back buffer: presented frames are read
    // back from the display.
    RECT r{0, 0, LONG(kTargetSize), LONG(kTargetSize)};
    AdjustWindowRect(&r, WS_POPUP, FALSE);
    return CreateWindowExA(0, kClass, "tessary-report", WS_POPUP, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, nullptr, nullptr);
}

struct DeviceDeleter {
    void operator()(IDirect3DDevice8* device) const { device->Release(); }
};
using DevicePtr = std::unique_ptr<IDirect3DDevice8, DeviceDeleter>;

HRESULT Create(IDirect3D8* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, uint32_t samples, DevicePtr* out) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kTargetSize;
    params.BackBufferHeight = kTargetSize;
    params.BackBufferFormat = kFormat;
    params.BackBufferCount = 1;
    // The multisample types from 2 to 16 have the count as their value; one sample has to be
    // mapped to D3DMULTISAMPLE_NONE, which is 0.
    params.MultiSampleType = samples == 1 ? D3DMULTISAMPLE_NONE : D3DMULTISAMPLE_TYPE(samples);
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    const HRESULT hr =
        direct3d->CreateDevice(adapter, type, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    if (SUCCEEDED(hr) && device) out->reset(device);
    // Success without a device is reported as a failure, so a caller that passes the FAILED test
    // can use *out without checking it.
    return SUCCEEDED(hr) && !device ? D3DERR_INVALIDCALL : hr;
}

// Every sample of the pattern, measured and as the device reports it.
PatternResult MeasurePattern(Rig& rig, uint32_t samples, double step, std::vector<FillRule>* ties) {
    // ties gains one entry for each sample that could be measured, so it can end up shorter than
    // the pattern, or empty.
    PatternResult pattern;
    pattern.samples = samples;
    std::vector<platform::d3d8::SamplePosition> reported;
    const HRESULT asked = platform::d3d8::GetSamplePositions(rig.Device(), &reported);
    for (uint32_t i = 0; i < samples; ++i) {
        SampleResult sample;
        sample.index = i;
        std::string note;
        if (const auto measured = MeasureSample(rig, samples, i, step, &note)) {
            sample.measured = measured->position;
            ties->push_back(measured->ties);
        } else {
            sample.note = note;
        }
        // One note per sample: a reason from the measurement is kept in preference to one about
        // the missing reported position.
        if (SUCCEEDED(asked) && i < reported.size()) {
            sample.reported = Point{reported[i].x, reported[i].y};
        } else if (sample.note.empty()) {
            sample.note = FAILED(asked) ? "the device does not report its sample positions"
                                        : "the device reports fewer positions than it has samples";
        }
        pattern.positions.push_back(sample);
    }
    const auto standard = platform::d3d8::StandardSamplePositions(samples);
    // The size test comes first because it also keeps the loop from indexing past the standard
    // list. The comparison is exact, in index order, and one unmeasured sample is enough to make
    // the pattern custom.
    pattern.standard = standard.size() == samples;
    for (uint32_t i = 0; pattern.standard && i < samples; ++i) {
        const auto& m = pattern.positions[i].measured;
        pattern.standard = m && *m == Point{standard[i].x, standard[i].y};
    }
    return pattern;
}

}  // namespace

int RunReport(const Options& options, DeviceReport* report, std::string* error) {
    // Declared before any device so that it is destroyed last: each device is released before the
    // window it presents to and before the Direct3D object.
    Held held;
    held.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3D8* d3d = held.direct3d;
    if (!d3d) {
        *error = "Direct3D is not available";
        return kExitFailed;
    }
    const UINT adapters = d3d->GetAdapterCount();
    if (options.adapter >= adapters) {
        std::string offered;
        for (UINT a = 0; a < adapters; ++a) {
            D3DADAPTER_IDENTIFIER8 id{};
            d3d->GetAdapterIdentifier(a, 0, &id);
            offered += (a ? ", " : "") + std::to_string(a) + " (" + id.Description + ")";
        }
        *error = "adapter " + std::to_string(options.adapter) + " is not offered; the adapters are " +
                 (adapters ? offered : "none");
        return kExitUsage;
    }
    const UINT adapter = options.adapter;
    D3DCAPS8 caps{};
    D3DDEVTYPE type = options.device.value_or(D3DDEVTYPE_HAL);
    // Why the hardware device is missing, said wherever it is.
    std::string noHardware;
    if (FAILED(d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps))) {
        noHardware = platform::d3d8::HardwareDeviceUnavailableReason();
        if (noHardware.empty()) noHardware = "the Direct3D object offers none here";
    }
    // Only a default falls back to the reference device; --device hal on an adapter without one
    // goes on to fail below with the reason.
    if (!options.device && !noHardware.empty()) type = D3DDEVTYPE_REF;
    const std::string where = TypeName(type) + " device on adapter " + std::to_string(adapter);
    if (FAILED(d3d->GetDeviceCaps(adapter, type, &caps))) {
        *error = "adapter " + std::to_string(adapter) + " has no " + TypeName(type) + " device";
        if (type == D3DDEVTYPE_HAL) *error += ": " + noHardware;
        // A device named on the command line that is not offered is a usage error.
        return options.device ? kExitUsage : kExitFailed;
    }
    D3DDISPLAYMODE desktop{};
    if (FAILED(d3d->GetAdapterDisplayMode(adapter, &desktop)) ||
        FAILED(d3d->CheckDeviceType(adapter, type, desktop.Format, kFormat, TRUE))) {
        *error = "the " + where + " cannot render X8R8G8B8 in a window on this desktop";
        return kExitFailed;
    }

    // One sample is taken as offered without asking, so this list is never empty.
    std::vector<uint32_t> offered = {1};
    for (uint32_t n = 2; n <= 16; ++n) {
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, type, kFormat, TRUE, D3DMULTISAMPLE_TYPE(n)))) {
            offered.push_back(n);
        }
    }
    // Ascending and never empty either way: ParseOptions sorts what was asked for, and offered is
    // built in order. counts.front() below relies on both.
    std::vector<uint32_t> counts = options.samples.empty() ? offered : options.samples;
    for (uint32_t n : counts) {
        if (std::find(offered.begin(), offered.end(), n) == offered.end()) {
            std::string list;
            for (uint32_t o : offered) list += (list.empty() ? "" : ", ") + CountName(o);
            *error = "the " + where + " does not offer " + std::to_string(n) + " samples; it offers " + list;
            return kExitUsage;
        }
    }

    held.window = MakeWindow();
    if (!held.window) {
        *error = "cannot make a window for the device";
        return kExitFailed;
    }
    // The report is overwritten just after this, once all requests have been checked, so a later
    // failure can leave it partly filled.
    D3DADAPTER_IDENTIFIER8 identifier{};
    d3d->GetAdapterIdentifier(adapter, 0, &identifier);
    *report = DeviceReport{};
    report->device = TypeName(type);
    report->adapter = adapter;
    report->description = identifier.Description;
    if (type == D3DDEVTYPE_HAL) report->display = platform::d3d8::OpenGlDisplayOf(adapter);
    if (!options.device && type != D3DDEVTYPE_HAL)
        report->notes.push_back("the hardware device (HAL) is not offered: " + noHardware);

    auto createFailure = [&](uint32_t samples, HRESULT hr) {
        *error = "cannot create the " + where + (samples == 1 ? "" : " with " + std::to_string(samples) + " samples") +
                 ": CreateDevice failed with " + ResultName(hr);
        return kExitFailed;
    };
    // Without multisampling first: the conventions of the device, and the grid that
    // makes the position searches exact.
    std::vector<FillRule> centreTies;
    {
        // The block ends this device's life before the loop below creates another on the same
        // window. The rig, declared after the device, goes first.
        DevicePtr device;
        const HRESULT hr = Create(d3d, adapter, type, held.window, 1, &device);
        if (FAILED(hr)) return createFailure(1, hr);
        Rig rig(device.get(), held.window);
        if (!rig.Prepare()) {
            *error = "cannot set up the " + where + ": " + rig.Error();
            return kExitFailed;
        }
        // Shared by the measurements that follow; it is read straight after a failure, before the
        // next call can replace it.
        std::string note;
        report->subpixelBits = MeasureSubpixelBits(rig, &note);
        if (report->subpixelBits) {
            report->rounding = MeasureRounding(rig, *report->subpixelBits, &note);
            if (!report->rounding) report->notes.push_back("rounding: " + note);
        } else {
            report->notes.push_back("sub-pixel precision: " + note);
            report->notes.push_back("rounding: not measured without the sub-pixel precision");
        }
        platform::d3d8::GetDeviceRules(device.get(), &report->reported);
        // Measured even when one sample was not asked for, since the fill rule is taken from it;
        // with --samples 4 the pattern itself is then left out of the report.
        const PatternResult centre = MeasurePattern(rig, 1, PositionStep(report->subpixelBits), &centreTies);
        if (!centreTies.empty()) {
            report->fillRule = centreTies.front();
        } else {
            report->notes.push_back("fill rule: " + centre.positions.front().note);
        }
        if (counts.front() == 1) report->patterns.push_back(centre);
        report->textureSample = MeasureTextureSample(rig, &note);
        if (!report->textureSample) report->notes.push_back("texture sample: " + note);
        report->filterWeightBits = MeasureFilterWeightBits(rig, &note);
        if (!report->filterWeightBits) report->notes.push_back("filter weights: " + note);
        report->filterLevels = MeasureFilterLevels(rig, &note);
        if (!report->filterLevels) report->notes.push_back("filter levels: " + note);
    }
    const double step = PositionStep(report->subpixelBits);
    for (uint32_t samples : counts) {
        if (samples == 1) continue;
        // Lives for one pass of the loop, so its predecessor is gone before CreateDevice is called
        // again.
        DevicePtr device;
        const HRESULT hr = Create(d3d, adapter, type, held.window, samples, &device);
        if (FAILED(hr)) return createFailure(samples, hr);
        Rig rig(device.get(), held.window);
        if (!rig.Prepare()) {
            *error = "cannot set up the " + where + ": " + rig.Error();
            return kExitFailed;
        }
        // MeasurePattern needs somewhere to put these, but the fill rule already came from the
        // single-sample pattern.
        std::vector<FillRule> ties;
        report->patterns.push_back(MeasurePattern(rig, samples, step, &ties));
    }
    return kExitOk;
}

}  // namespace report
