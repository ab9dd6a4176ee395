// Whole frames of the probe on the reference device, headless, in the 512 x 384
// window: DrawFrame (clear, tiles or three squares, overlay, status lines and
// legend) and Present (resolve and show). The device, mode, grid and multisample
// type are chosen as a user chooses them: menu commands and the "Select Device"
// dialog. Reports frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue/device_dialog.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"

namespace {

using platform::display::HeadlessDisplay;

struct FrameCase {
    const char* modeName;
    WORD modeCommand;
    WORD gridCommand;
    int grid;
    int samples;
};

// A fresh window layer on a fresh headless display, released again at the end. The
// OpenGL driver is switched off, so the probe runs on the reference device.
class HeadlessProbe {
public:
    HeadlessProbe() {
        platform::win::ResetWindowLayer();
        auto owned = std::make_unique<HeadlessDisplay>();
        display_ = owned.get();
        platform::display::SetCurrent(std::move(owned));
        // The reference-device notice of start-up is acknowledged quietly.
        display_->SetMessageBoxResponder([](const platform::display::MessageBoxRecord&) { return IDOK; });
        app_ = std::make_unique<ProbeApp>();
    }

    ~HeadlessProbe() {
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

    HeadlessProbe(const HeadlessProbe&) = delete;
    HeadlessProbe& operator=(const HeadlessProbe&) = delete;

    // Start-up, the multisample type from the dialog, then the mode and grid from
    // the menu. An empty string when all went well, else what failed.
    std::string Start(const FrameCase& c) {
        if (FAILED(app_->Create(GetModuleHandleA(nullptr))) || app_->device == nullptr) return "start-up failed";
        if (c.samples != 0 && !ChooseSamples(c.samples)) return "multisample type not offered";
        Command(c.modeCommand);
        Command(c.gridCommand);
        // One frame through the shell, so that the status lines show the mode statistics.
        if (FAILED(app_->StepFrame())) return "first frame failed";
        return {};
    }

    ProbeApp& app() { return *app_; }

private:
    void Command(WORD id) { app_->HandleMessage(app_->mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    bool ChooseSamples(int samples) {
        const std::string wanted = std::to_string(samples) + " samples";
        bool offered = false;
        display_->SetDialogResponder([&](HeadlessDisplay& d, HWND dialog) {
            for (const auto& control : platform::win::DialogControls(dialog)) {
                if (control.id != IdcMultiSampleList) continue;
                for (size_t i = 0; i < control.items.size(); ++i) {
                    if (control.items[i] != wanted) continue;
                    offered = true;
                    d.PickComboItem(dialog, IdcMultiSampleList, static_cast<int>(i));
                }
            }
            d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
        });
        Command(CmdChangeDevice);
        display_->SetDialogResponder(nullptr);
        return offered && app_->device != nullptr &&
               app_->presentParams.MultiSampleType == static_cast<D3DMULTISAMPLE_TYPE>(samples);
    }

    platform::d3d8::gl::ScopedDriverOff driverOff_;
    HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<ProbeApp> app_;
};

void ProbeFrame(benchmark::State& state, FrameCase c) {
    HeadlessProbe probe;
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

// ThreeSquare draws three tiles whatever the grid: every grid without
// multisampling, and the sample counts at the default grid. The tiled mode draws
// 99 or more tiles per pass: every grid with every sample count.
const FrameCase Cases[] = {
    {"ThreeSquare", CmdModeThreeSquare, CmdGrid32, 32, 0}, {"ThreeSquare", CmdModeThreeSquare, CmdGrid64, 64, 0},
    {"ThreeSquare", CmdModeThreeSquare, CmdGrid96, 96, 0}, {"ThreeSquare", CmdModeThreeSquare, CmdGrid64, 64, 4},
    {"ThreeSquare", CmdModeThreeSquare, CmdGrid64, 64, 16},
    {"Both", CmdModeBoth, CmdGrid32, 32, 0},  {"Both", CmdModeBoth, CmdGrid32, 32, 4},
    {"Both", CmdModeBoth, CmdGrid32, 32, 16}, {"Both", CmdModeBoth, CmdGrid64, 64, 0},
    {"Both", CmdModeBoth, CmdGrid64, 64, 4},  {"Both", CmdModeBoth, CmdGrid64, 64, 16},
    {"Both", CmdModeBoth, CmdGrid96, 96, 0},  {"Both", CmdModeBoth, CmdGrid96, 96, 4},
    {"Both", CmdModeBoth, CmdGrid96, 96, 16},
};

const bool Registered = [] {
    for (const FrameCase& c : Cases) {
        const std::string name = std::string("BM_ProbeFrame/") + c.modeName + "/" + std::to_string(c.grid) + "/" +
                                 std::to_string(c.samples);
        benchmark::RegisterBenchmark(name.c_str(), ProbeFrame, c)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return true;
}();

}  // namespace
