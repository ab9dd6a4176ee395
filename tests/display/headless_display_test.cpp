// The headless display: its monitors and modes, presented images, and a script
// driving a whole message loop the way the program's main loop runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/fullscreen_view.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "platform/win/win.h"
#include "tests/support/headless_session.h"

namespace {

using platform::display::DisplayMode;
using platform::display::HeadlessDisplay;
using platform::display::Image;
using platform::display::Monitor;

// Collapses runs of equal neighbours and keeps the order, so the 52 default modes become 13 sizes.
// A size that came back after a different one would be listed twice, which means the comparisons
// below also check that the modes of one size stand together.
std::vector<std::pair<uint32_t, uint32_t>> Resolutions(const std::vector<DisplayMode>& modes) {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (const DisplayMode& m : modes)
        if (sizes.empty() || sizes.back() != std::make_pair(m.width, m.height)) sizes.emplace_back(m.width, m.height);
    return sizes;
}

TEST(HeadlessMonitors, OneFullHdMonitorWithTheStandardModesThatFit) {
    HeadlessDisplay d;
    ASSERT_EQ(d.MonitorCount(), 1u);
    Monitor m = d.GetMonitor(0);
    EXPECT_EQ(m.name, "Headless monitor 0");
    EXPECT_EQ(m.bounds.right, 1920);
    EXPECT_EQ(m.bounds.bottom, 1080);
    EXPECT_EQ(m.desktop.width, 1920u);
    EXPECT_EQ(m.desktop.height, 1080u);
    EXPECT_EQ(m.desktop.refreshRate, 60u);
    EXPECT_EQ(m.desktop.format, 22);
    EXPECT_EQ(Resolutions(m.modes), (std::vector<std::pair<uint32_t, uint32_t>>{
                                        {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 720},
                                        {1280, 800}, {1280, 1024}, {1366, 768}, {1440, 900}, {1600, 900},
                                        {1680, 1050}, {1920, 1080}}));
    // An ASSERT, because the loop below indexes the first four entries. 13 sizes in two formats at
    // two rates make 52 modes.
    ASSERT_EQ(m.modes.size(), 13u * 4u);
    // Each size in X8R8G8B8 and R5G6B5, each at 60 and 75 Hz.
    const DisplayMode first[] = {{640, 400, 60, 22}, {640, 400, 75, 22}, {640, 400, 60, 23}, {640, 400, 75, 23}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.modes[i].format, first[i].format);
        EXPECT_EQ(m.modes[i].refreshRate, first[i].refreshRate);
    }
    // An index past the last monitor gives a record without modes instead of failing.
    EXPECT_EQ(d.GetMonitor(1).modes.size(), 0u);
}

// A wait for a monitor's refresh is counted per monitor; a hook stands in for it
// with the monitor's rate (60 Hz where it gives none). Without a hook the wait
// sleeps, and never ends before the next virtual refresh at that rate.
TEST(HeadlessMonitors, WaitingForARefreshSleepsUntilTheNextOneOrCallsTheHook) {
    // The second monitor is given rate 0, so its hook calls must show the 60 Hz fallback, while
    // the first must show its own 75.
    HeadlessDisplay display({HeadlessDisplay::MakeMonitor(0, 800, 600, 22, 75),
                             HeadlessDisplay::MakeMonitor(1, 800, 600, 22, 0, {800, 0})});
    std::vector<std::pair<uint32_t, uint32_t>> hooked;
    display.SetRefreshHook([&](uint32_t monitor, uint32_t hz) { hooked.emplace_back(monitor, hz); });
    display.WaitForRefresh(0);
    display.WaitForRefresh(1);
    display.WaitForRefresh(1);
    EXPECT_EQ(hooked, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 75}, {1, 60}, {1, 60}}));
    EXPECT_EQ(display.RefreshWaits(0), 1u);
    EXPECT_EQ(display.RefreshWaits(1), 2u);

    display.SetRefreshHook(nullptr);
    using Clock = std::chrono::steady_clock;
    // Integer division: the period is 13333333 ns, cut down from 13333333.3.
    const std::chrono::nanoseconds period(1000000000LL / 75);
    for (int i = 0; i < 3; ++i) {
        const std::chrono::nanoseconds before = Clock::now().time_since_epoch();
        display.WaitForRefresh(0);
        const std::chrono::nanoseconds after = Clock::now().time_since_epoch();
        // Virtual refreshes lie at whole multiples of the period, counted from the clock's epoch.
        // With before at 30000000 ns, 30000000 / 13333333 is 2, so the wait may not end before 3
        // periods, at 39999999 ns. Only the lower bound is tested, since a sleep may overrun on a
        // busy machine.
        EXPECT_GE(after, (before / period + 1) * period) << "returned before the next refresh";
    }
    // One wait that went to the hook plus three that slept: both kinds count.
    EXPECT_EQ(display.RefreshWaits(0), 4u);
    EXPECT_EQ(hooked.size(), 3u);
}

