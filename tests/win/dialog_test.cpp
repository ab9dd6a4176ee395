// Dialog 144 built and run modally, driven through the headless display's dialog
// responder as a user would drive it: combo lists, radio groups, disabled
// controls, the owner's state, the keyboard, and bad ids.
#include "tests/win/win_fixture.h"

namespace wintest {
namespace {

using platform::display::HeadlessDisplay;

// These ids have to match the controls in the template of dialog 144, since the tests and the
// procedure find controls by id alone.
enum : int { kAdapterList = 1002, kDeviceList = 1000, kModeList = 1003, kSampleList = 1005, kWindowRadio = 1016,
             kFullscreenRadio = 1018 };

// A dialog procedure in the manner of the device dialog: it rebuilds the adapter list
// from its working value on every command, and takes a pick on CBN_SELENDOK.
struct Scene {
    // A dialog procedure is a plain function without an object, so its state is static. It
    // outlives each dialog and can be checked after Run has returned.
    static inline std::vector<std::pair<WORD, WORD>> commands;  // (id, notification)
    static inline LPARAM initParam = 0;
    static inline int adapter = 0;

    // The reset also drops the selection, so it is set again from `adapter`. Item data is 100 plus
    // the index, which gives "Gamma" 102. None of these messages sends a notification back, so
    // refilling inside WM_COMMAND does not call itself again.
    static void Refill(HWND dialog) {
        SendDlgItemMessageA(dialog, kAdapterList, CB_RESETCONTENT, 0, 0);
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 3; ++i) {
            LRESULT at = SendDlgItemMessageA(dialog, kAdapterList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
            SendDlgItemMessageA(dialog, kAdapterList, CB_SETITEMDATA, static_cast<WPARAM>(at), 100 + i);
            if (i == adapter) SendDlgItemMessageA(dialog, kAdapterList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
    }

    static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_INITDIALOG:
            initParam = lParam;
            Refill(dialog);
            CheckDlgButton(dialog, kWindowRadio, BST_CHECKED);
            return TRUE;
        case WM_COMMAND:
            // Logged before it is handled, so the command that closes the dialog is in the list
            // too.
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // 77 is not a button id, so a test that gets it knows that the result came through
                // EndDialog. Returning here also skips the refill once the dialog is ending.
                EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : IDCANCEL);
                return TRUE;
            }
            // The pick has to be read on this notification, because the refill below rebuilds the
            // list at once. After a pick of item 2, `adapter` is 2 and Refill selects 2 again; the
            // CBN_SELCHANGE that follows only causes another refill.
            if (HIWORD(wParam) == CBN_SELENDOK && LOWORD(wParam) == kAdapterList)
                adapter = static_cast<int>(SendDlgItemMessageA(dialog, kAdapterList, CB_GETCURSEL, 0, 0));
            Refill(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
};

class DialogTest : public WinTest {
protected:
    DialogTest() {
        // The static members would otherwise still hold what an earlier test logged and picked.
        // initParam needs no reset, as WM_INITDIALOG writes it in each run.
        Scene::commands.clear();
        Scene::adapter = 0;
        owner = MakeWindow();
        DrainQueue();
        Take();
    }
    // The responder is set first because DialogBoxParamA returns only when the dialog has ended.
    // The responder runs inside that call, so it may capture locals of the test by reference. An
    // ASSERT that fails in it leaves only the responder; the checks after Run still take place.
    INT_PTR Run(HeadlessDisplay::DialogResponder responder, LPARAM param = 0) {
        display.SetDialogResponder(std::move(responder));
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(144), owner, Scene::Procedure, param);
    }
    LRESULT Item(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
    }
    HWND owner = nullptr;
};

TEST_F(DialogTest, APickReachesTheProcedureBeforeItsListIsRebuilt) {
    INT_PTR result = Run(
        [](HeadlessDisplay& d, HWND dialog) {
            ASSERT_TRUE(d.PickComboItem(dialog, kAdapterList, 2));
            ASSERT_TRUE(d.ClickButton(dialog, IDOK));
        },
        0x5150);
    EXPECT_EQ(result, 77);
    // The last argument of DialogBoxParamA arrives as the lParam of WM_INITDIALOG.
    EXPECT_EQ(Scene::initParam, 0x5150);
    EXPECT_EQ(Scene::adapter, 2);
    // One pick makes two commands, and the refill on each of them adds none.
    EXPECT_EQ(Scene::commands, (std::vector<std::pair<WORD, WORD>>{
                                   {kAdapterList, CBN_SELENDOK}, {kAdapterList, CBN_SELCHANGE}, {IDOK, BN_CLICKED}}));
}

TEST_F(DialogTest, ComboListsKeepInsertionOrderAndItemData) {
    Run([this](HeadlessDisplay& d, HWND dialog) {
        // The list the procedure filled: in insertion order, with its data, "Alpha" selected.
        ASSERT_EQ(Item(dialog, kAdapterList, CB_GETCOUNT), 3);
        EXPECT_EQ(Item(dialog, kAdapterList, CB_GETCURSEL), 0);
        char text[16] = {};
        // The result is the length without the terminating zero, 4 for "Beta", so the buffer needs
        // room for one more.
        EXPECT_EQ(Item(dialog, kAdapterList, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
        EXPECT_STREQ(text, "Beta");
        EXPECT_EQ(Item(dialog, kAdapterList, CB_GETLBTEXTLEN, 2), 5);
        EXPECT_EQ(Item(dialog, kAdapterList, CB_GETITEMDATA, 2), 102);

        // An empty list has no selection; unsorted lists keep insertion order.
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), CB_ERR);
        const char* texts[] = {"none", "4 samples", "2 samples"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Item(dialog, kSampleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i])), i);
            Item(dialog, kSampleList, CB_SETITEMDATA, static_cast<WPARAM>(i), i * 10);
        }
        // Adding items selects none of them.
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_SETCURSEL, 2), 2);
        // Item data follows its item when an earlier one goes.
        EXPECT_EQ(Item(dialog, kSampleList, CB_DELETESTRING, 0), 2);
        // With "none" gone, "4 samples" moves from index 1 to 0 and brings its data 10 along; the
        // selected "2 samples" moves from 2 to 1.
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETITEMDATA, 0), 10);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), 1) << "the selection follows its item";
        EXPECT_EQ(Item(dialog, kSampleList, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
        // The insertion at the front pushes both items back by one: the data 10 is at index 1
        // again and the selection at 2.
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETITEMDATA, 1), 10);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), 2);

        // Out of range: CB_ERR, and a selection out of range clears the selection.
        EXPECT_EQ(Item(dialog, kSampleList, CB_SETCURSEL, 3), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), CB_ERR);
        // An index of -1 is the usual way to clear a selection. It returns CB_ERR even then, so
        // the result does not tell success from failure.
        EXPECT_EQ(Item(dialog, kSampleList, CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETITEMDATA, 3), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_SETITEMDATA, static_cast<WPARAM>(-1), 5), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text)), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETLBTEXTLEN, 9), CB_ERR);
        EXPECT_EQ(Item(dialog, kSampleList, CB_DELETESTRING, 9), CB_ERR);
        // A null text is refused and adds no item.
        EXPECT_EQ(Item(dialog, kSampleList, CB_ADDSTRING, 0, 0), CB_ERR);

        EXPECT_EQ(Item(dialog, kSampleList, CB_RESETCONTENT), CB_OKAY);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCOUNT), 0);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), CB_ERR);
        // A pick of an item that does not exist does nothing.
        d.PickComboItem(dialog, kSampleList, 0);
        EXPECT_EQ(Item(dialog, kSampleList, CB_GETCURSEL), CB_ERR);
        d.ClickButton(dialog, IDCANCEL);
    });
    // Only the Cancel click is logged: messages sent straight to a list do not notify the
    // procedure, and neither did the pick from the empty list.
    EXPECT_EQ(Scene::commands, (std::vector<std::pair<WORD, WORD>>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogTest, AClickOnARadioButtonChecksItAndUnchecksItsGroup) {
    Run([](HeadlessDisplay& d, HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, kWindowRadio), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kFullscreenRadio), BST_UNCHECKED);
        // The command from this click makes the procedure refill the adapter list only, so the
        // changed radio buttons are the work of the click itself.
        d.ClickButton(dialog, kFullscreenRadio);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kWindowRadio), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kFullscreenRadio), BST_CHECKED);
        d.ClickButton(dialog, kFullscreenRadio);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kFullscreenRadio), BST_CHECKED) << "a second click keeps it checked";
        d.ClickButton(dialog, kWindowRadio);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kWindowRadio), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kFullscreenRadio), BST_UNCHECKED);
        // BM_SETCHECK sets one button and leaves the group alone, as the program expects.
        CheckDlgButton(dialog, kFullscreenRadio, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kWindowRadio), BST_CHECKED);
        d.ClickButton(dialog, IDCANCEL);
    });
    // Each click is reported, even the second one on a button already checked, while
    // CheckDlgButton reports nothing.
    EXPECT_EQ(Scene::commands,
              (std::vector<std::pair<WORD, WORD>>{{kFullscreenRadio, BN_CLICKED}, {kFullscreenRadio, BN_CLICKED},
                                                  {kWindowRadio, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogTest, DisabledControlsAndADisabledDialogTakeNoInput) {
    Run([this](HeadlessDisplay& d, HWND dialog) {
        EnableWindow(GetDlgItem(dialog, kAdapterList), FALSE);
        EnableWindow(GetDlgItem(dialog, kWindowRadio), FALSE);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kAdapterList)));
        d.PickComboItem(dialog, kAdapterList, 1);
        d.ClickButton(dialog, kFullscreenRadio);  // enabled: works
        d.ClickButton(dialog, kWindowRadio);      // disabled: ignored
        // The radio click made the procedure refill this list, but from an `adapter` that is still
        // 0, as the pick never reached it.
        EXPECT_EQ(Item(dialog, kAdapterList, CB_GETCURSEL), 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kFullscreenRadio), BST_CHECKED);
        // The OK button itself stays enabled; disabling its dialog is enough to keep the click
        // from it.
        EnableWindow(dialog, FALSE);
        d.ClickButton(dialog, IDOK);
        EXPECT_TRUE(IsWindow(dialog)) << "OK of a disabled dialog does nothing";
        // Without this the Cancel click would be ignored as well.
        EnableWindow(dialog, TRUE);
        d.ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Scene::commands,
              (std::vector<std::pair<WORD, WORD>>{{kFullscreenRadio, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogTest, TheOwnerIsDisabledButKeepsPaintingWhileTheDialogRuns) {
    // Both messages are left waiting before the dialog opens, so it is the dialog's own message
    // loop that has to deliver them to the owner.
    InvalidateRect(owner, nullptr, FALSE);
    PostMessageA(owner, WM_USER, 9, 0);
    // Each flag starts opposite to the value expected below, so the test fails if the responder
    // never runs.
    bool sawPaint = false, sawPosted = false, ownerEnabled = true, ownerHadFocus = false;
    HWND shownDialog = nullptr;
    INT_PTR result = Run([&](HeadlessDisplay& d, HWND dialog) {
        // The responder acts on an idle turn: the owner's messages have been handled.
        shownDialog = dialog;
        sawPaint = !Only(WM_PAINT).empty();
        sawPosted = !Only(WM_USER).empty();
        ownerEnabled = IsWindowEnabled(owner);
        ownerHadFocus = platform::win::HasFocus(owner);
        EXPECT_EQ(GetForegroundWindow(), dialog);
        EXPECT_EQ(GetParent(dialog), owner);
        Take();
        d.PressKey(owner, 'M');  // the owner takes no keys
        d.ClickCloseBox(owner);
    });
    // The responder presses no button of the dialog, so the display ends it with Cancel.
    EXPECT_EQ(result, IDCANCEL) << "the default answer is the Cancel button";
    EXPECT_TRUE(sawPaint);
    EXPECT_TRUE(sawPosted);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(ownerHadFocus) << "a window has the focus while its dialog has it";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    // The click on the owner's close box had no effect, so the owner still exists.
    EXPECT_TRUE(IsWindow(owner));
    EXPECT_TRUE(Only(WM_KEYDOWN).empty());
    EXPECT_TRUE(Only(WM_CLOSE).empty());
    // The dialog window is destroyed by the time DialogBoxParamA returns. From here on the handle
    // serves only for comparison and as an example of a dead handle.
    EXPECT_FALSE(IsWindow(shownDialog));
    EXPECT_EQ(display.DialogsOpened(), std::vector<HWND>{shownDialog});
    // Looking up a control through a destroyed dialog gives null.
    EXPECT_EQ(GetDlgItem(shownDialog, IDOK), nullptr);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancelAndEnterPressesTheDefaultButton) {
    struct Case {
        std::function<void(HeadlessDisplay&, HWND)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {[](HeadlessDisplay& d, HWND dialog) { d.PressKey(dialog, VK_ESCAPE); }, IDCANCEL},
        {[](HeadlessDisplay& d, HWND dialog) { d.ClickCloseBox(dialog); }, IDCANCEL},
        {[](HeadlessDisplay& d, HWND dialog) { d.PressKey(GetDlgItem(dialog, kModeList), VK_RETURN); }, 77},
        // A responder that does nothing: the display closes the dialog itself.
        {[](HeadlessDisplay&, HWND) {}, IDCANCEL},
    };
    // The fixture clears the log once per test, but each case here runs a dialog of its own, so it
    // is cleared for each.
    for (const Case& c : cases) {
        Scene::commands.clear();
        EXPECT_EQ(Run(c.act), c.result);
        // Each way of closing gives exactly one command. The key cases look the same as a click,
        // because the notification is BN_CLICKED for them too. Enter is sent to the mode list and
        // still reaches the default button, whose branch in the procedure returns 77.
        ASSERT_EQ(Scene::commands.size(), 1u);
        EXPECT_EQ(Scene::commands[0].second, BN_CLICKED);
    }
}

TEST_F(DialogTest, TemplateUnitsBecomePixelsOfTheDialogFont) {
    Run([](HeadlessDisplay& d, HWND dialog) {
        RECT client{}, outer{};
        GetClientRect(dialog, &client);
        GetWindowRect(dialog, &outer);
        // The numbers fit a font with base units of 6 by 13 pixels, where a horizontal unit is 6/4
        // and a vertical one 13/8 of a pixel: 267 * 6 / 4 = 400.5, rounded to 401, and 138 * 13 /
        // 8 = 224.25, rounded to 224.
        EXPECT_EQ(client.right, 401);   // 267 units
        EXPECT_EQ(client.bottom, 224);  // 138 units
        // DS_CENTER: centred on the owner's monitor.
        EXPECT_NEAR(outer.left + outer.right, 1920, 1);
        // Two opposite edges add up to twice the centre, so 1080 stands for a centre at y = 540.
        // The tolerance of 1 covers an odd size, which cannot be centred exactly.
        EXPECT_NEAR(outer.top + outer.bottom, 1080, 1);
        char caption[32] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Select Device");

        std::vector<platform::win::ControlView> controls = platform::win::DialogControls(dialog);
        // Must stop here on a different count, since the code below indexes both this list and the
        // 14 expected kinds.
        ASSERT_EQ(controls.size(), 14u);
        using platform::win::ControlKind;
        const ControlKind kinds[] = {ControlKind::GroupBox,  ControlKind::Static,      ControlKind::ComboBox,
                                     ControlKind::Static,    ControlKind::ComboBox,    ControlKind::GroupBox,
                                     ControlKind::RadioButton, ControlKind::RadioButton, ControlKind::ComboBox,
                                     ControlKind::GroupBox,  ControlKind::Static,      ControlKind::ComboBox,
                                     ControlKind::DefPushButton, ControlKind::PushButton};
        for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i].kind, kinds[i]) << i;
        const platform::win::ControlView& ok = controls[12];
        EXPECT_EQ(ok.id, IDOK);
        EXPECT_EQ(ok.text, "OK");
        // By the same scale 210 * 6 / 4 = 315, and 10 * 13 / 8 = 16.25 gives 16.
        EXPECT_EQ(ok.rect.left, 315);  // 210 units
        EXPECT_EQ(ok.rect.top, 16);    // 10 units
        EXPECT_EQ(ok.rect.right - ok.rect.left, 75);
        EXPECT_EQ(ok.rect.bottom - ok.rect.top, 23);
        EXPECT_EQ(controls[2].items, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        EXPECT_EQ(controls[2].selection, 0);
        // The window radio button, which the procedure checked in WM_INITDIALOG.
        EXPECT_TRUE(controls[6].checked);
        EXPECT_EQ(controls[0].id, -1);
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kModeList)), kModeList);
        d.ClickButton(dialog, IDCANCEL);
    });
}

