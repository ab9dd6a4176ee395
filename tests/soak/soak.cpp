// One soak sequence: a fresh window layer and headless display, the Direct3D object
// of the setup under the recording layer, a clock that moves by random steps, and
// ProbeApp run through WinMain while the display's script performs the user's actions.
#include "tests/soak/soak.h"

#include <cstdio>
#include <memory>

#include "platform/d3d8/factory.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/driver.h"
#include "tests/doubles/standin.h"
#include "platform/win/kernel.h"
#include "tests/soak/session.h"
#include "tests/support/headless_session.h"
#include "tests/support/vulkan_validation.h"
#include "util/frame_timer.h"

namespace soak {
namespace {

using platform::display::DisplayMode;
using platform::display::HeadlessDisplay;
using platform::display::Monitor;

// The display's modes take their format as a plain int32_t, so the two formats are spelled as
// numbers here; they equal D3DFMT_X8R8G8B8 and D3DFMT_R5G6B5.
constexpr int32_t X8R8G8B8 = 22;
constexpr int32_t R5G6B5 = 23;

// Only the smallest fullscreen modes: fullscreen frames are drawn continuously.
std::vector<DisplayMode> SmallModes() {
    std::vector<DisplayMode> modes;
    for (uint32_t height : {400u, 480u})
        for (int32_t format : {X8R8G8B8, R5G6B5})
            for (uint32_t rate : {60u, 75u}) modes.push_back({640, height, rate, format});
    return modes;
}

// A count above 1 gives two monitors, and 0 still gives one. The second starts at x 1024, where
// the first one's 1024 pixels end, and has a 16-bit desktop, so a sequence can meet both colour
// depths.
std::vector<Monitor> Monitors(uint32_t count) {
    std::vector<Monitor> monitors;
    Monitor first = HeadlessDisplay::MakeMonitor(0, 1024, 768);
    first.modes = SmallModes();
    monitors.push_back(first);
    if (count > 1) {
        Monitor second = HeadlessDisplay::MakeMonitor(1, 800, 600, R5G6B5, 60, {1024, 0});
        second.modes = SmallModes();
        monitors.push_back(second);
    }
    return monitors;
}

// Two adapters: the first one's hardware device always fails creation (so the
// program falls back to the reference device); the second has a working hardware
// device with transform and lighting offered as pure, and a reference device that
// renders fullscreen only.
void ConfigureStandIn(platform::d3d8::StandIn& standIn) {
    using platform::d3d8::StandInDevice;
    standIn.Adapter("Soak adapter A")
        .Desktop(1024, 768, D3DFMT_X8R8G8B8)
        .Mode(640, 480, D3DFMT_X8R8G8B8, {60, 75})
        .Mode(640, 400, D3DFMT_R5G6B5)
        .Mode(512, 384, D3DFMT_X8R8G8B8)
        .Hal(StandInDevice::Hardware()
                 .MultiSample({D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES})
                 .FailCreate(D3DERR_NOTAVAILABLE))
        .Ref();
    // Adapter B has the index 1, so AskFullscreen treats it as lacking a monitor when the setup
    // has one monitor, and lets it pass when there are two.
    standIn.Adapter("Soak adapter B")
        .Desktop(1024, 768, D3DFMT_R5G6B5)
        .Mode(640, 480, D3DFMT_R5G6B5)
        .Mode(640, 480, D3DFMT_X8R8G8B8)
        .Hal(StandInDevice::Hardware().TransformAndLight().Pure().MultiSample(
            {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}))
        .Ref(StandInDevice::Reference(1).Windowed(false));
}

// Each reading of the clock moves it on by a random step of up to 0.6 s, so frames
// come sometimes within a second of each other and sometimes not.
class RandomClock final : public platform::ClockSource {
public:
    // The session's generator starts from the plain seed. Mixing in a constant gives the clock
    // other numbers, so that the time steps do not mirror the user's choices, while both still
    // follow from the one seed.
    explicit RandomClock(uint64_t seed) : random_(seed ^ 0xC10C4ull) {}
    bool PerformanceFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = TicksPerSecond;
        return true;
    }
    // The added 1 keeps the clock strictly rising even when Below returns 0: one reading moves it
    // on by 1 to 600000 ticks of a microsecond.
    int64_t PerformanceCounter() override { return ticks_ += 1 + random_.Below(600000); }
    // Reading milliseconds moves the same clock on too, so both kinds of reading stay in step; a
    // count of 500250000 ticks comes out as 500250.
    uint32_t Milliseconds() override { return static_cast<uint32_t>(PerformanceCounter() / 1000); }
    void Sleep(uint32_t) override {}

private:
    static constexpr int64_t TicksPerSecond = 1000000;
    Random random_;
    int64_t ticks_ = 500 * TicksPerSecond;
};

}  // namespace