TEST(HeadlessMonitors, AnUnusualMonitorOffersItsOwnSizeAndTestsCanSetEverything) {
    // 1024 x 768 is already too wide for 1000 x 700, so three standard sizes remain and the
    // monitor's own size follows them.
    EXPECT_EQ(Resolutions(HeadlessDisplay::StandardModes(1000, 700)),
              (std::vector<std::pair<uint32_t, uint32_t>>{{640, 400}, {640, 480}, {800, 600}, {1000, 700}}));
    // Nothing standard fits in 320 x 240, so the count is one size times two formats times two
    // rates.
    EXPECT_TRUE(HeadlessDisplay::StandardModes(320, 240).size() == 4u) << "only its own size";

    HeadlessDisplay d({HeadlessDisplay::MakeMonitor(0, 1280, 1024), HeadlessDisplay::MakeMonitor(1, 800, 600, 23, 75,
                                                                                                  {1280, 0})});
    ASSERT_EQ(d.MonitorCount(), 2u);
    EXPECT_EQ(d.GetMonitor(1).bounds.left, 1280);
    EXPECT_EQ(d.GetMonitor(1).desktop.format, 23);
    d.SetDesktopMode(1, {800, 600, 60, 24});
    // Replaces the monitor's mode list instead of adding to it, hence the single mode expected
    // below.
    d.SetModes(1, {{640, 480, 60, 24}});
    EXPECT_EQ(d.GetMonitor(1).desktop.format, 24);
    ASSERT_EQ(d.GetMonitor(1).modes.size(), 1u);
    // The new list replaces both monitors, so the count falls from 2 to 1.
    d.SetMonitors({HeadlessDisplay::MakeMonitor(0, 640, 480)});
    EXPECT_EQ(d.MonitorCount(), 1u);
}

// A small window program for scripts to drive. Procedure turns messages into the flags active and
// redraw, Run reads those flags to choose between polling, waiting and drawing, and the script
// acts through the display. A test that calls Run resets the flags before it makes its window, so
// that whatever messages creation delivers can still set them.
class HeadlessLoop : public ::testing::Test {
protected:
    static LRESULT Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        switch (m) {
        case WM_SIZE:
            // Minimising clears active, which moves Run from polling to a blocking GetMessageA and
            // stops drawing. Any other size message sets it again and asks for a frame.
            active = wp != SIZE_MINIMIZED;
            redraw = true;
            break;
        case WM_PAINT:
            redraw = true;
            break;
        case WM_COMMAND:
            // The low word is the command id for menu choices and accelerator keys alike; the high
            // word tells the two apart and is dropped here.
            commands.push_back(LOWORD(wp));
            redraw = true;
            // The id is already recorded when the box opens, and the box's modal loop runs inside
            // this call, so the main loop stands still until the box is answered.
            if (boxOnCommand) MessageBoxA(nullptr, "command", "Loop", MB_OK);
            return 0;
        case WM_CLOSE:
            DestroyWindow(w);
            // Puts the WM_QUIT in the queue that ends Run; its code 0 arrives as wParam and
            // becomes Run's return value.
            PostQuitMessage(0);
            return 0;
        default:
            break;
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    HWND MakeWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "Loop";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "Loop", "Loop", WS_POPUP | WS_CAPTION | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                               64, 48, nullptr, LoadMenuA(nullptr, MAKEINTRESOURCEA(141)), nullptr, nullptr);
    }

    // The main loop's shape: poll while active, wait while not, draw on idle turns.
    int Run(HWND window) {
        HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        int turns = 0;
        // The limit on turns keeps a polling loop that never sees WM_QUIT from spinning forever.
        while (msg.message != WM_QUIT && ++turns < 10000) {
            // GetMessageA returns 0 for WM_QUIT, which leads to the drawing branch below; nothing
            // is drawn there, because this call is made only while active is false.
            BOOL got = active ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) : GetMessageA(&msg, nullptr, 0, 0);
            if (got) {
                // A key found in the table is sent to the window as WM_COMMAND at once. It must
                // not be dispatched as well, or the window would also get the plain key message.
                if (!TranslateAcceleratorA(window, table, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            } else if (active && redraw) {
                // The single pixel carries the number of script actions still waiting, so a test
                // can read from the pictures alone when each was drawn relative to the script.
                Image frame{1, 1, {static_cast<uint32_t>(session.display.PendingActions())}};
                session.display.Present(window, frame);
                redraw = false;
            }
        }
        return static_cast<int>(msg.wParam);
    }

    tessary::testing::HeadlessSession session;
    // Static because Procedure is a plain callback without access to the fixture object. The
    // values therefore outlive a test, unlike session, which is new for each one.
    static inline bool active = false, redraw = false, boxOnCommand = false;
    static inline std::vector<WORD> commands;
};

