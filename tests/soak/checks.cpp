// The invariants a user relies on, checked after every action: the program runs or
// has ended cleanly; the settings are valid and are what the user chose; the window,
// the device and the present parameters agree; the last picture has the back
// buffer's size and the status lines describe the device and the settings; every
// message box is one the program means to show; every device reference comes back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/native.h"
#include "platform/win/user.h"
#include "probe/frame_text.h"
#include "tests/soak/session.h"

namespace soak {
namespace {

// CheckMessageBoxes cuts these two tails off by their length to get at the message in front of
// them, so they must match the program's text to the last line break.
constexpr const char* FatalTail = "\n\nThis sample will now exit.";
constexpr const char* FallbackTail =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D feature "
    "set, but runs very slowly.";

// The size test comes first because the sizes are unsigned: for a text shorter than the tail the
// start position would wrap to a huge value and compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The warnings the catalogue gives when it starts on the reference device.
bool IsStartWarning(const std::string& message) {
    return StartsWith(message, "No hardware-accelerated Direct3D devices") ||
           StartsWith(message, "This sample requires functionality") ||
           StartsWith(message, "Your Direct3D hardware accelerator cannot");
}

// What a failed device or resource creation is reported as.
bool IsCreationFailure(const std::string& message) {
    return message == "Not enough memory." || message == "Not enough video memory." ||
           StartsWith(message, "Generic application error.");
}

// Multiplying by 32 is exact in binary floating point, so the comparison needs no tolerance:
// 0.09375 gives 3 and passes, 0.1 gives about 3.2 and fails. NaN fails the range test.
bool IsOffset(float v) {
    const float steps = v * 32.0f;
    return v >= -0.5f && v <= 0.5f && steps == std::floor(steps);
}

// boxesChecked lives in the session, so a box is judged once, in the first check after it
// appeared, and CheckEnd goes on where the last CheckInvariants stopped. The type of a box selects
// its rules; within a type the else-if chain reports only the first rule broken.
void CheckMessageBoxes(Session& s) {
    const auto& boxes = s.display.MessageBoxes();
    for (; s.boxesChecked < boxes.size(); ++s.boxesChecked) {
        const auto& box = boxes[s.boxesChecked];
        const std::string quoted = "message box \"" + box.text + "\"";
        if (box.caption != "Tessary") s.Fail(quoted + " has the caption \"" + box.caption + "\"");
        if (box.owner != nullptr) s.Fail(quoted + " has an owner window");
        if (box.type == (MB_OK | MB_ICONERROR)) {
            // For a text shorter than the tail the unsigned count wraps to a huge value and substr
            // returns the whole text. That does no harm, since the message is looked at only after
            // EndsWith has passed.
            const std::string message = box.text.substr(0, box.text.size() - std::strlen(FatalTail));
            if (!EndsWith(box.text, FatalTail)) s.Fail(quoted + " is an error without the closing sentence");
            else if (!s.FailureExpected()) s.Fail(quoted + " is fatal, but no fault was injected");
            else if (!IsCreationFailure(message) && message != "Could not load required media." &&
                     message != "Could not reset the Direct3D device.")
                s.Fail(quoted + " is not what a failed creation is reported as");
        } else if (box.type == (MB_OK | MB_ICONWARNING)) {
            const std::string message = box.text.substr(0, box.text.size() - std::strlen(FallbackTail));
            if (!EndsWith(box.text, FallbackTail)) s.Fail(quoted + " is a warning without the fallback sentence");
            else if (IsStartWarning(message)) {
                // The action number is still 0 when the first CheckInvariants runs, so a box shown
                // while the program started passes and the same box after action 1 fails.
                if (s.action > 0) s.Fail(quoted + " is a start-up warning after start-up");
            } else if (!IsCreationFailure(message)) {
                s.Fail(quoted + " is not a warning the program gives");
            } else if (s.setup.direct3d != Direct3DKind::StandIn && !s.FaultFired()) {
                s.Fail(quoted + ": a hardware device failed, but there is none that fails");
            }
        } else {
            s.Fail(quoted + " has the type " + std::to_string(box.type));
        }
    }
}

void CheckSettings(Session& s) {
    const SoakApp& app = s.app;
    for (float v : {app.geoOffsetX, app.geoOffsetY, app.texOffsetX, app.texOffsetY})
        if (!IsOffset(v)) s.Fail("an offset is " + std::to_string(v) + ", not a multiple of 1/32 in [-0.5, 0.5]");
    if (app.mode < 0 || app.mode > 3) s.Fail("the mode is " + std::to_string(app.mode));
    // 128 is in the menu, greyed: a user cannot choose it.
    if (app.gridSize != 32 && app.gridSize != 64 && app.gridSize != 96)
        s.Fail("the grid size is " + std::to_string(app.gridSize));
    // The four sizes are powers of two, 1/8 to 1/64, which a float holds exactly, so plain
    // inequality is enough.
    if (app.pointSize != 0.125f && app.pointSize != 0.0625f && app.pointSize != 0.03125f && app.pointSize != 0.015625f)
        s.Fail("the point size is " + std::to_string(app.pointSize));
    const std::string diff = CompareSettings(s.settings, app);
    if (!diff.empty()) s.Fail("the settings are not what the user chose: " + diff);
}

// The window, the catalogue's choice, the present parameters and the back buffer agree.
void CheckDevice(Session& s) {
    SoakApp& app = s.app;
    if (app.device == nullptr) {
        s.Fail("the program runs without a device");
        return;
    }
    const DeviceRecord& record = app.CurrentDeviceRecord();
    const D3DPRESENT_PARAMETERS& pp = app.presentParams;
    if (app.windowed != record.windowed) s.Fail("windowed differs from the current device record's");
    if (pp.Windowed != app.windowed) s.Fail("the present parameters' Windowed differs from windowed");
    if (pp.MultiSampleType != record.multiSampleType)
        s.Fail("the present parameters ask for " + std::to_string(pp.MultiSampleType) + " samples, the device record " +
               std::to_string(record.multiSampleType));
    if (!app.windowed && !platform::win::IsWindowFullscreen(app.mainWindow))
        s.Fail("the program runs fullscreen in a window that is not fullscreen");
    if (app.windowed && platform::win::IsWindowFullscreen(app.mainWindow)) s.Fail("the program runs windowed in a fullscreen window");
    if (app.windowed) {
        // A minimised window has no client area; the back buffer keeps the size it had.
        RECT client{};
        GetClientRect(app.mainWindow, &client);
        if (!IsIconic(app.mainWindow) && (static_cast<UINT>(client.right) != pp.BackBufferWidth ||
            static_cast<UINT>(client.bottom) != pp.BackBufferHeight))
            s.Fail("the back buffer is " + std::to_string(pp.BackBufferWidth) + "x" +
                   std::to_string(pp.BackBufferHeight) + ", the client area " + std::to_string(client.right) + "x" +
                   std::to_string(client.bottom));
    } else {
        const ModeRecord& mode = app.CurrentModeRecord();
        if (pp.BackBufferWidth != mode.width || pp.BackBufferHeight != mode.height || pp.BackBufferFormat != mode.format)
            s.Fail("the fullscreen back buffer is not the current mode");
    }
    // This links the size asked for to the program's description of the buffer; CheckFrame then
    // links that description to the picture shown.
    if (app.backBufferDesc.Width != pp.BackBufferWidth || app.backBufferDesc.Height != pp.BackBufferHeight)
        s.Fail("the back buffer's description is not the present parameters' size");
    // Equal values are the error: a minimised window goes with an inactive program and a shown
    // window with an active one. The casts reduce both to true or false, since IsIconic may return
    // any nonzero value.
    if (app.mainWindow && static_cast<bool>(IsIconic(app.mainWindow)) == static_cast<bool>(app.active))
        s.Fail(std::string("the program is ") + (app.active ? "active" : "not active") + " while its window is " +
               (IsIconic(app.mainWindow) ? "minimised" : "shown"));
    // No action leaves a pause open.
    if (!app.ready) s.Fail("the program is not ready between actions");
    // RunSequence sets this global to 0 before the run, so a nonzero value here comes from this
    // sequence.
    if (pauseCount != 0) s.Fail("the pause count is " + std::to_string(pauseCount) + " between actions");
}

// The last frame is the one the current state asks for: its size and its texts.
void CheckFrame(Session& s) {
    SoakApp& app = s.app;
    if (!app.active || !app.ready || app.device == nullptr) return;
    if (app.windowed) {
        if (app.redrawWanted) {
            s.Fail("windowed, active and ready, but the frame asked for was not drawn");
            return;
        }
    } else if (s.log.LastCooperativeLevel() != D3D_OK || !s.log.PresentedSinceReset()) {
        return;  // a lost or just reset device has not drawn the current state yet
    }
    platform::display::Image image;
    if (!s.display.LastPresented(app.mainWindow, &image)) {
        s.Fail("no frame was presented");
        return;
    }
    if (image.width != app.backBufferDesc.Width || image.height != app.backBufferDesc.Height)
        s.Fail("the last picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
               ", the back buffer " + std::to_string(app.backBufferDesc.Width) + "x" +
               std::to_string(app.backBufferDesc.Height));

    // The status lines as the last frame drew them.
    const FrameTexts texts = ComposeFrameTexts(app, 2.0f, 2.0f, [](const char*) { return 0L; });
    // The texts are composed again from the current state, not read out of the picture. Items 0
    // and 1 are indexed below, so fewer than two lines must stop here.
    if (texts.count < 2) {
        s.Fail("the frame has no status lines");
        return;
    }
    const DeviceRecord& record = app.CurrentDeviceRecord();
    const char* typeName = record.deviceType == D3DDEVTYPE_HAL ? "HAL" : "REF";
    const std::string first = texts.items[0].text;
    if (!StartsWith(first, typeName)) s.Fail("the status line \"" + first + "\" does not name the " + typeName + " device");
    D3DDISPLAYMODE desktop{};
    app.direct3d->GetAdapterDisplayMode(app.CurrentAdapterRecord().ordinal, &desktop);
    char mode[64];
    // Built to match the middle of the line: a 640x480 buffer on a 32-bit desktop without
    // multisampling gives ": 640x480x32x0 - ". The leading colon and closing dash keep part of a
    // longer number from matching.
    std::snprintf(mode, sizeof mode, ": %ux%ux%dx%d - ", app.backBufferDesc.Width, app.backBufferDesc.Height,
                  desktop.Format == D3DFMT_X8R8G8B8 ? 32 : 16, static_cast<int>(app.presentParams.MultiSampleType));
    if (first.find(mode) == std::string::npos)
        s.Fail("the status line \"" + first + "\" does not show the mode \"" + std::string(mode + 2) + "\"");
    char grid[96];
    std::snprintf(grid, sizeof grid, " - %dx%d Grid size - 1/%d Point size", app.gridSize, app.gridSize,
                  static_cast<int>(std::lround(1.0 / app.pointSize)));
    if (!EndsWith(first, grid)) s.Fail("the status line \"" + first + "\" does not end in \"" + grid + "\"");
    float gx = 9, gy = 9, tx = 9, ty = 9;
    const std::string second = texts.items[1].text;
    // The texture offsets are shown with the opposite sign: a texOffsetX of 0.25 must read as
    // -0.25. The numbers are compared exactly, so the line has to print enough digits; 0.03125 cut
    // to 0.0313 would fail.
    if (std::sscanf(second.c_str(), "Geo offset (%f, %f) - Tex offset (%f, %f)", &gx, &gy, &tx, &ty) != 4 ||
        gx != app.geoOffsetX || gy != app.geoOffsetY || tx != -app.texOffsetX || ty != -app.texOffsetY)
        s.Fail("the status line \"" + second + "\" does not show the offsets");
}

// What the last action led the user to expect.
void CheckExpectations(Session& s) {
    SoakApp& app = s.app;
    Expectation& e = s.expect;
    const bool boxShown = s.display.MessageBoxes().size() > e.boxesBefore;
    if (e.pointerMoved && app.active && app.ready) {
        if (!app.windowed && s.display.CursorVisible()) s.Fail("the cursor shows over the fullscreen window");
        if (app.windowed && !s.display.CursorVisible()) s.Fail("the cursor is hidden over the window");
    }
    if (e.rightClicked) {
        const bool opened = s.display.PopupMenus().size() > e.popupsBefore;
        if (opened != e.rightClickWindowed)
            s.Fail(std::string("a right click ") + (opened ? "opened" : "did not open") + " the context menu " +
                   (e.rightClickWindowed ? "in the window" : "in fullscreen mode"));
    }
    if (e.fullscreenRefused) {
        if (!boxShown) s.Fail("fullscreen on an adapter without a monitor was not refused");
        // Adapters are numbered from 0, so with one monitor adapter 1 is the first without one.
        if (!app.windowed && app.currentAdapter >= s.setup.monitors)
            s.Fail("the program runs fullscreen on adapter " + std::to_string(app.currentAdapter) +
                   ", which has no monitor");
    }
    if (e.dialogUnchanged && s.log.DevicesCreated() != e.devicesBefore)
        s.Fail("the dialog ended without a change, yet a device was created");
    // A message box means that creation may have failed and the program fallen back, so its device
    // need not be the chosen one; these checks apply only to an OK that went through quietly.
    if (e.dialogCommitted && !boxShown) {
        const DialogChoice& c = e.choice;
        const AdapterRecord& adapter = app.CurrentAdapterRecord();
        const DeviceRecord& record = app.CurrentDeviceRecord();
        if (s.log.DevicesCreated() != e.devicesBefore + 1)
            s.Fail("OK after a change created " + std::to_string(s.log.DevicesCreated() - e.devicesBefore) + " devices");
        // The display mode is compared for a fullscreen choice only, since a window does not use
        // it.
        if (static_cast<int>(app.currentAdapter) != c.adapter || static_cast<int>(adapter.currentDevice) != c.device ||
            (app.windowed != 0) != c.windowed || static_cast<int>(record.multiSampleType) != c.samples ||
            (!c.windowed && static_cast<int>(record.currentMode) != c.mode))
            s.Fail("the dialog showed a choice that the program does not run");
    }
    // Expectations last for one check. The box count is carried forward, but popupsBefore and
    // devicesBefore return to 0, so whoever sets the flags that use them must set the counts as
    // well.
    e = Expectation{};
    e.boxesBefore = s.display.MessageBoxes().size();
}

}  // namespace

// The order matters: Digest comes first because the later checks read what it gathers, and
// CheckExpectations comes last because it clears the expectations. Message boxes and call problems
// are checked before the Running test, so that they are still looked at when the run is ending.
void CheckInvariants(Session& s) {
    s.log.Digest();
    CheckMessageBoxes(s);
    for (const std::string& problem : s.log.Problems()) s.Fail(problem);
    if (!s.Running()) return;  // the run is ending; CheckEnd looks at how
    CheckSettings(s);
    CheckDevice(s);
    CheckFrame(s);
    CheckExpectations(s);
}

// RunSequence calls this after WinMain has returned but while the app object still exists, so the
// counters and pointers that the shutdown left behind can be read.
void CheckEnd(Session& s, int exitCode) {
    s.log.Digest();
    CheckMessageBoxes(s);
    for (const std::string& problem : s.log.Problems()) s.Fail(problem);
    SoakApp& app = s.app;
    // A fatal message box ends the run with the failure status; without any fault
    // the run can only have ended by the user's own exit, with 0. (A fault can also
    // end it silently, by a failing frame.)
    const auto& boxes = s.display.MessageBoxes();
    // The whole run's boxes are searched, not just new ones, since an earlier check may already
    // have passed the fatal box.
    const bool fatalShown = std::any_of(boxes.begin(), boxes.end(),
                                        [](const auto& box) { return box.type == (MB_OK | MB_ICONERROR); });
    if (fatalShown && exitCode != ExitCodeFailure)
        s.Fail("a fatal error ended the run, but WinMain returned " + std::to_string(exitCode));
    if (!s.FailureExpected() && exitCode != 0) s.Fail("WinMain returned " + std::to_string(exitCode));
    if (exitCode != 0 && exitCode != ExitCodeFailure) s.Fail("WinMain returned " + std::to_string(exitCode));
    // One WM_CLOSE or more is accepted, but the shutdown must have run exactly once: 0 means it
    // was skipped, 2 that it was called again.
    if (app.closeMessages < 1) s.Fail("the run ended without WM_CLOSE");
    if (app.shutdowns != 1) s.Fail("the shutdown ran " + std::to_string(app.shutdowns) + " times");
    if (app.mainWindow != nullptr && IsWindow(app.mainWindow)) s.Fail("the window outlived the run");
    if (app.device != nullptr || app.direct3d != nullptr) s.Fail("the device or Direct3D object outlived the run");
    if (app.probeVertexBuffer || app.texQuadVertexBuffer || app.pointTexture || app.overlayTexture || app.font)
        s.Fail("a probe resource outlived the run");
    for (const std::string& leak : s.log.LeakedReferences()) s.Fail(leak);
}

}  // namespace soak
