// Which faces fonts resolve to, and the sizes and extents they give.
#include <gtest/gtest.h>

#include <string>

#include "tests/gdi/canvas.h"

namespace {

using gdi_test::MakeFont;
using platform::gdi::DescribeFont;
using platform::gdi::FontDescription;

// Checks which face file a font resolves to, which em size, ascent and descent it reports, and
// which extents strings get with it. The face and size tests create a font with MakeFont and read
// it back through Describe, which records a failure but still returns a default description, so
// the caller's checks go on. The extent tests share a fixture whose DC has the regular font
// selected from SetUp on. A test that selects another font puts the regular one back before it
// ends.
FontDescription Describe(HFONT font) {
    FontDescription description;
    EXPECT_TRUE(DescribeFont(font, &description));
    return description;
}

TEST(FontFace, ArialResolvesToTheMetricCompatibleFaceInEachStyle) {
    struct Case {
        int weight;
        bool italic;
        const char* file;
        const char* style;
    };
    const Case cases[] = {
        {FW_NORMAL, false, "LiberationSans-Regular", "Regular"},
        {FW_BOLD, false, "LiberationSans-Bold", "Bold"},
        {FW_NORMAL, true, "LiberationSans-Italic", "Italic"},
        {FW_BOLD, true, "LiberationSans-BoldItalic", "Bold Italic"},
        {0, false, "LiberationSans-Regular", "Regular"},  // weight 0 means normal
    };
    for (const Case& c : cases) {
        HFONT font = MakeFont(-11, c.weight, c.italic);
        ASSERT_NE(font, nullptr);
        FontDescription d = Describe(font);
        EXPECT_EQ(d.family, "Liberation Sans") << d.file;
        EXPECT_NE(d.file.find(c.file), std::string::npos) << d.file;
        EXPECT_EQ(d.file.find("DejaVu"), std::string::npos) << d.file;
        // The file check is a substring search, so "LiberationSans-Bold" would also match the
        // BoldItalic file. The style name tells those two apart.
        EXPECT_EQ(d.style, c.style);
        // Both flags must be clear: a real bold or italic file was loaded, not the regular one
        // thickened or slanted.
        EXPECT_FALSE(d.syntheticBold);
        EXPECT_FALSE(d.syntheticItalic);
        EXPECT_TRUE(DeleteObject(font));
    }
}

TEST(FontFace, AnUnknownFaceStillGivesAFont) {
    HFONT font = MakeFont(-11, FW_NORMAL, false, ANTIALIASED_QUALITY, "No Such Face Anywhere");
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(Describe(font).file.empty());
    DeleteObject(font);
}

TEST(FontFace, StylesAFaceLacksAreSynthesised) {
    // Needs a family installed in its regular style only.
    for (const char* face : {"Noto Mono", "Droid Sans Fallback"}) {
        HFONT regular = MakeFont(-20, FW_NORMAL, false, ANTIALIASED_QUALITY, face);
        FontDescription plain = Describe(regular);
        // A different family name means the request was met by a substitute, so the next candidate
        // is tried. The first installed one decides the test.
        if (plain.family != face) {
            DeleteObject(regular);
            continue;
        }
        HFONT bold = MakeFont(-20, FW_BOLD, true, ANTIALIASED_QUALITY, face);
        FontDescription styled = Describe(bold);
        EXPECT_EQ(styled.file, plain.file);
        EXPECT_TRUE(styled.syntheticBold);
        EXPECT_TRUE(styled.syntheticItalic);
        EXPECT_FALSE(plain.syntheticBold);

        // The thickened strokes cover more of the cell.
        auto ink = [](HFONT font) {
            gdi_test::Canvas canvas(40, 40);
            SelectObject(canvas.dc, font);
            SetTextColor(canvas.dc, RGB(255, 255, 255));
            SetBkColor(canvas.dc, RGB(0, 0, 0));
            ExtTextOutA(canvas.dc, 5, 5, ETO_OPAQUE, nullptr, "H", 1, nullptr);
            long sum = 0;
            // Pixels outside the cell keep kUntouched, whose low byte 0x56 would add 86 each to
            // the sum, so they are left out.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    if (canvas.At(x, y) != gdi_test::Canvas::kUntouched) sum += canvas.At(x, y) & 0xFF;
            SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
            return sum;
        };
        // Multiplying before dividing keeps the integer ratio close to 1.2: a regular sum of 1000
        // requires a bold sum above 1200.
        EXPECT_GT(ink(bold), ink(regular) * 6 / 5);
        DeleteObject(regular);
        DeleteObject(bold);
        return;
    }
    GTEST_SKIP() << "no family with a regular style only is installed";
}

TEST(FontSize, NegativeHeightIsTheEmSizeAndPositiveTheCellHeight) {
    // For an em of 200 the span is 223.4, so with the tolerance of one pixel ascent plus descent
    // may be 223 or 224.
    for (int em : {8, 11, 16, 37, 200}) {
        HFONT font = MakeFont(-em);
        FontDescription d = Describe(font);
        EXPECT_EQ(d.pixelsPerEm, em);
        // The Windows ascent and descent of this family span 1.117 em.
        EXPECT_NEAR(d.ascent + d.descent, em * 1.117, 1.0) << em;
        DeleteObject(font);
    }
    for (int cell : {9, 12, 20, 33, 300}) {
        HFONT font = MakeFont(cell);
        FontDescription d = Describe(font);
        // No tolerance here: a requested cell of 20 must be met exactly, and the em size is what
        // gets fitted to it.
        EXPECT_EQ(d.ascent + d.descent, cell);
        EXPECT_LT(d.pixelsPerEm, cell);
        DeleteObject(font);
    }
}

TEST(FontSize, HeightsOutOfRangeFail) {
    // INT32_MIN has no positive counterpart in 32 bits, so the range must be checked without
    // simply negating the height.
    for (int height : {INT32_MIN, INT32_MAX, -16385, 16385}) EXPECT_EQ(MakeFont(height), nullptr) << height;
}

class TextExtent : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        regular = MakeFont(-11);
        bold = MakeFont(-11, FW_BOLD);
        previous = SelectObject(dc, regular);
    }
    void TearDown() override {
        // The font leaves the DC first, because an object that is still selected refuses deletion.
        SelectObject(dc, previous);
        DeleteObject(regular);
        DeleteObject(bold);
        DeleteDC(dc);
    }
    SIZE Measure(const char* text, int length) {
        // The -1 values expose a call that reports success without writing the size.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, length, &size));
        return size;
    }
    SIZE Measure(const std::string& text) { return Measure(text.c_str(), static_cast<int>(text.size())); }

    HDC dc = nullptr;
    HFONT regular = nullptr, bold = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST_F(TextExtent, SingleCharactersArePlausibleAndStable) {
    FontDescription d = Describe(regular);
    for (int code = 0x20; code <= 0x7E; ++code) {
        char c = static_cast<char>(code);
        SIZE first = Measure(&c, 1);
        SIZE again = Measure(&c, 1);
        EXPECT_EQ(first.cx, again.cx) << c;
        EXPECT_EQ(first.cy, again.cy) << c;
        EXPECT_GE(first.cx, 2) << c;
        EXPECT_LE(first.cx, 11) << c;
        EXPECT_EQ(first.cy, d.ascent + d.descent);
    }
    EXPECT_GE(Measure("x", 1).cy, 12);
    EXPECT_LE(Measure("x", 1).cy, 14);
    EXPECT_GT(Measure("W", 1).cx, Measure("i", 1).cx);
}

