// Native input as messages (menu choices, the context click, the close box, moves,
// the pointer) and the modal loops of message boxes and popup menus.
#include "platform/display/headless_display.h"
#include "tests/win/win_fixture.h"

namespace wintest {
namespace {

using platform::display::HeadlessDisplay;
using platform::display::MessageBoxRecord;
using platform::display::PopupMenuRecord;

// Feeds native input to one captioned window through the headless display and checks which
// messages reach its window procedure and in which order. The constructor makes the window with
// menu 141, drains the queue and discards the log, so a test body starts with nothing pending and
// nothing recorded. Messages sent during a display call are in the log as soon as it returns,
// while posted ones appear only after DrainQueue. Several tests therefore read the log once before
// and once after draining, to tell the two kinds apart.
class InputTest : public WinTest {
protected:
    InputTest() {
        handler = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            // lParam holds a pointer to the limits to be filled in. This minimum is the 100 by 100
            // that the undersized resize request ends up with.
            if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {100, 100};
            return std::nullopt;
        };
        // The move test depends on 518 by 430: its first target rectangle has the same size, so it
        // is a pure move.
        window = MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 518, 430,
                            LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(141)));
        // Draining must come before Take, because dispatching what creation left behind adds
        // entries to the log.
        DrainQueue();
        Take();
    }
    HWND window = nullptr;
};

TEST_F(InputTest, AMenuChoiceRunsTheMenuLoopThenPostsTheCommand) {
    EXPECT_TRUE(display.ChooseMenu(window, 40019));
    std::vector<Received> got = Take();
    ASSERT_EQ(got.size(), 2u) << "the command is posted, not sent";
    EXPECT_EQ(got[0].message, WM_ENTERMENULOOP);
    // FALSE means the loop belongs to the menu bar; a popup shown with TrackPopupMenuEx reports
    // TRUE.
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(got[1].message, WM_EXITMENULOOP);
    DrainQueue();
    got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_COMMAND);
    // The high word 0 marks a menu as the source; an accelerator would put 1 there.
    EXPECT_EQ(got[0].wParam, MAKEWPARAM(40019, 0));

    // The greyed item cannot be chosen; the menu still opens and closes.
    EXPECT_FALSE(display.ChooseMenu(window, 40013));
    // An id that menu 141 does not contain fails in the same way as a greyed one.
    EXPECT_FALSE(display.ChooseMenu(window, 4242));
    DrainQueue();
    // The log is read after draining, so a command posted by either refused choice would show up
    // between or after these two pairs.
    EXPECT_EQ(TakeMessages(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_ENTERMENULOOP,
                                                 WM_EXITMENULOOP}));
}

TEST_F(InputTest, ARightClickAsksForTheContextMenuAtItsScreenPosition) {
    RECT outer{};
    GetWindowRect(window, &outer);
    display.RightClick(window, POINT{10, 20});
    DrainQueue();
    std::vector<Received> menus = Only(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 1u);
    POINT screen{10, 20};
    ClientToScreen(window, &screen);
    EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(window));
    // lParam packs x in the low word and y in the high word. LOWORD and HIWORD are unsigned, so
    // this comparison needs screen positions that are not negative.
    EXPECT_EQ(LOWORD(menus[0].lParam), screen.x);
    EXPECT_EQ(HIWORD(menus[0].lParam), screen.y);
    EXPECT_GT(screen.x, outer.left);
}