TEST_F(DialogTest, BadTemplatesProceduresAndIdsFail) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    // Three ways to fail before a dialog opens: a template id that does not exist, no procedure,
    // and an owner handle that is no window. Each gives -1, which neither 77 nor IDCANCEL can be
    // mistaken for.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(145), owner, Scene::Procedure, 0), -1);
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(144), owner, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(144), reinterpret_cast<HWND>(0x99), Scene::Procedure, 0), -1);
    // A failed call must not leave the owner disabled, as no dialog is there to enable it again.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(EndDialog(owner, 1)) << "not a dialog";
    EXPECT_FALSE(EndDialog(nullptr, 1));
    Run([](HeadlessDisplay& d, HWND dialog) {
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
        // The result for a missing control is 0, not CB_ERR, so a count of 0 does not prove that
        // the list exists. The same holds for IsDlgButtonChecked below, where 0 is also
        // BST_UNCHECKED.
        EXPECT_EQ(SendDlgItemMessageA(dialog, 4242, CB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(CheckDlgButton(dialog, 4242, BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4242), 0u);
        EXPECT_FALSE(d.PickComboItem(dialog, 4242, 0));
        EXPECT_FALSE(d.ClickButton(dialog, 4242));
        // The dialog is a top-level window and has no control id.
        EXPECT_EQ(GetDlgCtrlID(dialog), 0);
        EXPECT_TRUE(platform::win::DialogControls(GetDlgItem(dialog, IDOK)).empty());
        d.ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(GetDlgItem(nullptr, IDOK), nullptr);
    // A plain window has no dialog controls to list, just as the OK button above has none.
    EXPECT_TRUE(platform::win::DialogControls(owner).empty());
}

}  // namespace
}  // namespace wintest
