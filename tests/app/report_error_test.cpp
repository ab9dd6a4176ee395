/*
 * Follows an error code to its message text, to the box shown for it and to what the report does
 * to the window and device. ErrorMessageText is a plain lookup, and ReportError adds the sentence
 * chosen by the notice, shows the box and returns the code unchanged. A fatal notice also tears
 * the scene down before returning. Tests that need a window create the scene first and then clear
 * its record, so start-up calls do not mix with those of the report.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/shell_scene.h"

namespace {

using tessary_test::ShellTest;

// Both sentences start with an empty line because they are joined directly to the end of a
// message.
const char* const fatalSentence = "\n\nThis sample will now exit.";
const char* const fallbackSentence =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D feature "
    "set, but runs very slowly.";
const char* const generic = "Generic application error. Enable\ndebug output for detailed information.";

TEST(ErrorMessageText, LooksCodesUpExactlyAndFallsBackToTheGenericText) {
    struct Case {
        HRESULT code;
        const char* text;
    };
    // Codes without an entry of their own, S_OK among them, get the generic text, so the lookup
    // does not tell success from an unknown failure.
    const Case cases[] = {
        {E_OUTOFMEMORY, "Not enough memory."},
        {AppErrNoUsableDevice, "Could not find any compatible Direct3D\ndevices."},
        {AppErrDesktopModeUnusable,
         "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
         "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample."},
        {AppErrLeakedReferences,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {AppErrResourcesFailed, "Could not load required media."},
        {AppErrResetFailed, "Could not reset the Direct3D device."},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {E_FAIL, generic},
        {static_cast<HRESULT>(0x82000002u), generic},  // the gap in the system's own codes
        {static_cast<HRESULT>(0x8200000Du), generic},
        {S_OK, generic},
    };
    for (const Case& c : cases) EXPECT_STREQ(ErrorMessageText(c.code), c.text) << std::hex << c.code;
}

TEST(ErrorMessageText, LongestMessageWithTheLongestSentenceFitsTheBuffer) {
    const size_t longest = std::string(ErrorMessageText(AppErrDirect3DUnavailable)).size();
    EXPECT_EQ(longest, 230u);
    // 230 characters plus the 129 of the fallback sentence make 359. The strict comparison keeps
    // room for the terminating null.
    EXPECT_LT(longest + std::string(fallbackSentence).size(), 512u);
}

class ReportErrorTest : public ShellTest {};

TEST_F(ReportErrorTest, NoticesChooseTheSentenceAndTheIconAndReturnTheCode) {
    struct Case {
        HRESULT code;
        ErrorNotice notice;
        std::string text;
        UINT type;
    };
    // The value 7 is none of the named notices used here: it adds no sentence and gets the warning
    // icon.
    const Case cases[] = {
        {E_FAIL, NoticeFatal, std::string(generic) + fatalSentence, MB_OK | MB_ICONERROR},
        {D3DERR_OUTOFVIDEOMEMORY, NoticeReferenceFallback, std::string("Not enough video memory.") + fallbackSentence,
         MB_OK | MB_ICONWARNING},
        {AppErrResetFailed, static_cast<ErrorNotice>(7), "Could not reset the Direct3D device.",
         MB_OK | MB_ICONWARNING},
    };
    // No scene has been created, so the fatal first case has no window to close and the boxes have
    // no owner.
    for (const Case& c : cases) EXPECT_EQ(scene->ReportError(c.code, c.notice), c.code);
    const auto& boxes = display().MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, cases[i].text);
        EXPECT_EQ(boxes[i].type, cases[i].type);
        EXPECT_EQ(boxes[i].caption, "Tessary");
        EXPECT_EQ(boxes[i].owner, nullptr);
    }
}

TEST_F(ReportErrorTest, FatalReportClosesTheWindowBeforeItReturns) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    scene->ClearSlots();
    EXPECT_EQ(scene->ReportError(AppErrResourcesFailed, NoticeFatal), AppErrResourcesFailed);
    // Volatile resources go before the device's own, and the final shutdown comes last.
    EXPECT_EQ(scene->Slots(),
              (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources", "ShutdownOnce"}));
    EXPECT_FALSE(IsWindow(scene->mainWindow));
    EXPECT_EQ(scene->device, nullptr);
    EXPECT_EQ(scene->direct3d, nullptr);
    MSG msg{};
    // Closing the window queued the quit message; PM_REMOVE takes it off so that it cannot reach a
    // later message loop on this thread.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ReportErrorTest, WarningLeavesTheWindowOpen) {
    StandardAdapter("Card");
    ASSERT_EQ(CreateScene(), S_OK);
    scene->ClearSlots();
    scene->ReportError(D3DERR_OUTOFVIDEOMEMORY, NoticeReferenceFallback);
    EXPECT_TRUE(IsWindow(scene->mainWindow));
    EXPECT_TRUE(scene->Slots().empty());
    EXPECT_NE(scene->device, nullptr);
}

}  // namespace