TEST_F(HeadlessLoop, AScriptDrivesTheLoopWithAFrameAfterEveryActionAndEndsIt) {
    active = redraw = false;
    commands.clear();
    HeadlessDisplay& d = session.display;
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    std::vector<uint32_t> frames;
    d.SetPresentObserver([&](HWND, const Image& image) { frames.push_back(image.pixels[0]); });
    d.Then([w](HeadlessDisplay& h) { h.PressKey(w, 'M'); });
    d.Then([w](HeadlessDisplay& h) { h.ChooseMenu(w, 40019); });
    d.Then([w](HeadlessDisplay& h) { h.Minimise(w); });
    d.Then([w](HeadlessDisplay& h) { h.Restore(w); });
    d.Then([w](HeadlessDisplay& h) { h.PressKey(w, 'X', platform::display::ModAlt); });

    EXPECT_EQ(Run(w), 0);
    // The frame values are the actions still waiting when the frame was drawn: one
    // frame before the first action and one after each, none while minimised.
    EXPECT_EQ(frames, (std::vector<uint32_t>{5, 4, 3, 1, 0}));
    // The key M and Alt+X arrive through the accelerator table, as 40030 and 40006; 40019 is the
    // menu choice made directly.
    EXPECT_EQ(commands, (std::vector<WORD>{40030, 40019, 40006}));
    EXPECT_FALSE(IsWindow(w));
    // The count can still be read after the window is gone, and matches the five observed frames.
    EXPECT_EQ(d.PresentCount(w), 5u);
    Image last;
    ASSERT_TRUE(d.LastPresented(w, &last)) << "the last picture outlives its window";
    EXPECT_EQ(last.pixels, std::vector<uint32_t>{0});
}