// The first failure carries the number of the action it followed; later ones are added bare until
// eight are kept, and the rest are dropped.
void Session::Fail(const std::string& what) {
    if (failures.empty()) failures.push_back("after action " + std::to_string(action) + ": " + what);
    else if (failures.size() < 8) failures.push_back(what);
}

void Session::Note(const std::string& what) {
    trail.push_back(std::to_string(action) + " " + what);
    if (trace) std::fprintf(stderr, "soak %s\n", trail.back().c_str());
}

bool Session::FaultFired() const {
    for (const platform::d3d8::Fault* fault : faults)
        if (fault->Fired() > 0) return true;
    return false;
}

void Session::AskFullscreen(uint32_t adapter) {
    // The real Direct3D object places every adapter on a monitor; the stand-in's
    // adapters past the monitors have none.
    if (setup.direct3d != Direct3DKind::StandIn || adapter < setup.monitors) return;
    Note("  (fullscreen on adapter " + std::to_string(adapter) + ", which has no monitor)");
    // The expectation is cleared by the next full check, while monitorlessFullscreen stays set for
    // the rest of the sequence, so a later end of the run still counts as explained.
    expect.fullscreenRefused = true;
    monitorlessFullscreen = true;
}

bool Session::Running() const { return app.mainWindow != nullptr && IsWindow(app.mainWindow); }

// The stand-in's two adapters meet one monitor (the second adapter has none, so it
// cannot go fullscreen) and two (one each).
const std::vector<Setup>& Setups() {
    // The list is static because FindSetup hands out pointers into it and a Session keeps a
    // reference to its setup. Names must differ, as FindSetup returns the first match.
    static const std::vector<Setup> setups = {
        {"one-monitor", 1, Direct3DKind::Real, false},
        {"two-monitors", 2, Direct3DKind::Real, false},
        {"standin-fallback", 1, Direct3DKind::StandIn, false},
        {"one-monitor-hal", 1, Direct3DKind::Real, false, Devices::Hardware},
        {"one-monitor-opengl", 1, Direct3DKind::Real, false, Devices::OpenGL},
        {"standin-two-monitors", 2, Direct3DKind::StandIn, false},
        {"one-monitor-faults", 1, Direct3DKind::Real, true},
        {"two-monitors-hal", 2, Direct3DKind::Real, false, Devices::Hardware},
        {"two-monitors-opengl", 2, Direct3DKind::Real, false, Devices::OpenGL},
        {"two-monitors-faults", 2, Direct3DKind::Real, true},
        {"standin-faults", 1, Direct3DKind::StandIn, true},
        {"one-monitor-hal-faults", 1, Direct3DKind::Real, true, Devices::Hardware},
    };
    return setups;
}

