// Test support for the probe: each test gets a fresh window layer, a headless
// display whose message boxes are answered OK and logged, a test clock, and the
// recording layer over the real Direct3D object, and drives one ProbeApp.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/doubles/recording.h"
#include "platform/display/headless_display.h"
#include "platform/win/kernel.h"
#include "probe/probe_app.h"
#include "tests/support/headless_session.h"

namespace probe_test {

class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window and the device as the entry point does; the result of Create.
    HRESULT Start();
    // Handles every waiting message as the message loop's busy turns do, keyboard
    // accelerators included.
    void PumpMessages();
    // A key press on the application window, then the messages it causes.
    void Press(uint32_t virtualKey, uint32_t modifiers = 0);
    // A menu command as a menu sends it.
    void Command(WORD id);
    // One frame through the shell's frame step; the image the window then shows.
    platform::display::Image Frame();
    // Opens "Select Device" with F2 and picks the multisample type as a user
    // would ("none" for 0); false when the dialog does not offer it.
    bool ChooseSamples(int samples);
    // Opens "Select Device" with F2 and picks the device type ("HAL", "REF") of the
    // current adapter, the window or the fullscreen mode (`fullscreenMode` as the
    // mode list names it, "640 x 480 x 16"; empty for the window), then the
    // multisample type; false (and Cancel) when any of them is not offered.
    bool ChooseDevice(const std::string& type, int samples, const std::string& fullscreenMode = "");
    std::vector<std::string> MessageBoxTexts() const;
    // The type of the device the probe has chosen on its current adapter.
    D3DDEVTYPE CurrentDeviceType() const {
        const AdapterRecord& adapter = app->adapters[app->currentAdapter];
        return adapter.devices[adapter.currentDevice].deviceType;
    }

    platform::display::HeadlessDisplay& display() { return *display_; }

    // Whether the session has the machine's OpenGL driver; set before SetUp runs.
    tessary::testing::Hardware hardware = tessary::testing::Hardware::Off;

    platform::TestClock clock;
    platform::d3d8::Recorder recorder;
    std::unique_ptr<ProbeApp> app;

private:
    std::unique_ptr<tessary::testing::HeadlessSession> session_;
    platform::display::HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<platform::d3d8::ScopedDirect3DFactory> hook_;
};

// A pixel of a presented image, 0x00RRGGBB.
uint32_t PixelAt(const platform::display::Image& image, int x, int y);

}  // namespace probe_test