// A message box answered before the loop starts, or while an action's command is
// handled, runs a modal loop of its own; its idle turns are not the main loop's, so
// the next action still comes only after the frame the main loop draws.
TEST_F(HeadlessLoop, IdleTurnsOfAMessageBoxDoNotCountForTheScript) {
    active = redraw = false;
    commands.clear();
    HeadlessDisplay& d = session.display;
    HWND w = MakeWindow();
    std::vector<uint32_t> frames;
    d.SetPresentObserver([&](HWND, const Image& image) { frames.push_back(image.pixels[0]); });
    d.SetMessageBoxResponder([](const platform::display::MessageBoxRecord&) { return IDOK; });
    d.Then([w](HeadlessDisplay& h) { h.PressKey(w, 'M'); });
    d.Then([w](HeadlessDisplay& h) { h.PressKey(w, 'H'); });
    // Were the idle turns of this box counted, the first action could run before the loop had
    // drawn, and the frame with value 2 would be missing below.
    MessageBoxA(nullptr, "before the loop", "Loop", MB_OK);
    boxOnCommand = true;
    EXPECT_EQ(Run(w), 0);
    // The flag is static, so leaving it set would open boxes in later tests.
    boxOnCommand = false;
    // One box before the loop and one for each of the two commands.
    EXPECT_EQ(d.MessageBoxes().size(), 3u);
    EXPECT_EQ(frames, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(commands, (std::vector<WORD>{40030, 40019}));
}

TEST_F(HeadlessLoop, AnExhaustedScriptClosesTheWindowsSoTheLoopEnds) {
    active = redraw = false;
    commands.clear();
    HWND w = MakeWindow();
    session.display.Then([](HeadlessDisplay&) {});  // asks for no frame
    EXPECT_EQ(Run(w), 0);
    EXPECT_FALSE(IsWindow(w));
    // The one frame is the one drawn before the action. The action causes no redraw, so this also
    // shows that the script's end does not wait for another frame.
    EXPECT_EQ(session.display.PresentCount(w), 1u);
    EXPECT_TRUE(commands.empty());
}

TEST_F(HeadlessLoop, ModalAnswersNestInnermostFirst) {
    HWND owner = MakeWindow();
    std::vector<std::string> order;
    session.display.SetMessageBoxResponder([&](const platform::display::MessageBoxRecord& box) {
        order.push_back("box " + box.text);
        return IDOK;
    });
    // Runs while DialogBoxParamA is in its modal loop. The box it opens is answered by the other
    // responder before this one continues, which gives the order checked at the end.
    session.display.SetDialogResponder([&](HeadlessDisplay& h, HWND dialog) {
        order.push_back("dialog");
        MessageBoxA(dialog, "inner", "Tessary", MB_OK);
        order.push_back("dialog again");
        h.ClickButton(dialog, IDOK);
    });
    DLGPROC proc = [](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        // The 5 given here is what DialogBoxParamA returns to its caller.
        if (m == WM_COMMAND && LOWORD(wp) == IDOK) EndDialog(d, 5);
        return m == WM_INITDIALOG || m == WM_COMMAND;
    };
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(144), owner, proc, 0), 5);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog", "box inner", "dialog again"}));
}

TEST(HeadlessPresent, KeepsTheLastImageOfKnownWindowsOnly) {
    tessary::testing::HeadlessSession session;
    HeadlessDisplay& d = session.display;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Plain";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
    Image image;
    EXPECT_FALSE(d.LastPresented(w, &image));
    d.Present(w, Image{2, 1, {0x00FF0000u, 0x0000FF00u}});
    d.Present(w, Image{2, 1, {0x000000FFu, 0x00FFFFFFu}});
    ASSERT_TRUE(d.LastPresented(w, &image));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x000000FFu, 0x00FFFFFFu}));
    EXPECT_EQ(d.PresentCount(w), 2u);
    // Presenting by taking the pixels keeps the new picture, whatever the caller is
    // left with, and the caller's next picture replaces it in turn.
    Image frame{1, 2, {0x00123456u, 0x00654321u}};
    d.PresentTaking(w, &frame);
    // The old contents are not relied on after the taking call, so the frame is assigned afresh;
    // the check that follows shows that this leaves the kept picture alone.
    frame = Image{1, 1, {0x00ABCDEFu}};
    ASSERT_TRUE(d.LastPresented(w, &image));
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x00123456u, 0x00654321u}));
    d.PresentTaking(w, &frame);
    ASSERT_TRUE(d.LastPresented(w, &image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x00ABCDEFu}));
    // Two ordinary presents and two taking ones share one count.
    EXPECT_EQ(d.PresentCount(w), 4u);
    // A made-up handle that no window creation returned: presenting to it keeps no picture and
    // counts nothing.
    HWND stranger = reinterpret_cast<HWND>(0x5555);
    d.Present(stranger, image);
    EXPECT_FALSE(d.LastPresented(stranger, &image));
    EXPECT_EQ(d.PresentCount(stranger), 0u);
    EXPECT_EQ(&platform::display::Current(), &d);
    EXPECT_STREQ(platform::display::Current().Name(), "headless");
}

}  // namespace