std::string Unavailable(const Setup& setup) {
    if (setup.devices == Devices::Reference) return "";
    if (setup.devices == Devices::OpenGL) {
        if (platform::d3d8::gl::DriverCount() > 0) return "";
        return "no OpenGL hardware device here: " + platform::d3d8::gl::DriverUnavailableReason();
    }
    // The instance is made once per process, on the first look at Vulkan's devices:
    // validation has to be asked for before that.
    tessary::testing::RequestVulkanValidation();
    // A hardware setup can run on either Vulkan or OpenGL, so it is unavailable only when both
    // lack a device, and the reason then names both.
    if (!platform::d3d8::vk::Devices().empty() || platform::d3d8::gl::DriverCount() > 0) return "";
    return "no hardware device here: Vulkan: " + platform::d3d8::vk::DevicesUnavailableReason() +
           "; OpenGL: " + platform::d3d8::gl::DriverUnavailableReason();
}

// A reason comes back only when OpenGL has to stand in for a missing Vulkan device; with neither
// there, Unavailable tells it.
std::string VulkanLeftOut(const Setup& setup) {
    if (setup.devices != Devices::Hardware) return "";
    tessary::testing::RequestVulkanValidation();
    if (!platform::d3d8::vk::Devices().empty() || platform::d3d8::gl::DriverCount() == 0) return "";
    return platform::d3d8::vk::DevicesUnavailableReason();
}

const Setup* FindSetup(const std::string& name) {
    for (const Setup& setup : Setups())
        if (setup.name == name) return &setup;
    return nullptr;
}

// The user's steps are queued first, WinMain then runs the program while the display's script
// performs them, and CheckEnd judges the result. What is set up first is taken down last, so the
// app and the session go while the clock and the Direct3D hook are still in place.
Outcome RunSequence(const Setup& setup, uint64_t seed, const SequenceOptions& options) {
    const int actions = options.actions;
    Outcome outcome;
    const tessary::testing::Hardware hardware = setup.devices == Devices::Hardware ? tessary::testing::Hardware::All
                                                : setup.devices == Devices::OpenGL ? tessary::testing::Hardware::Driver
                                                                                   : tessary::testing::Hardware::Off;
    tessary::testing::HeadlessSession headless(Monitors(setup.monitors), hardware);
    // The frame timer, the pause count and the statistics time outlive a sequence; without these
    // resets a run would depend on the one before it, and a replayed seed could take another
    // course.
    ResetFrameTimer();
    pauseCount = 0;
    statsLastTime = 0.0f;

    platform::d3d8::StandIn standIn;
    platform::d3d8::Recorder recorder;
    // Declared after standIn and recorder so that it is destroyed before them: the factory it
    // holds leads to both.
    std::unique_ptr<platform::d3d8::ScopedDirect3DFactory> hook;
    if (setup.direct3d == Direct3DKind::StandIn) {
        ConfigureStandIn(standIn);
        hook = std::make_unique<platform::d3d8::ScopedDirect3DFactory>(recorder.Factory(standIn.Factory()));
    } else {
        hook = std::make_unique<platform::d3d8::ScopedDirect3DFactory>(recorder.Factory());
    }
    RandomClock clock(seed);
    platform::SetClockSource(&clock);

    {
        SoakApp app;
        Session session(setup, seed, app, headless.display, recorder);
        session.trace = options.trace;
        session.stay = options.stay;
        InstallResponders(session);
        // The refresh a fullscreen frame waits for passes at once; each frame shown
        // fullscreen must have waited for one, and no windowed frame.
        bool refreshPassed = false;
        // Each frame shown closes a cycle: this hook sets refreshPassed, the observer below
        // requires it in fullscreen and forbids it in a window, then clears it. Two refreshes with
        // no frame between them therefore fail at once.
        headless.display.SetRefreshHook([&](uint32_t, uint32_t) {
            if (refreshPassed) session.Fail("a frame waited for two refreshes");
            refreshPassed = true;
        });
        headless.display.SetPresentObserver([&](HWND, const platform::display::Image&) {
            ++outcome.framesPresented;
            if (!app.windowed) ++outcome.fullscreenFrames;
            if (app.mode != ThreeSquare) ++outcome.tiledFrames;
            if (!app.windowed && !refreshPassed)
                session.Fail("a fullscreen frame was shown without waiting for the refresh");
            if (app.windowed && refreshPassed) session.Fail("a windowed frame waited for the refresh");
            refreshPassed = false;
        });
        // Each step first checks the outcome of the action before it and only then takes its own
        // number, so a failure is reported under the action it followed. With 3 actions the steps
        // check after 0, 1 and 2, and the extra step below checks after 3.
        for (int i = 0; i < actions; ++i) {
            headless.display.Then([&session, i](HeadlessDisplay&) {
                CheckInvariants(session);
                session.action = i + 1;
                if (session.Failed()) {
                    // Stop here: the close box ends the run.
                    if (session.Running()) session.display.ClickCloseBox(session.app.mainWindow);
                    return;
                }
                PerformAction(session);
            });
        }
        headless.display.Then([&session](HeadlessDisplay&) { CheckInvariants(session); });

        outcome.exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
        CheckEnd(session, outcome.exitCode);
        // The refresh hook and the present observer hold references to session and app, which end
        // with this block, while the display lives on until the function returns. The callbacks
        // must be removed before that.
        headless.display.SetDialogResponder(nullptr);
        headless.display.SetPopupMenuResponder(nullptr);
        headless.display.SetMessageBoxResponder(nullptr);
        headless.display.SetPresentObserver(nullptr);
        headless.display.SetRefreshHook(nullptr);
        outcome.devicesCreated = session.log.DevicesCreated();
        outcome.messageBoxes = headless.display.MessageBoxes().size();
        outcome.faultsArmed = session.faults.size();
        for (const platform::d3d8::Fault* fault : session.faults) outcome.faultsFired += fault->Fired();
        outcome.failures = session.failures;
        outcome.trail = session.trail;
        outcome.actionsPerformed = session.action;
    }
    // The clock is a local object that was handed over by address, so it must be taken out before
    // this function returns.
    platform::SetClockSource(nullptr);
    ResetFrameTimer();
    pauseCount = 0;
    return outcome;
}

