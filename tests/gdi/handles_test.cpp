// Device contexts, sections and the handle table: selection, deletion and bad handles.
#include <gtest/gtest.h>

#include "tests/gdi/canvas.h"

namespace {

using gdi_test::Info32;
using gdi_test::MakeFont;
using platform::gdi::LiveObjectCount;

// Follows GDI handles through creation, selection, deletion and misuse. Selecting an object
// returns the one it replaces, and an object that is still selected refuses deletion, so the tests
// put the old object back or delete the DC before they expect a deletion to succeed.
// LiveObjectCount is read before and after a sequence to show that nothing is left behind. Bad
// handles must give each function's own failure value and leave live objects usable.
TEST(DeviceContext, SelectObjectReturnsWhatWasSelectedBefore) {
    size_t before = LiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    BITMAPINFO info = Info32(8, -8);
    void* bits = nullptr;
    HBITMAP a = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP b = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HFONT f = MakeFont(-11);
    ASSERT_NE(bits, nullptr);

    HGDIOBJ defaultBitmap = SelectObject(dc, a);
    ASSERT_NE(defaultBitmap, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, b), b);
    HGDIOBJ defaultFont = SelectObject(dc, f);
    ASSERT_NE(defaultFont, nullptr);
    EXPECT_EQ(SelectObject(dc, defaultFont), f);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));

    // Objects in use stay; once out of the DC they go.
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(SelectObject(dc, defaultBitmap), b);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(DeviceContext, ASectionIsSelectedIntoOneContextAtATime) {
    // The second DC is made from the first but does not share its selections, and it outlives it.
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(first);
    ASSERT_NE(second, nullptr);
    BITMAPINFO info = Info32(4, 4);
    HBITMAP section = CreateDIBSection(first, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(SelectObject(first, section), nullptr);
    // The refused selection must leave the section with the first DC, where it stays until that DC
    // is deleted.
    EXPECT_EQ(SelectObject(second, section), nullptr);
    // Deleting the DC releases its selections: the section can then go.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_NE(SelectObject(second, section), nullptr);
    // The DC goes before the section, since the section is still selected in it.
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(section));
}

TEST(DeviceContext, SettersReturnThePreviousValues) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, 8), 0);  // other mappings are not offered
    // Each setter returns the value stored before it, so the next call on the same setting
    // confirms what this one stored. The order of the calls therefore matters. The first call of
    // each setter shows the default of a fresh DC.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode is refused with 0, which is neither TRANSPARENT nor OPAQUE.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(SetTextAlign(dc, 0), TA_BASELINE);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    DeleteDC(dc);
}

TEST(DeviceContext, StockObjectsAreStableAndSurviveDeletion) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(white, nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), white);
    // Deleting a stock object reports success but has no effect: the same handle is returned
    // afterwards.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetStockObject(12345), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST(DibSection, OnlyValid32BitDescriptionsAreAccepted) {
    struct Case {
        const char* what;
        LONG width, height;
        WORD bits;
        DWORD compression;
        WORD planes;
    };
    // Each row spoils an otherwise valid 8 by 8 description. The "too large" row has 65536 * 65536
    // = 2^32 pixels, a product that wraps to 0 in 32 bits, and INT32_MIN cannot be negated to get
    // a row count.
    const Case cases[] = {
        {"24 bits", 8, 8, 24, BI_RGB, 1},
        {"bit fields", 8, 8, 32, 3, 1},
        {"no width", 0, 8, 32, BI_RGB, 1},
        {"negative width", -8, 8, 32, BI_RGB, 1},
        {"no height", 8, 0, 32, BI_RGB, 1},
        {"two planes", 8, 8, 32, BI_RGB, 2},
        {"too large", 0x10000, -0x10000, 32, BI_RGB, 1},
        {"most negative height", 8, INT32_MIN, 32, BI_RGB, 1},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    // Counted after the DC exists, so only objects left by the rejected sections could change the
    // number.
    size_t before = LiveObjectCount();
    for (const Case& c : cases) {
        BITMAPINFO info = Info32(c.width, c.height);
        info.bmiHeader.biBitCount = c.bits;
        info.bmiHeader.biCompression = c.compression;
        info.bmiHeader.biPlanes = c.planes;
        // Starts as a non-null pointer, so finding null afterwards proves that the failing call
        // cleared it.
        void* bits = &info;
        EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    void* bits = &dc;
    EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(LiveObjectCount(), before);

    BITMAPINFO info = Info32(3, -2);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // 3 by 2 pixels make 6 values in a row: at 4 bytes per pixel the rows need no padding.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<uint32_t*>(bits)[i], 0u);  // a new section is black
    DeleteObject(section);
    DeleteDC(dc);
}

TEST(Handles, BadOrDeletedHandlesFailSafely) {
    HDC deletedDC = CreateCompatibleDC(nullptr);
    DeleteDC(deletedDC);
    HFONT deletedFont = MakeFont(-11);
    DeleteObject(deletedFont);
    // The live objects are created after the others were deleted. If a table slot is used again,
    // the old handle must still not reach the new object.
    HDC live = CreateCompatibleDC(nullptr);
    HFONT liveFont = MakeFont(-11);
    // Four kinds of bad handle: null, deleted, made up, and live but of the wrong type. The object
    // list below follows the same scheme.
    const HDC badDCs[] = {nullptr, deletedDC, reinterpret_cast<HDC>(0x1234), reinterpret_cast<HDC>(liveFont)};
    const HGDIOBJ badObjects[] = {nullptr, deletedFont, reinterpret_cast<HGDIOBJ>(0x7),
                                  reinterpret_cast<HGDIOBJ>(live)};
    BITMAPINFO info = Info32(4, 4);
    for (HDC dc : badDCs) {
        SIZE size{5, 5};
        EXPECT_EQ(SelectObject(dc, liveFont), nullptr);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
        // Colours fail with CLR_INVALID because 0 is a valid colour, black. SetTextAlign likewise
        // uses GDI_ERROR, since 0 is TA_LEFT | TA_TOP.
        EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
        EXPECT_EQ(SetTextAlign(dc, 0), GDI_ERROR);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
        EXPECT_FALSE(GetTextExtentPoint32A(dc, "a", 1, &size));
        EXPECT_FALSE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "a", 1, nullptr));
        EXPECT_EQ(size.cx, 5);
        // Null is left out because CreateCompatibleDC accepts it, as the tests here do to get
        // their first DC.
        if (dc) {
            EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
            EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
        }
    }
    for (HGDIOBJ object : badObjects) {
        EXPECT_EQ(SelectObject(live, object), nullptr);
        // The list includes the live DC, which DeleteObject must refuse: the checks after the loop
        // still measure text with it.
        EXPECT_FALSE(DeleteObject(object));
        platform::gdi::FontDescription d;
        EXPECT_FALSE(platform::gdi::DescribeFont(object, &d));
    }
    // The live DC still has its default font after the failed selections.
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(live, "a", 1, &size));
    EXPECT_GT(size.cy, 0);
    DeleteObject(liveFont);
    DeleteDC(live);
}

TEST(Handles, FontCreationCanBeMadeToFail) {
    platform::gdi::SetFontCreationFails(true);
    // EXPECT rather than ASSERT, so a failure here does not leave the test before the switch is
    // turned off again. Left on, it would make later MakeFont calls fail.
    EXPECT_EQ(MakeFont(-11), nullptr);
    platform::gdi::SetFontCreationFails(false);
    HFONT font = MakeFont(-11);
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
}

}  // namespace
