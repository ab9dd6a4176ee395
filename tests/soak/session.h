// The state of one soak sequence, shared by the simulated user and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/doubles/recording.h"
#include "platform/display/headless_display.h"
#include "probe/probe_app.h"
#include "tests/soak/device_log.h"
#include "tests/soak/random.h"
#include "tests/soak/settings_model.h"
#include "tests/soak/soak.h"

namespace soak {

// The program under test: ProbeApp, counting how it ends.
class SoakApp final : public ProbeApp {
public:
    int closeMessages = 0;
    int shutdowns = 0;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE && window == mainWindow) ++closeMessages;
        return ProbeApp::HandleMessage(window, message, wParam, lParam);
    }
    HRESULT ShutdownOnce() override {
        ++shutdowns;
        return ProbeApp::ShutdownOnce();
    }
};

// What the user saw in the "Select Device" dialog when pressing OK.
struct DialogChoice {
    int adapter = -1;
    int device = -1;
    bool windowed = true;
    int mode = -1;
    int samples = 0;
    bool operator==(const DialogChoice&) const = default;
};

// What the last action leads the checks to expect.
struct Expectation {
    bool pointerMoved = false;     // the cursor shows or hides as the window's mode says
    bool rightClicked = false;     // a context menu opened exactly when windowed
    bool rightClickWindowed = false;
    size_t popupsBefore = 0;
    bool dialogCommitted = false;  // the device runs what the dialog showed at OK
    bool dialogUnchanged = false;  // OK or Cancel without a change: no device was created
    // The user asked for fullscreen on an adapter without a monitor: the device call
    // fails, and the program says so (a fallback warning or a fatal error).
    bool fullscreenRefused = false;
    DialogChoice choice;
    uint32_t devicesBefore = 0;
    size_t boxesBefore = 0;
};

struct Session {
    Session(const Setup& setup, uint64_t seed, SoakApp& app, platform::display::HeadlessDisplay& display,
            platform::d3d8::Recorder& recorder)
        : setup(setup), random(seed), app(app), display(display), recorder(recorder), log(recorder) {}

    const Setup& setup;
    Random random;
    SoakApp& app;
    platform::display::HeadlessDisplay& display;
    platform::d3d8::Recorder& recorder;
    DeviceLog log;

    ExpectedSettings settings;
    Expectation expect;
    // The simulated user: the window is minimised; it has the focus.
    bool minimised = false;
    bool focused = true;
    // Faults armed by the user; a fatal message box is expected only once one fired.
    std::vector<platform::d3d8::Fault*> faults;
    // Fullscreen was asked for on an adapter without a monitor, which may end the run.
    bool monitorlessFullscreen = false;
    size_t boxesChecked = 0;

    std::vector<std::string> failures;
    std::vector<std::string> trail;
    bool trace = false;
    bool stay = false;  // the user never chooses to end the program
    int action = 0;

    bool Failed() const { return !failures.empty(); }
    void Fail(const std::string& what);
    void Note(const std::string& what);  // appends to the trail
    bool FaultFired() const;
    // Whether a failure may end the run: a fault fired, or fullscreen was refused.
    bool FailureExpected() const { return FaultFired() || monitorlessFullscreen; }
    // Notes that the user asks for fullscreen on `adapter`, refused where it has no monitor.
    void AskFullscreen(uint32_t adapter);
    bool Running() const;  // the window exists
};

// One action of the simulated user, chosen by the session's random generator.
void PerformAction(Session& session);
// Answers the dialog, popup menus and message boxes as the user.
void InstallResponders(Session& session);
// The invariants after an action; the first violation is recorded in the session.
void CheckInvariants(Session& session);
// The invariants of a finished run.
void CheckEnd(Session& session, int exitCode);

}  // namespace soak