TEST_F(TextExtent, StringsAreTheSumOfWholePixelAdvances) {
    const std::string text = "Probe 64x64, 1/16 px";
    long sum = 0;
    // Each character is measured alone and the widths added up. Equality holds only if advances
    // are rounded to whole pixels per character and no kerning is applied between neighbours.
    for (char c : text) sum += Measure(&c, 1).cx;
    EXPECT_EQ(Measure(text).cx, sum);
    EXPECT_EQ(Measure("", 0).cx, 0);
    // An empty string has no width but still the full line height.
    EXPECT_EQ(Measure("", 0).cy, Measure("A", 1).cy);
    EXPECT_EQ(Measure(nullptr, 0).cx, 0);
}

TEST_F(TextExtent, BoldIsWiderThanRegular) {
    const std::string text = "Geometry + Texture 0.03125";
    long regularWidth = Measure(text).cx;
    SelectObject(dc, bold);
    long boldWidth = Measure(text).cx;
    EXPECT_GT(boldWidth, regularWidth);
    SelectObject(dc, regular);
}

TEST_F(TextExtent, BadArgumentsFailAndWriteNothing) {
    // 77 is a marker: both fields must still hold it after the three failing calls that receive
    // this size.
    SIZE size{77, 77};
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 3, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", 3, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "abc", 3, &size));
    EXPECT_EQ(size.cx, 77);
    EXPECT_EQ(size.cy, 77);
}

}  // namespace
