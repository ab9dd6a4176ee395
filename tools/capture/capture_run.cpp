// Driving the probe through the headless display's script.
#include "capture_run.h"

#include "app/app_error.h"
#include "device_choice.h"
#include "platform/display/display.h"
#include "platform/win/kernel.h"
#include "platform/win/user.h"
#include "text.h"

namespace capture {

using output::Cat;

namespace {

// Virtual time for a headless run: every reading of the clock moves it on by more
// than a second. Time then always passes between two frames, every frame counts as
// drawn a while after the previous one, so the status line's mode statistics
// (rewritten at most once a second) describe the device that drew it, and the
// pictures do not depend on how fast the machine is.
class SteppingClock final : public platform::ClockSource {
public:
    bool PerformanceFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = TicksPerSecond;
        return true;
    }
    int64_t PerformanceCounter() override { return ticks_ += StepTicks; }
    uint32_t Milliseconds() override {
        ticks_ += StepTicks;
        return static_cast<uint32_t>(ticks_ / (TicksPerSecond / 1000));
    }
    void Sleep(uint32_t) override {}

private:
    static constexpr int64_t TicksPerSecond = 1000000;
    static constexpr int64_t StepTicks = 1250000;  // 1.25 s
    int64_t ticks_ = 1000 * TicksPerSecond;
};

}  // namespace

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

CaptureResult RunCapture(GraphicsApp& app, platform::display::HeadlessDisplay& display, const Options& options) {
    using platform::display::HeadlessDisplay;
    using platform::display::MessageBoxRecord;

    CaptureResult result;
    std::string failure;
    std::string usageError;
    HWND window = nullptr;
    bool choiceMade = false;

    display.SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        if ((box.type & MB_ICONMASK) == MB_ICONERROR) {
            if (failure.empty()) failure = OneLine(box.text);
        } else {
            result.notices.push_back(OneLine(box.text));
        }
        return IDOK;
    });
    display.SetDialogResponder([&](HeadlessDisplay& d, HWND dialog) {
        if (options.ChoosesDevice() && !choiceMade) {
            choiceMade = true;
            ChooseInDialog(d, dialog, options, &usageError);
            return;
        }
        d.ClickButton(dialog, IDCANCEL);
    });

    // The first turn only learns the window; by then the first frame is presented.
    display.Then([&](HeadlessDisplay&) { window = app.mainWindow; });
    auto live = [&] { return failure.empty() && usageError.empty() && IsWindow(window); };
    if (options.ChoosesDevice()) {
        display.Then([&](HeadlessDisplay& d) {
            if (live()) d.PressKey(window, VK_F2);
        });
    }
    // Steps run one per idle turn; once the program has ended (Esc, Alt+X, Exit)
    // the rest never run, which the count shows afterwards.
    size_t stepsRun = 0;
    for (const Step& step : options.steps) {
        display.Then([&, step](HeadlessDisplay& d) {
            if (!live()) return;
            ++stepsRun;
            if (step.kind == Step::Key) {
                d.PressKey(window, step.key.virtualKey, step.key.modifiers);
            } else {
                d.ChooseMenu(window, step.command);
            }
        });
    }

    SteppingClock clock;
    platform::SetClockSource(&clock);
    WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    platform::SetClockSource(nullptr);
    // The answers refer to this run's state, which ends here.
    display.SetMessageBoxResponder(nullptr);
    display.SetDialogResponder(nullptr);

    if (!usageError.empty()) {
        result.outcome = CaptureResult::UsageError;
        result.error = usageError;
        return result;
    }
    if (!failure.empty()) {
        result.error = failure;
        return result;
    }
    if (FAILED(app.endingFailure)) {
        // A frame that failed (a device that could not be reset, say) ends the program
        // without a message box; the picture of a frame before is not this run's result.
        result.error = Cat("a frame failed and ended the program: ", OneLine(ErrorMessageText(app.endingFailure)));
        return result;
    }
    if (stepsRun < options.steps.size()) {
        // A picture without the steps asked for would look like their result.
        std::string left;
        for (size_t i = stepsRun; i < options.steps.size(); ++i) {
            left += Cat(left.empty() ? "'" : ", '", options.steps[i].given, "'");
        }
        result.outcome = CaptureResult::UsageError;
        result.error = stepsRun == 0 ? Cat("the program ended before its first step; never run: ", left)
                                     : Cat("'", options.steps[stepsRun - 1].given,
                                           "' ends the program; the steps after it would never run: ", left);
        return result;
    }
    if (window == nullptr || !display.LastPresented(window, &result.image)) {
        result.error = "the program presented no frame";
        return result;
    }
    result.outcome = CaptureResult::Rendered;
    return result;
}

}  // namespace capture
