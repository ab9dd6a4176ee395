// Whole frames of the probe on the reference device, headless: DrawFrame (clear,
// tiles or three squares, overlay, status lines and legend) and Present (resolve
// and show), in the 512 x 384 window (BM_ProbeFrame) or fullscreen at 1920 x 1080
// in the tiled mode (BM_ProbeFullscreen). The device, mode, grid, multisample type
// and screen mode are chosen as a user chooses them: menu commands and the "Select
// Device" dialog. Reports frames per second, and where a frame's time went
// (DrawTimes, draw_times.h), in milliseconds a frame: app_ms on the application
// thread outside the device's passes, front_ms in the front end, tiles_ms in the
// tiles' rasterization and pixels, resolve_ms in the resolve; the ..._cpu_ms
// counters are the threads' time in each, summed over them; process_cpu_ms is the
// processor time of every thread of the process a frame, idle threads' spinning
// included.
//
// The frames run on the fast path with the thread count of --threads (all the
// machine's processors by default); the BM_Scalar... twins draw the same frames on
// the exact scalar path, so that a ratio between the two comes from one run.
//
// A frame drawn again as it was reuses the reference device's work of the frame
// before (its front end); the ...Moving variants move the geometry by one offset
// step before every frame, as a user holding an arrow key does, so that every frame
// is new to the device.
//
// BM_ProbeShortcutOff/<shortcut>/<frame> and BM_ProbeMovingShortcutOff/... draw
// three of the frames (the tiled window at grid 64 and 4 samples, the three squares
// at grid 64, the fullscreen frame at grid 32 and 16 samples) with one of the fast
// path's shortcuts off (platform/d3d8/ref/shortcuts.h), or all of them ("all"), for
// the ratio to the same frame with every shortcut on in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/device_dialog.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/ref/inspect.h"
#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "platform/d3d8/vk/switches.h"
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
    bool fullscreen = false;  // 1920 x 1080 x 32 instead of the window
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
        // A fullscreen frame is timed as drawn and shown, not as paced by the refresh.
        display_->SetRefreshHook([](uint32_t, uint32_t) {});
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
        if ((c.samples != 0 || c.fullscreen) && !ChooseDevice(c.samples, c.fullscreen))
            return "multisample type or screen mode not offered";
        Command(c.modeCommand);
        Command(c.gridCommand);
        // One frame through the shell, so that the status lines show the mode statistics.
        if (FAILED(app_->StepFrame())) return "first frame failed";
        if (!platform::d3d8::ref::IsReferenceDevice(app_->device)) return "the probe runs on another device";
        return {};
    }

    ProbeApp& app() { return *app_; }
    void Command(WORD id) { app_->HandleMessage(app_->mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

private:
    // Picks `wanted` in combo box `id`; false when the box does not offer it.
    static bool Pick(HeadlessDisplay& d, HWND dialog, int id, const std::string& wanted) {
        for (const auto& control : platform::win::DialogControls(dialog)) {
            if (control.id != id) continue;
            for (size_t i = 0; i < control.items.size(); ++i) {
                if (control.items[i] != wanted) continue;
                d.PickComboItem(dialog, id, static_cast<int>(i));
                return true;
            }
        }
        return false;
    }

    bool ChooseDevice(int samples, bool fullscreen) {
        bool offered = true;
        display_->SetDialogResponder([&](HeadlessDisplay& d, HWND dialog) {
            if (fullscreen) {
                d.ClickButton(dialog, IdcFullscreenRadio);
                offered = Pick(d, dialog, IdcFullscreenModeList, "1920 x 1080 x 32");
            }
            const std::string type = samples == 0 ? "none" : std::to_string(samples) + " samples";
            offered = offered && Pick(d, dialog, IdcMultiSampleList, type);
            d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
        });
        Command(CmdChangeDevice);
        display_->SetDialogResponder(nullptr);
        return offered && app_->device != nullptr &&
               app_->presentParams.MultiSampleType == static_cast<D3DMULTISAMPLE_TYPE>(samples) &&
               (!fullscreen || (!app_->presentParams.Windowed && app_->presentParams.BackBufferWidth == 1920 &&
                                app_->presentParams.BackBufferHeight == 1080));
    }

    platform::d3d8::gl::ScopedDriverOff driverOff_;
    platform::d3d8::vk::ScopedVulkanOff vulkanOff_;
    HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<ProbeApp> app_;
};

// The processor time of the whole process so far, every thread's, in seconds: what
// the frames cost the machine, the pool's spinning included.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The counters of where the frames' time went, from the device's times before and
// after the frames and their wall time.
void CountTimes(benchmark::State& state, const platform::d3d8::ref::DrawTimes& before,
                const platform::d3d8::ref::DrawTimes& after, std::chrono::steady_clock::duration wall) {
    using platform::d3d8::ref::StageTime;
    auto perFrame = [&](double nanoseconds) {
        return benchmark::Counter(nanoseconds / 1e6, benchmark::Counter::kAvgIterations);
    };
    auto wallOf = [](const StageTime& a, const StageTime& b) { return double(b.wall - a.wall); };
    auto workOf = [](const StageTime& a, const StageTime& b) { return double(b.work - a.work); };
    const double passes = wallOf(before.frontEnd, after.frontEnd) + wallOf(before.tiles, after.tiles) +
                          wallOf(before.resolve, after.resolve);
    state.counters["app_ms"] = perFrame(double(std::chrono::nanoseconds(wall).count()) - passes);
    state.counters["front_ms"] = perFrame(wallOf(before.frontEnd, after.frontEnd));
    state.counters["tiles_ms"] = perFrame(wallOf(before.tiles, after.tiles));
    state.counters["resolve_ms"] = perFrame(wallOf(before.resolve, after.resolve));
    state.counters["front_cpu_ms"] = perFrame(workOf(before.frontEnd, after.frontEnd));
    state.counters["tiles_cpu_ms"] = perFrame(workOf(before.tiles, after.tiles));
    state.counters["resolve_cpu_ms"] = perFrame(workOf(before.resolve, after.resolve));
}

void ProbeFrame(benchmark::State& state, FrameCase c, platform::d3d8::ref::RasterPath path, bool moving,
                platform::d3d8::ref::Shortcuts shortcuts) {
    platform::d3d8::ref::SetRasterPath(path);
    HeadlessProbe probe;
    const std::string failure = probe.Start(c);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    ProbeApp& app = probe.app();
    if (FAILED(platform::d3d8::ref::SetShortcuts(app.device, shortcuts))) {
        state.SkipWithError("the device is not the reference device");
        return;
    }
    platform::d3d8::ref::DrawTimes before, after;
    platform::d3d8::ref::ReadDrawTimes(app.device, &before);
    const double processBefore = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool left = true;
    for (auto _ : state) {
        if (moving) {
            // Back and forth, so that the geometry stays near where it was.
            probe.Command(left ? CmdGeoLeft : CmdGeoRight);
            left = !left;
        }
        app.DrawFrame();
        app.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    const double process = ProcessSeconds() - processBefore;
    platform::d3d8::ref::ReadDrawTimes(app.device, &after);
    state.counters["process_cpu_ms"] = benchmark::Counter(process * 1e3, benchmark::Counter::kAvgIterations);
    if (path == platform::d3d8::ref::RasterPath::Fast) CountTimes(state, before, after, wall);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    platform::d3d8::ref::SetRasterPath(platform::d3d8::ref::RasterPath::Fast);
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

// The tiled mode fullscreen at 1920 x 1080.
const FrameCase FullscreenCases[] = {
    {"Both", CmdModeBoth, CmdGrid32, 32, 0, true},  {"Both", CmdModeBoth, CmdGrid32, 32, 4, true},
    {"Both", CmdModeBoth, CmdGrid32, 32, 16, true}, {"Both", CmdModeBoth, CmdGrid64, 64, 0, true},
    {"Both", CmdModeBoth, CmdGrid64, 64, 4, true},  {"Both", CmdModeBoth, CmdGrid64, 64, 16, true},
};

void Register(const std::string& name, const FrameCase& c, platform::d3d8::ref::RasterPath path, bool moving,
              const platform::d3d8::ref::Shortcuts& shortcuts = {}) {
    benchmark::RegisterBenchmark(name.c_str(), ProbeFrame, c, path, moving, shortcuts)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

struct PathNames {
    platform::d3d8::ref::RasterPath path;
    bool moving;
    const char* window;
    const char* fullscreen;
};
constexpr PathNames Paths[] = {
    {platform::d3d8::ref::RasterPath::Fast, false, "BM_ProbeFrame/", "BM_ProbeFullscreen/"},
    {platform::d3d8::ref::RasterPath::Scalar, false, "BM_ScalarProbeFrame/", "BM_ScalarProbeFullscreen/"},
    {platform::d3d8::ref::RasterPath::Fast, true, "BM_ProbeFrameMoving/", "BM_ProbeFullscreenMoving/"},
};

const bool Registered = [] {
    for (const PathNames& p : Paths) {
        for (const FrameCase& c : Cases)
            Register(p.window + std::string(c.modeName) + "/" + std::to_string(c.grid) + "/" +
                         std::to_string(c.samples),
                     c, p.path, p.moving);
        for (const FrameCase& c : FullscreenCases)
            Register(p.fullscreen + std::to_string(c.grid) + "/" + std::to_string(c.samples), c, p.path, p.moving);
    }
    using platform::d3d8::ref::Shortcuts;
    std::vector<std::pair<std::string, Shortcuts>> variants;
    for (const platform::d3d8::ref::ShortcutSwitch& s : platform::d3d8::ref::kShortcutSwitches) {
        Shortcuts off;
        off.*s.flag = false;
        variants.emplace_back(s.name, off);
    }
    variants.emplace_back("all", platform::d3d8::ref::NoShortcuts());
    const FrameCase tiled = Cases[9], threeSquare = Cases[1], fullscreen = FullscreenCases[2];
    for (bool moving : {false, true}) {
        const std::string family = moving ? "BM_ProbeMovingShortcutOff/" : "BM_ProbeShortcutOff/";
        for (const auto& [name, shortcuts] : variants) {
            const auto fast = platform::d3d8::ref::RasterPath::Fast;
            Register(family + name + "/Both/64/4", tiled, fast, moving, shortcuts);
            Register(family + name + "/ThreeSquare/64/0", threeSquare, fast, moving, shortcuts);
            Register(family + name + "/Fullscreen/32/16", fullscreen, fast, moving, shortcuts);
        }
    }
    return true;
}();

}  // namespace