// Setup one-monitor, seed 7 and 200 actions give TESSARY_SOAK=one-monitor:7:200. The stay option
// is added only when it was set, since it changes what the simulated user may choose.
std::string ReplayHint(const Setup& setup, uint64_t seed, const SequenceOptions& options) {
    return "TESSARY_SOAK=" + setup.name + ":" + std::to_string(seed) + ":" + std::to_string(options.actions) +
           (options.stay ? ":stay" : "") + " tessary_tests_soak --gtest_filter=Soak.Replay";
}

std::string Summary(const Setup& setup, uint64_t seed, const Outcome& o) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "soak %s seed %llu: %d actions, %u devices, %u frames (%u fullscreen, %u tiled), %zu message boxes, "
                  "%u of %zu faults fired",
                  setup.name.c_str(), static_cast<unsigned long long>(seed), o.actionsPerformed, o.devicesCreated,
                  o.framesPresented, o.fullscreenFrames, o.tiledFrames, o.messageBoxes, o.faultsFired, o.faultsArmed);
    return line;
}

std::string Describe(const Setup& setup, uint64_t seed, const SequenceOptions& options, const Outcome& outcome) {
    std::string text = "soak setup " + setup.name + ", seed " + std::to_string(seed) + " failed\n";
    for (const std::string& failure : outcome.failures) text += "  " + failure + "\n";
    text += "replay: " + ReplayHint(setup, seed, options) + " (add TESSARY_SOAK_TRACE=1 to see every action)\n";
    text += "last actions:\n";
    const size_t shown = 30;
    // The comparison keeps the unsigned subtraction from wrapping on a short trail. With 45
    // entries, from is 15, so entries 15 to 44 are shown.
    const size_t from = outcome.trail.size() > shown ? outcome.trail.size() - shown : 0;
    for (size_t i = from; i < outcome.trail.size(); ++i) text += "  " + outcome.trail[i] + "\n";
    return text;
}

}  // namespace soak
