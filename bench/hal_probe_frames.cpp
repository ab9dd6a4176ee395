// Whole frames of the probe on the hardware device (the system's OpenGL driver),
// beside the reference device's BM_ProbeFrame in the same run: DrawFrame and Present
// (which reads the resolved picture back from the driver), headless. The device,
// multisample type and fullscreen mode are chosen in the "Select Device" dialog as a
// user chooses them, mode and grid from the menu.
//
// BM_HalProbeFrame/<api>/<mode>/<grid>/<samples>: the 512 x 384 window, on the first
// adapter of the API ("gl" for OpenGL, "vk" for Vulkan; the other API is switched off).
// BM_HalProbeFullscreen/<api>/<grid>/<samples> and its reference peer
// BM_RefProbeFullscreen/<grid>/<samples>: tiled, fullscreen 1920 x 1080.
// Without a usable driver of the API its benchmarks are skipped with the reason.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "device_choice.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/d3d8/vk/switches.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"

namespace {

using platform::display::HeadlessDisplay;

struct HalCase {
    const char* modeName;
    WORD modeCommand;
    WORD gridCommand;
    int grid;
    int samples;
    bool fullscreen;
    const char* device;  // "HAL" or "REF"
    const char* api = "";  // the HAL's: "gl" or "vk"
};

class DialogProbe {
public:
    // A probe with the drivers of `api` alone ("gl", "vk"; "" for none).
    explicit DialogProbe(const std::string& api) {
        if (api != "gl") glOff_.emplace();
        if (api != "vk") vkOff_.emplace();
        platform::win::ResetWindowLayer();
        auto owned = std::make_unique<HeadlessDisplay>();
        display_ = owned.get();
        platform::display::SetCurrent(std::move(owned));
        display_->SetMessageBoxResponder([](const platform::display::MessageBoxRecord&) { return IDOK; });
        // A fullscreen frame is timed as drawn and shown, not as paced by the refresh.
        display_->SetRefreshHook([](uint32_t, uint32_t) {});
        app_ = std::make_unique<ProbeApp>();
    }
    ~DialogProbe() {
        if (app_->mainWindow != nullptr && IsWindow(app_->mainWindow)) SendMessageA(app_->mainWindow, WM_CLOSE, 0, 0);
        if (app_->device != nullptr || app_->font != nullptr) app_->ShutdownDevice();
        if (app_->direct3d != nullptr) {
            app_->direct3d->Release();
            app_->direct3d = nullptr;
        }
        app_.reset();
        platform::win::ResetWindowLayer();
        platform::display::SetCurrent(nullptr);
    }
    DialogProbe(const DialogProbe&) = delete;
    DialogProbe& operator=(const DialogProbe&) = delete;

    std::string Start(const HalCase& c) {
        if (FAILED(app_->Create(GetModuleHandleA(nullptr))) || app_->device == nullptr) return "start-up failed";
        capture::Options options;
        options.device = c.device;
        options.samples = c.samples;
        if (c.fullscreen) options.fullscreen = capture::ModeChoice{1920, 1080, 32};
        std::string error;
        bool chosen = false;
        display_->SetDialogResponder([&](HeadlessDisplay& d, HWND dialog) {
            chosen = capture::ChooseInDialog(d, dialog, options, &error);
        });
        app_->HandleMessage(app_->mainWindow, WM_COMMAND, MAKEWPARAM(CmdChangeDevice, 0), 0);
        display_->SetDialogResponder(nullptr);
        // Choosing what already runs changes nothing, which is as good.
        if (!chosen && !error.empty()) return error;
        if (app_->device == nullptr) return "the chosen device was not created";
        const AdapterRecord& adapter = app_->adapters[app_->currentAdapter];
        const D3DDEVTYPE type = adapter.devices[adapter.currentDevice].deviceType;
        if (type != (std::string(c.device) == "HAL" ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF)) return "another device runs";
        app_->HandleMessage(app_->mainWindow, WM_COMMAND, MAKEWPARAM(c.modeCommand, 0), 0);
        app_->HandleMessage(app_->mainWindow, WM_COMMAND, MAKEWPARAM(c.gridCommand, 0), 0);
        if (FAILED(app_->StepFrame())) return "first frame failed";
        return {};
    }

    ProbeApp& app() { return *app_; }

private:
    std::optional<platform::d3d8::gl::ScopedDriverOff> glOff_;
    std::optional<platform::d3d8::vk::ScopedVulkanOff> vkOff_;
    HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<ProbeApp> app_;
};

void HalProbeFrame(benchmark::State& state, HalCase c) {
    const bool hardware = std::string(c.device) == "HAL";
    const std::string api = hardware ? c.api : "";
    if (api == "gl" && platform::d3d8::gl::DriverCount() == 0) {
        const std::string why = "no usable OpenGL driver: " + platform::d3d8::gl::DriverUnavailableReason();
        state.SkipWithError(why.c_str());
        return;
    }
    if (api == "vk" && platform::d3d8::vk::DeviceCount() == 0) {
        const std::string why = "no usable Vulkan device: " + platform::d3d8::vk::UnavailableReason();
        state.SkipWithError(why.c_str());
        return;
    }
    DialogProbe probe(api);
    const std::string failure = probe.Start(c);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    ProbeApp& app = probe.app();
    for (auto _ : state) {
        app.DrawFrame();
        app.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The window cases mirror BM_ProbeFrame's at the sample counts the driver offers
// here (none and 4; other counts skip where the driver lacks them).
const HalCase Cases[] = {
    {"ThreeSquare", CmdModeThreeSquare, CmdGrid64, 64, 0, false, "HAL"},
    {"ThreeSquare", CmdModeThreeSquare, CmdGrid64, 64, 4, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid32, 32, 0, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid32, 32, 4, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid64, 64, 0, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid64, 64, 4, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid96, 96, 0, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid96, 96, 4, false, "HAL"},
    {"Both", CmdModeBoth, CmdGrid32, 32, 0, true, "HAL"},
    {"Both", CmdModeBoth, CmdGrid64, 64, 0, true, "HAL"},
    {"Both", CmdModeBoth, CmdGrid32, 32, 0, true, "REF"},
    {"Both", CmdModeBoth, CmdGrid64, 64, 0, true, "REF"},
};

const bool Registered = [] {
    for (const char* api : {"gl", "vk"}) {
        for (HalCase c : Cases) {
            const bool hardware = std::string(c.device) == "HAL";
            // The reference peers run once, with the first API's cases.
            if (!hardware && std::string(api) != "gl") continue;
            c.api = api;
            std::string name;
            if (c.fullscreen) {
                name = hardware ? std::string("BM_HalProbeFullscreen/") + api + "/" : "BM_RefProbeFullscreen/";
                name += std::to_string(c.grid) + "/" + std::to_string(c.samples);
            } else {
                name = std::string("BM_HalProbeFrame/") + api + "/" + c.modeName + "/" + std::to_string(c.grid) + "/" +
                       std::to_string(c.samples);
            }
            benchmark::RegisterBenchmark(name.c_str(), HalProbeFrame, c)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    return true;
}();

}  // namespace