TEST_F(InputTest, TheCloseBoxClosesThroughTheSystemCommand) {
    display.ClickCloseBox(window);
    DrainQueue();
    std::vector<UINT> got = TakeMessages();
    // At least one more message follows WM_DESTROY, but only the first three have a fixed place
    // here.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], static_cast<UINT>(WM_SYSCOMMAND));
    // The handler answers neither message, so default processing turns the system command into
    // WM_CLOSE and WM_CLOSE into destruction.
    EXPECT_EQ(got[1], static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(got[2], static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(InputTest, AMoveOrResizeIsBracketedAndKeepsTheSmallestSize) {
    display.MoveWindowTo(window, RECT{200, 100, 718, 530});
    // 718 - 200 = 518 and 530 - 100 = 430, the size the window already has, hence no WM_SIZE
    // between the brackets.
    EXPECT_EQ(TakeMessages(), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);

    // Asks for 50 by 20, below the minimum in both directions, so both are raised to 100.
    display.MoveWindowTo(window, RECT{200, 100, 250, 120});
    std::vector<Received> sizes = Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 100);
    // WM_SIZE carries the client size, which is the outer width of 100 less 6 for the left and
    // right frame.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 100 - 6);
}

TEST_F(InputTest, PointerMotionSetsTheClassCursorAndPostsTheMove) {
    display.MovePointer(window, POINT{30, 40});
    // Taken before draining: WM_SETCURSOR is sent during the call, while the mouse move is still
    // waiting in the queue.
    std::vector<Received> got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SETCURSOR);
    EXPECT_EQ(LOWORD(got[0].lParam), HTCLIENT);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(display.CursorVisible());
    DrainQueue();
    std::vector<Received> moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(LOWORD(moves[0].lParam), 30);
    EXPECT_EQ(HIWORD(moves[0].lParam), 40);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // GetCursorPos reports screen coordinates, so they are converted back before comparing with
    // the client point passed in.
    ScreenToClient(window, &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);

    // A window that hides the cursor over itself.
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_SETCURSOR) return std::nullopt;
        SetCursor(nullptr);
        // TRUE stops further cursor processing; otherwise the default procedure would put the
        // class cursor back.
        return TRUE;
    };
    display.MovePointer(window, POINT{31, 40});
    EXPECT_FALSE(display.CursorVisible());
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(InputTest, MessageBoxesAreAnsweredAndLoggedWhileOtherWindowsKeepGettingMessages) {
    // Leaves a paint and a posted message pending, so that only the box's own loop can deliver
    // them before the responder looks.
    InvalidateRect(window, nullptr, FALSE);
    PostMessageA(window, WM_USER, 0, 0);
    bool delivered = false;
    // Runs inside each MessageBoxA call and overwrites the flag every time, so the flag must be
    // checked before the second box opens.
    display.SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        delivered = !Only(WM_PAINT).empty() && !Only(WM_USER).empty();
        // MB_OKCANCEL is a single bit. The first box has MB_OK, which is 0, plus an icon flag and
        // gets IDOK; the second has the bit set and gets IDCANCEL.
        return box.type & MB_OKCANCEL ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Could not reset.", "Tessary", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(MessageBoxA(window, "Sure?", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(window)) << "the owner is enabled again";
    ASSERT_EQ(display.MessageBoxes().size(), 2u);
    const MessageBoxRecord& first = display.MessageBoxes()[0];
    EXPECT_EQ(first.text, "Could not reset.");
    EXPECT_EQ(first.caption, "Tessary");
    EXPECT_EQ(first.type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(first.result, IDOK);
    // The second box passed a null caption, which is logged as the standard title.
    EXPECT_EQ(display.MessageBoxes()[1].caption, "Error");
    EXPECT_EQ(display.MessageBoxes()[1].owner, window);
}

TEST_F(InputTest, TheDefaultMessageBoxAnswerIsOkWithTheTextOnStandardError) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Not enough memory.", "Tessary", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tessary: Not enough memory.\n");
}

TEST_F(InputTest, APopupMenuRunsItsLoopAndPostsTheChosenCommandAfterwards) {
    HMENU context = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(142));
    HMENU popup = GetSubMenu(context, 0);
    display.SetPopupMenuResponder([&](HeadlessDisplay&, const PopupMenuRecord&) -> uint16_t { return 40006; });
    // Without TPM_RETURNCMD the result only says that the call succeeded; the choice arrives as a
    // posted WM_COMMAND.
    ASSERT_TRUE(TrackPopupMenuEx(popup, TPM_VERTICAL, 300, 200, window, nullptr));
    ASSERT_EQ(display.PopupMenus().size(), 1u);
    const PopupMenuRecord shown = display.PopupMenus()[0];
    EXPECT_EQ(shown.owner, window);
    EXPECT_EQ(shown.menu, popup);
    EXPECT_EQ(shown.screen.x, 300);
    EXPECT_EQ(shown.screen.y, 200);
    EXPECT_EQ(shown.flags, TPM_VERTICAL);
    EXPECT_EQ(shown.chosen, 40006);
    std::vector<Received> got = Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_ENTERMENULOOP);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(got[1].message, WM_EXITMENULOOP);
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(TRUE));
    DrainQueue();
    got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_COMMAND);
    EXPECT_EQ(got[0].wParam, MAKEWPARAM(40006, 0));

    // TPM_RETURNCMD hands the id back instead; an item not in the popup is no choice.
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 0, 0, window, nullptr), 40006);
    // 40019 belongs to menu 141 and is absent from this popup, so the answer counts as no choice.
    display.SetPopupMenuResponder([](HeadlessDisplay&, const PopupMenuRecord&) -> uint16_t { return 40019; });
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 0, 0, window, nullptr), 0);
    display.SetPopupMenuResponder(nullptr);
    // With no responder nothing is chosen, yet showing the menu still succeeds.
    EXPECT_TRUE(TrackPopupMenuEx(popup, 0, 0, 0, window, nullptr));
    DrainQueue();
    EXPECT_TRUE(Only(WM_COMMAND).empty());
    // One posted choice, two TPM_RETURNCMD calls and one call without a choice: each is logged.
    EXPECT_EQ(display.PopupMenus().size(), 4u);
    DestroyMenu(context);
}

TEST_F(InputTest, InputForDeadOrForeignHandlesIsIgnored) {
    HWND gone = MakeWindow();
    DestroyWindow(gone);
    // Drops what creating and destroying the window recorded, so the final check sees only what
    // the calls below cause.
    Take();
    auto& sink = display;
    sink.PressKey(gone, 'M');
    sink.ChooseMenu(gone, 40019);
    sink.RightClick(gone, POINT{1, 1});
    sink.MovePointer(gone, POINT{1, 1});
    sink.MoveWindowTo(gone, RECT{0, 0, 10, 10});
    sink.Minimise(gone);
    sink.SetFocus(gone, true);
    sink.ClickCloseBox(gone);
    sink.Expose(gone);
    sink.Expose(reinterpret_cast<HWND>(0x4321));
    // Zero shows that nothing was posted; the empty log after it shows that nothing was sent
    // either.
    EXPECT_EQ(DrainQueue(), 0);
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace wintest
