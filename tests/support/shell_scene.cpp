/*
 * Lets a test check which slots the application shell calls, and when, relative to its Direct3D
 * calls. Each slot call is stored with the length of the recorder's log at that moment, and
 * Timeline merges the two logs by that number. The logs must therefore be cleared together, as
 * StartScene does. Adapters have to be configured before the first HookDirect3D or CreateScene,
 * which settles what the recorder wraps.
 */
#include "tests/support/shell_scene.h"

#include <algorithm>

#include "platform/d3d8/factory.h"
#include "util/frame_timer.h"

namespace tessary_test {

RecordingScene::RecordingScene() {
    windowTitle = "Tessary";
    clientWidth = 512;
    clientHeight = 384;
}

std::vector<std::string> RecordingScene::Slots() const {
    std::vector<std::string> names;
    for (const SlotCall& call : slotCalls) names.push_back(call.slot);
    return names;
}

int RecordingScene::Count(const std::string& slot) const {
    return static_cast<int>(std::count_if(slotCalls.begin(), slotCalls.end(),
                                          [&](const SlotCall& call) { return call.slot == slot; }));
}

// The call is logged before its result is chosen, so failing calls appear in the log too. A result
// without a failTimes entry is returned every time; with an entry of 2, the first two calls return
// it and later ones S_OK.
HRESULT RecordingScene::Slot(const char* name) {
    slotCalls.push_back(SlotCall{name, callClock ? callClock() : 0});
    auto found = results.find(name);
    if (found == results.end()) return S_OK;
    auto times = failTimes.find(name);
    if (times != failTimes.end()) {
        if (times->second <= 0) return S_OK;
        --times->second;
    }
    return found->second;
}

HRESULT RecordingScene::ApplyWindowStyle() {
    Slot("ApplyWindowStyle");
    return GraphicsApp::ApplyWindowStyle();
}

HRESULT RecordingScene::AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format) {
    if (refusePure && (behaviorFlags & D3DCREATE_PUREDEVICE)) return E_FAIL;
    if (accept) return accept(*caps, behaviorFlags, format);
    return S_OK;
}

HRESULT RecordingScene::CreateDeviceResources() {
    HRESULT hr = Slot("CreateDeviceResources");
    // The null check keeps a second run from overwriting the pointer, which TearDown needs to
    // release the buffer.
    if (SUCCEEDED(hr) && leakVertexBuffer && leakedBuffer == nullptr)
        device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &leakedBuffer);
    return hr;
}

LRESULT RecordingScene::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back(message);
    // The command is still passed on, so the return value stays that of the base class.
    if (message == WM_COMMAND && LOWORD(wParam) == CmdSceneRedraw) redrawWanted = TRUE;
    return GraphicsApp::HandleMessage(window, message, wParam, lParam);
}

void ShellTest::SetUp() {
    standIn = platform::d3d8::StandIn();
    recorder.Clear();
    recorder.ClearFaults();
    session_ = std::make_unique<tessary::testing::HeadlessSession>();
    // Message boxes are answered silently; their texts stay in the display's log.
    display().SetMessageBoxResponder([](const platform::display::MessageBoxRecord&) { return IDOK; });
    clock.Advance(100.0);
    platform::SetClockSource(&clock);
    // The timer keeps the source it first chose until it is reset, so the reset follows the change
    // of clock.
    ResetFrameTimer();
    // These two are not part of the fixture and would carry values over from an earlier test.
    pauseCount = 0;
    statsLastTime = 0.0f;
    scene = std::make_unique<RecordingScene>();
    scene->callClock = [this] { return recorder.Calls().size(); };
}

void ShellTest::TearDown() {
    // A scene still holding its device lets it go, as the shutdown would.
    if (scene) {
        // The buffer goes before its device, and the device before the Direct3D object it came
        // from.
        if (scene->leakedBuffer) scene->leakedBuffer->Release();
        scene->leakedBuffer = nullptr;
        if (scene->device) scene->device->Release();
        if (scene->direct3d) scene->direct3d->Release();
        scene->device = nullptr;
        scene->direct3d = nullptr;
    }
    scene.reset();
    hook_.reset();
    session_.reset();
    // The clock is a member of the fixture, so the platform must let go of it before the fixture
    // is destroyed.
    platform::SetClockSource(nullptr);
    ResetFrameTimer();
    pauseCount = 0;
}

void ShellTest::HookDirect3D() {
    if (hook_) return;
    if (standIn.AdapterCount() > 0)
        hook_ = std::make_unique<platform::d3d8::ScopedDirect3DFactory>(recorder.Factory(standIn.Factory()));
    else
        hook_ = std::make_unique<platform::d3d8::ScopedDirect3DFactory>(recorder.Factory());
}

platform::d3d8::StandInAdapter& ShellTest::StandardAdapter(const char* description) {
    return standIn.Adapter(description).StandardModes().Hal().Ref();
}

HRESULT ShellTest::CreateScene() {
    HookDirect3D();
    return scene->Create(GetModuleHandleA(nullptr));
}

void ShellTest::StartScene() {
    StandardAdapter("Card");
    // A failed ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(CreateScene(), S_OK);
    recorder.Clear();
    scene->ClearSlots();
}

std::vector<std::string> ShellTest::Timeline(const std::set<std::string>& methods) const {
    std::vector<std::string> events;
    const std::vector<platform::d3d8::Call>& calls = recorder.Calls();
    size_t slot = 0;
    const auto& slots = scene->slotCalls;
    // Runs one step past the last call, so that slots which ran after it are listed too.
    for (size_t i = 0; i <= calls.size(); ++i) {
        // A slot with callIndex 2 ran after calls 0 and 1, so it is listed before calls[2].
        while (slot < slots.size() && slots[slot].callIndex <= i) {
            if (methods.count(slots[slot].slot)) events.push_back(slots[slot].slot);
            ++slot;
        }
        if (i == calls.size()) break;
        // Object 0 in the log is the Direct3D object itself; the prefix tells its methods from
        // device methods of the same name.
        const std::string name = calls[i].object == 0 ? "d3d." + calls[i].method : calls[i].method;
        if (methods.count(name)) events.push_back(name);
    }
    return events;
}

std::vector<std::string> ShellTest::MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : session_->display.MessageBoxes()) texts.push_back(box.text);
    return texts;
}

void ShellTest::PumpMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT has been taken off the queue by now and is not dispatched.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace tessary_test
