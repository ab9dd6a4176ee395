// Test support for the application shell: a scene that records its slot calls and
// fails chosen slots, and a fixture that gives each test a fresh window layer, a
// headless display, a test clock and a recording Direct3D object.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/graphics_app.h"
#include "tests/doubles/recording.h"
#include "tests/doubles/standin.h"
#include "platform/display/headless_display.h"
#include "platform/win/kernel.h"
#include "tests/support/headless_session.h"

namespace tessary_test {

// A command of the test scene that asks for a frame, as a scene's own command would.
constexpr WORD CmdSceneRedraw = 40900;

// A scene that records every slot call (with the position in the Direct3D call log
// at which it happened) and returns a chosen result from any slot.
class RecordingScene : public GraphicsApp {
public:
    struct SlotCall {
        std::string slot;
        size_t callIndex;  // number of Direct3D calls logged before this slot ran
    };

    RecordingScene();

    std::vector<SlotCall> slotCalls;
    std::map<std::string, HRESULT> results;  // slot name -> what it returns (default S_OK)
    std::map<std::string, int> failTimes;    // slot name -> fail only this many times, then succeed
    bool refusePure = true;                  // refuse pure devices, as the system's scene does
    // Decides AcceptDevice after the pure-device rule when set.
    std::function<HRESULT(const D3DCAPS8& caps, DWORD behaviorFlags, D3DFORMAT format)> accept;
    // CreateDeviceResources makes a vertex buffer that the scene never releases.
    bool leakVertexBuffer = false;
    IDirect3DVertexBuffer8* leakedBuffer = nullptr;
    std::function<size_t()> callClock;       // where callIndex comes from
    std::vector<UINT> messages;              // messages seen by HandleMessage

    std::vector<std::string> Slots() const;  // slot names in call order
    int Count(const std::string& slot) const;
    void ClearSlots() { slotCalls.clear(); }

    HRESULT ApplyWindowStyle() override;
    HRESULT AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format) override;
    HRESULT InitOnce() override { return Slot("InitOnce"); }
    HRESULT CreateDeviceResources() override;
    HRESULT RestoreDeviceResources() override { return Slot("RestoreDeviceResources"); }
    HRESULT UpdateFrame() override { return Slot("UpdateFrame"); }
    HRESULT DrawFrame() override { return Slot("DrawFrame"); }
    HRESULT ReleaseVolatileResources() override { return Slot("ReleaseVolatileResources"); }
    HRESULT ReleaseDeviceResources() override { return Slot("ReleaseDeviceResources"); }
    HRESULT ShutdownOnce() override { return Slot("ShutdownOnce"); }
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HRESULT Slot(const char* name);
};

// Fresh platform state for every test; the scene's Direct3D object is the recorder
// over `standIn` when the test configured adapters there, else over the real object.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the Direct3D hook: the recorder over the stand-in (when it has adapters)
    // or over the real Direct3D object.
    void HookDirect3D();
    // A stand-in adapter with a windowed hardware device (no transform and lighting)
    // and the reference device, both over the standard modes.
    platform::d3d8::StandInAdapter& StandardAdapter(const char* description);
    // Hooks Direct3D and runs Create on the scene; the result of Create.
    HRESULT CreateScene();
    // Starts the scene on a standard adapter and forgets the start-up's calls.
    void StartScene();
    // The slot calls and the chosen Direct3D calls in the order they happened. Device
    // calls appear as their method name, Direct3D object calls as "d3d.<method>".
    std::vector<std::string> Timeline(const std::set<std::string>& methods) const;
    // Texts of the message boxes shown so far.
    std::vector<std::string> MessageBoxTexts() const;
    // Takes and handles every waiting message, as a message loop's busy turns would.
    void PumpMessages();

    platform::display::HeadlessDisplay& display() { return session_->display; }

    platform::TestClock clock;
    platform::d3d8::StandIn standIn;
    platform::d3d8::Recorder recorder;
    std::unique_ptr<RecordingScene> scene;

private:
    std::unique_ptr<tessary::testing::HeadlessSession> session_;
    std::unique_ptr<platform::d3d8::ScopedDirect3DFactory> hook_;
};

}  // namespace tessary_test
