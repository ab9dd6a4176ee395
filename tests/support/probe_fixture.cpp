// The probe's test fixture.
#include "probe_fixture.h"

#include "platform/win/native.h"
#include "util/frame_timer.h"
#include "catalogue/device_dialog.h"

namespace probe_test {

// The display, clock and recording factory are in place before the ProbeApp exists, so what it
// does from its construction on meets the test's versions of them.
void ProbeFixture::SetUp() {
    session_ = std::make_unique<tessary::testing::HeadlessSession>(hardware);
    display_ = &session_->display;
    display_->SetMessageBoxResponder([](const platform::display::MessageBoxRecord&) { return IDOK; });
    clock.Advance(100.0);
    platform::SetClockSource(&clock);
    ResetFrameTimer();
    pauseCount = 0;
    statsLastTime = 0.0f;
    hook_ = std::make_unique<platform::d3d8::ScopedDirect3DFactory>(recorder.Factory());
    app = std::make_unique<ProbeApp>();
}

// Takes things down in the reverse of SetUp: the app's window and device first, then the app, the
// factory hook and the session it ran on.
void ProbeFixture::TearDown() {
    // A running probe shuts down as the close box would make it.
    if (app && app->mainWindow != nullptr && IsWindow(app->mainWindow)) {
        SendMessageA(app->mainWindow, WM_CLOSE, 0, 0);
    }
    // A probe left with a device (its window already gone) releases it as the shutdown does.
    if (app && (app->device != nullptr || app->font != nullptr)) app->ShutdownDevice();
    // Comes after the device is shut down, and clears the pointer so that the app's destructor
    // does not find a released object.
    if (app && app->direct3d != nullptr) {
        app->direct3d->Release();
        app->direct3d = nullptr;
    }
    app.reset();
    hook_.reset();
    session_.reset();
    // The clock is a member of the fixture, so the pointer to it must not outlive the test.
    platform::SetClockSource(nullptr);
    ResetFrameTimer();
    pauseCount = 0;
}

// Messages are pumped even when Create fails, and its result is returned unchanged.
HRESULT ProbeFixture::Start() {
    const HRESULT hr = app->Create(GetModuleHandleA(nullptr));
    PumpMessages();
    return hr;
}

void ProbeFixture::PumpMessages() {
    HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(AcceleratorTable));
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        // A nonzero result means the key was turned into a command, so dispatching it as well
        // would handle it twice.
        if (TranslateAcceleratorA(app->mainWindow, accelerators, &msg) == 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// The pump handles the key before this returns, so a dialog responder must be set before the press
// that opens the dialog.
void ProbeFixture::Press(uint32_t virtualKey, uint32_t modifiers) {
    display().PressKey(app->mainWindow, virtualKey, modifiers);
    PumpMessages();
}

// Goes straight to the handler, past the queue; messages that the command posts wait for the next
// PumpMessages.
void ProbeFixture::Command(WORD id) {
    app->HandleMessage(app->mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The clock moves on by 0.05 before the step. A failed step or a window with nothing presented is
// recorded as a test failure, and the image is still returned.
platform::display::Image ProbeFixture::Frame() {
    clock.Advance(0.05);
    EXPECT_GE(app->StepFrame(), 0);
    platform::display::Image image;
    EXPECT_TRUE(display().LastPresented(app->mainWindow, &image));
    return image;
}

bool ProbeFixture::ChooseSamples(int samples) {
    // 0 looks for "none" and 4 for "4 samples"; the text must equal the list's item exactly.
    const std::string wanted = samples == 0 ? "none" : std::to_string(samples) + " samples";
    bool offered = false;
    display().SetDialogResponder([&](platform::display::HeadlessDisplay& d, HWND dialog) {
        for (const auto& control : platform::win::DialogControls(dialog)) {
            if (control.id != IdcMultiSampleList) continue;
            for (size_t i = 0; i < control.items.size(); ++i) {
                if (control.items[i] != wanted) continue;
                offered = true;
                // An item that is already selected is not picked again but still counts as
                // offered.
                if (control.selection != static_cast<int>(i)) d.PickComboItem(dialog, IdcMultiSampleList, static_cast<int>(i));
            }
        }
        d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
    });
    Press(VK_F2);
    // The responder refers to locals of this call, so it is removed before they go out of scope.
    display().SetDialogResponder(nullptr);
    return offered;
}

// Picks in the order device, window or fullscreen mode, samples, because an earlier choice decides
// what the later lists hold. The first choice that fails skips the rest and ends in Cancel.
bool ProbeFixture::ChooseDevice(const std::string& type, int samples, const std::string& fullscreenMode) {
    const std::string wanted = samples == 0 ? "none" : std::to_string(samples) + " samples";
    bool offered = false;
    display().SetDialogResponder([&](platform::display::HeadlessDisplay& d, HWND dialog) {
        // Each pick refills the lists after it, so they are read again.
        auto pick = [&](int id, const std::string& item) {
            for (const auto& control : platform::win::DialogControls(dialog)) {
                if (control.id != id) continue;
                for (size_t i = 0; i < control.items.size(); ++i) {
                    if (control.items[i] != item) continue;
                    if (control.selection != static_cast<int>(i)) d.PickComboItem(dialog, id, static_cast<int>(i));
                    return true;
                }
            }
            return false;
        };
        offered = pick(IdcDeviceList, type);
        // An empty mode needs the window button alone; a named one needs the fullscreen button
        // first and then its item in the mode list.
        if (offered && fullscreenMode.empty()) {
            offered = d.ClickButton(dialog, IdcWindowedRadio);
        } else if (offered) {
            offered = d.ClickButton(dialog, IdcFullscreenRadio) && pick(IdcFullscreenModeList, fullscreenMode);
        }
        offered = offered && pick(IdcMultiSampleList, wanted);
        d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
    });
    Press(VK_F2);
    display().SetDialogResponder(nullptr);
    return offered;
}

std::vector<std::string> ProbeFixture::MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : display_->MessageBoxes()) texts.push_back(box.text);
    return texts;
}

// Outside the image the result is 0, the same as a black pixel; the recorded failure tells them
// apart.
uint32_t PixelAt(const platform::display::Image& image, int x, int y) {
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= image.width || static_cast<uint32_t>(y) >= image.height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the image";
        return 0;
    }
    return image.pixels[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] & 0xFFFFFF;
}

}  // namespace probe_test