namespace {

TEST(FullscreenView, ScalesByTheLargestWholeFactorCentredOnBlack) {
    using platform::display::FitWholeScale;
    struct Case {
        uint32_t iw, ih, aw, ah, scale;
        int32_t x, y;
    };
    // Each row holds the image size, the area size, then the expected scale and corner. For 640 x
    // 480 on 1920 x 1080 the factors are 3 across and 2 down; the smaller wins, and the corner is
    // (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. An image larger than the area, or one
    // with a zero side, gives scale 0 at the origin.
    const Case cases[] = {
        {640, 480, 1920, 1080, 2, 320, 60},
        {640, 400, 1920, 1080, 2, 320, 140},
        {1920, 1080, 1920, 1080, 1, 0, 0},
        {800, 600, 1920, 1080, 1, 560, 240},
        {2560, 1440, 1920, 1080, 0, 0, 0},
        {0, 480, 1920, 1080, 0, 0, 0},
    };
    for (const Case& c : cases) {
        platform::display::Placement p = FitWholeScale(c.iw, c.ih, c.aw, c.ah);
        EXPECT_EQ(p.scale, c.scale) << c.iw << "x" << c.ih;
        EXPECT_EQ(p.x, c.x) << c.iw << "x" << c.ih;
        EXPECT_EQ(p.y, c.y) << c.iw << "x" << c.ih;
    }
    // A 2 x 1 image on a 5 x 4 area: scale 2, at (0, 1), pixels doubled, the rest black.
    Image composed = platform::display::ComposeOnArea(Image{2, 1, {0xA, 0xB}}, 5, 4);
    // The picture is 4 wide on an area of 5; half of the spare column rounds down to 0, so the
    // black column falls on the right.
    EXPECT_EQ(composed.pixels, (std::vector<uint32_t>{0, 0, 0, 0, 0,          //
                                                      0xA, 0xA, 0xB, 0xB, 0,  //
                                                      0xA, 0xA, 0xB, 0xB, 0,  //
                                                      0, 0, 0, 0, 0}));
    // Too wide for even scale 1, yet the image is not dropped: it is shown unscaled from its left
    // edge and cut at the area's border.
    Image clipped = platform::display::ComposeOnArea(Image{3, 1, {1, 2, 3}}, 2, 1);
    EXPECT_EQ(clipped.pixels, (std::vector<uint32_t>{1, 2}));
    Image broken = platform::display::ComposeOnArea(Image{3, 3, {1}}, 2, 2);
    EXPECT_EQ(broken.pixels, (std::vector<uint32_t>{0, 0, 0, 0})) << "too few pixels: nothing is read";
}

TEST_F(HeadlessLoop, CloseWhenIdleEndsARunWithoutAScriptAfterItsFirstFrame) {
    active = redraw = false;
    HWND w = MakeWindow();
    session.display.CloseWhenIdle();
    EXPECT_EQ(Run(w), 0);
    // The close waits for the frame that is due, so exactly one picture is presented.
    EXPECT_EQ(session.display.PresentCount(w), 1u);
}

// With the close at the end of the script switched off, a wait with nothing left
// blocks until Wake, from another thread; a Wake that came first is not lost.
TEST(HeadlessWait, AWaitWithNothingLeftBlocksUntilWoken) {
    HeadlessDisplay d;
    EXPECT_FALSE(d.PumpEvents(true));  // by default: nothing can come
    EXPECT_EQ(d.BlockedWaits(), 0u);

    // Must come before the waits below, which would otherwise return false at once like the first
    // one.
    d.SetCloseWhenScriptEnds(false);
    d.Wake();
    // Uses up the early Wake: the wait in the threaded part below blocks again.
    EXPECT_TRUE(d.PumpEvents(true));  // woken already: no block
    EXPECT_EQ(d.BlockedWaits(), 0u);
    d.PumpEvents(false);  // a poll returns at once, woken or not
    EXPECT_EQ(d.BlockedWaits(), 0u);

    // Waits until the main thread is really blocked before waking it. A Wake sent sooner would be
    // remembered, the wait would return without blocking, and the count of 1 below would fail.
    std::thread waker([&] {
        while (!d.Blocked()) std::this_thread::yield();
        d.Wake();
    });
    EXPECT_TRUE(d.PumpEvents(true));
    waker.join();
    EXPECT_EQ(d.BlockedWaits(), 1u);
    EXPECT_FALSE(d.Blocked());
}

}  // namespace
