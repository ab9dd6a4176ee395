// Text drawn into DIB sections: coverage, colours, the opaque cell, placement and
// clipping.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/gdi/canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::MakeFont;

// Draws short strings into 32-bit sections and compares the result pixel by pixel with a computed
// colour, with a second canvas, or with kUntouched where nothing may be drawn. SetUp makes the
// font and records its ascent and cell height, Draw writes white on black and then selects the
// previous font again, and Extent measures in a DC of its own. Draw sets both colours but neither
// alignment nor background mode, so a test sets those on the canvas before it calls Draw.
class TextOutput : public ::testing::Test {
protected:
    void SetUp() override {
        font = MakeFont(-11);
        // A fatal failure in SetUp keeps the test body from running, so tests can rely on a valid
        // font and on the metrics below.
        ASSERT_NE(font, nullptr);
        platform::gdi::FontDescription d;
        ASSERT_TRUE(platform::gdi::DescribeFont(font, &d));
        ascent = d.ascent;
        cell = d.ascent + d.descent;
    }
    // By now the canvases of the test body are destroyed, so the font is no longer selected
    // anywhere and can be deleted.
    void TearDown() override { DeleteObject(font); }

    // Draws white on black with ETO_OPAQUE, as a glyph atlas is rasterised.
    void Draw(Canvas& canvas, int x, int y, const char* text, HFONT with = nullptr, UINT options = ETO_OPAQUE,
              const RECT* rect = nullptr) {
        // The previous font is put back at the end, so a caller may delete the font it passed in
        // while the canvas still exists.
        HGDIOBJ old = SelectObject(canvas.dc, with ? with : font);
        SetTextColor(canvas.dc, RGB(255, 255, 255));
        SetBkColor(canvas.dc, RGB(0, 0, 0));
        EXPECT_TRUE(ExtTextOutA(canvas.dc, x, y, options, rect, text, static_cast<UINT>(strlen(text)), nullptr));
        SelectObject(canvas.dc, old);
    }
    // Deleting the temporary DC also releases the font from it. The size stays zero if the
    // measurement fails.
    SIZE Extent(const char* text) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
        DeleteDC(dc);
        return size;
    }

    HFONT font = nullptr;
    int ascent = 0;
    int cell = 0;
};

TEST_F(TextOutput, WhiteOnBlackCarriesCoverageInTheBlueByteAndIsBlackAroundTheGlyph) {
    Canvas canvas(40, 24);
    const int x = 3, y = 4;
    Draw(canvas, x, y, "H");
    SIZE size = Extent("H");
    int full = 0, partial = 0, lowestInk = -1;
    for (int py = 0; py < canvas.height; ++py) {
        for (int px = 0; px < canvas.width; ++px) {
            uint32_t p = canvas.At(px, py);
            // The cell is half open: it starts at the reference point and excludes the column x +
            // cx and the row y + cy.
            bool inCell = px >= x && px < x + size.cx && py >= y && py < y + size.cy;
            if (!inCell) {
                EXPECT_EQ(p, Canvas::kUntouched) << px << "," << py;
                continue;
            }
            uint32_t blue = p & 0xFF;
            // Multiplying by 0x010101 copies the blue byte into green and red, so a coverage of
            // 0x80 must read 0x00808080.
            EXPECT_EQ(p, blue * 0x010101u) << "grey, with a zero fourth byte, at " << px << "," << py;
            if (blue >= 0xF0) ++full;
            else if (blue > 0) ++partial;
            // Rows are visited from top to bottom, so the last value stored is the lowest row with
            // ink. It stays at -1 if there is none.
            if (blue) lowestInk = py;
        }
    }
    EXPECT_GT(full, 8);
    EXPECT_GT(partial, 4);
    // H stands on the baseline, which lies at y + ascent.
    EXPECT_EQ(lowestInk, y + ascent - 1);
}

TEST_F(TextOutput, TheOpaqueCellIsFilledWithTheBackgroundColour) {
    struct Case {
        const char* text;
        UINT options;
        int backgroundMode;
        bool filled;
    };
    const Case cases[] = {
        {"  ", ETO_OPAQUE, TRANSPARENT, true},  // ETO_OPAQUE fills whatever the mode
        {"  ", 0, OPAQUE, true},                // the opaque background mode fills too
        {"  ", 0, TRANSPARENT, false},
        {"Hi", ETO_OPAQUE, OPAQUE, true},
    };
    for (const Case& c : cases) {
        Canvas canvas(30, 20);
        SelectObject(canvas.dc, font);
        // Text and background share one colour, so in a filled cell the glyphs cannot be told from
        // the fill, and each pixel must be 0x000A141E, which is 10, 20, 30 in hex.
        SetBkColor(canvas.dc, RGB(10, 20, 30));
        SetTextColor(canvas.dc, RGB(10, 20, 30));
        SetBkMode(canvas.dc, c.backgroundMode);
        ASSERT_TRUE(ExtTextOutA(canvas.dc, 5, 2, c.options, nullptr, c.text, 2, nullptr));
        SIZE size = Extent(c.text);
        for (int py = 0; py < canvas.height; ++py)
            for (int px = 0; px < canvas.width; ++px) {
                bool inCell = px >= 5 && px < 5 + size.cx && py >= 2 && py < 2 + size.cy;
                uint32_t p = canvas.At(px, py);
                // In the unfilled case the text is two spaces, so even the pixels inside the cell
                // must stay untouched.
                if (inCell && c.filled) {
                    EXPECT_EQ(p, 0x000A141Eu) << c.text << " at " << px << "," << py;
                } else if (!inCell || c.text[0] == ' ') {
                    EXPECT_EQ(p, Canvas::kUntouched) << c.text << " at " << px << "," << py;
                }
            }
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST_F(TextOutput, AnOpaqueRectangleIsFilledEvenWithoutText) {
    Canvas canvas(12, 10);
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    // Reaches past the left and bottom edges. What remains on the 12 by 10 canvas is columns 0 to
    // 4 and rows 3 to 9, 35 pixels.
    RECT rect{-4, 3, 5, 99};
    ASSERT_TRUE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr));
    for (int py = 0; py < canvas.height; ++py)
        for (int px = 0; px < canvas.width; ++px)
            EXPECT_EQ(canvas.At(px, py), px < 5 && py >= 3 ? 0x00FF0000u : Canvas::kUntouched) << px << "," << py;
}

TEST_F(TextOutput, ColouredTextMixesEachChannelByTheCoverage) {
    // On a canvas of the background colour, overhanging ink mixes with that colour too.
    const char* text = "Ag&";
    Canvas reference(40, 20), coloured(40, 20);
    reference.Fill(0);
    // The same colour as RGB(0, 50, 250) below, in the pixel order of the section: red 0x00, green
    // 0x32, blue 0xFA.
    coloured.Fill(0x000032FA);
    // White on black stores the coverage itself in each channel, so this canvas serves as the
    // coverage map for the coloured one.
    Draw(reference, 2, 3, text);
    SelectObject(coloured.dc, font);
    const uint32_t fg[3] = {200, 100, 0}, bg[3] = {0, 50, 250};  // r, g, b
    SetTextColor(coloured.dc, RGB(200, 100, 0));
    SetBkColor(coloured.dc, RGB(0, 50, 250));
    ASSERT_TRUE(ExtTextOutA(coloured.dc, 2, 3, ETO_OPAQUE, nullptr, text, 3, nullptr));
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 40; ++px) {
            uint32_t a = reference.At(px, py) & 0xFF;
            for (int ch = 0; ch < 3; ++ch) {
                // Adding 127 before dividing by 255 rounds to the nearest value. With coverage
                // 128, blue goes from 250 towards 0: 250 * 127 = 31750, plus 127 is 31877, and the
                // division gives 125, where plain truncation would give 124.
                int expected = static_cast<int>((bg[ch] * (255 - a) + fg[ch] * a + 127) / 255);
                // The shift is 16, 8 and 0 for channels 0, 1 and 2, which picks red, green and
                // blue from 0x00RRGGBB.
                int actual = static_cast<int>((coloured.At(px, py) >> (16 - 8 * ch)) & 0xFF);
                EXPECT_EQ(actual, expected) << px << "," << py << " channel " << ch << " coverage " << a;
            }
        }
    SelectObject(coloured.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(TextOutput, QualityChoosesBetweenGreyAndTwoLevelCoverage) {
    HFONT mono = MakeFont(-11, FW_NORMAL, false, NONANTIALIASED_QUALITY);
    Canvas smooth(60, 20), sharp(60, 20);
    Draw(smooth, 1, 1, "Wave&o", font);
    Draw(sharp, 1, 1, "Wave&o", mono);
    int greys = 0, inked = 0;
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 60; ++px) {
            uint32_t s = sharp.At(px, py) & 0xFF, a = smooth.At(px, py) & 0xFF;
            // Untouched pixels must be skipped: their low byte 0x56 is neither 0 nor 255 and would
            // fail the two-level check. In the smooth canvas it would pass for grey.
            if (sharp.At(px, py) != Canvas::kUntouched) {
                EXPECT_TRUE(s == 0 || s == 255) << s;
            }
            if (s == 255) ++inked;
            if (smooth.At(px, py) != Canvas::kUntouched && a > 0 && a < 255) ++greys;
        }
    EXPECT_GT(inked, 20);
    EXPECT_GT(greys, 20);
    DeleteObject(mono);
}

TEST_F(TextOutput, BottomUpSectionsHoldTheSamePicture) {
    // At() hides the row order: on the bottom-up canvas row 0 is read from memory row 15, so equal
    // coordinates name the same place in the picture.
    Canvas topDown(30, 16, true), bottomUp(30, 16, false);
    Draw(topDown, 2, 1, "jQ");
    Draw(bottomUp, 2, 1, "jQ");
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 30; ++px) ASSERT_EQ(topDown.At(px, py), bottomUp.At(px, py)) << px << "," << py;
}

TEST_F(TextOutput, AlignmentMovesTheReferencePoint) {
    SIZE size = Extent("Hg");
    struct Case {
        UINT align;
        int dx, dy;  // where TA_LEFT | TA_TOP would put the same picture
    };
    // Each offset is the step from the reference point to the top left corner of the cell. For an
    // odd width the halving truncates: 13 pixels give -6, so drawing has to round the centre the
    // same way to match.
    const Case cases[] = {
        {TA_BASELINE, 0, -ascent},
        {TA_BOTTOM, 0, -cell},
        {TA_RIGHT, -size.cx, 0},
        {TA_CENTER | TA_BASELINE, -size.cx / 2, -ascent},
    };
    for (const Case& c : cases) {
        Canvas aligned(60, 50), plain(60, 50);
        SetTextAlign(aligned.dc, c.align);
        Draw(aligned, 30, 25, "Hg");
        Draw(plain, 30 + c.dx, 25 + c.dy, "Hg");
        for (int py = 0; py < 50; ++py)
            for (int px = 0; px < 60; ++px)
                ASSERT_EQ(aligned.At(px, py), plain.At(px, py)) << "align " << c.align << " at " << px << "," << py;
    }
}

TEST_F(TextOutput, DrawingIsClippedToTheBitmap) {
    // The small canvas must show exactly its window of the same text drawn on a
    // canvas large enough to hold it all.
    const int w = 16, h = 12, margin = 40;
    // The origins push the text over different edges. The last, 15,11, leaves only the corner
    // pixel of the 16 by 12 canvas to draw on.
    const POINT origins[] = {{-5, -3}, {10, 8}, {-12, 5}, {3, -10}, {15, 11}};
    for (POINT o : origins) {
        // The margin of 40 on each side makes the large canvas 96 by 92, and shifting the origin
        // by the margin keeps the two pictures aligned.
        Canvas small(w, h), large(w + 2 * margin, h + 2 * margin);
        Draw(small, o.x, o.y, "Wg@");
        Draw(large, o.x + margin, o.y + margin, "Wg@");
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                ASSERT_EQ(small.At(px, py), large.At(px + margin, py + margin))
                    << "origin " << o.x << "," << o.y << " at " << px << "," << py;
    }
    // Far outside, nothing is drawn and no coordinate wraps into the picture.
    const POINT far[] = {{INT_MAX - 3, 0}, {INT_MIN, 0}, {0, INT_MAX}, {0, INT_MIN + 2}, {INT_MIN, INT_MAX}};
    for (POINT o : far) {
        Canvas canvas(w, h);
        // The alignments matter at the limits: right alignment takes the text width away from x,
        // which at INT_MIN does not fit in 32 bits, while at INT_MAX - 3 with left alignment it is
        // the right edge that goes past the range.
        for (UINT align : {TA_TOP, TA_BASELINE | TA_RIGHT, TA_BOTTOM | TA_CENTER}) {
            SetTextAlign(canvas.dc, align);
            Draw(canvas, o.x, o.y, "Wide text WWWW");
        }
        for (int i = 0; i < w * h; ++i) ASSERT_EQ(canvas.bits[i], Canvas::kUntouched) << o.x << "," << o.y;
    }
}

TEST_F(TextOutput, ClippedOutputStaysInsideTheRectangle) {
    Canvas clipped(40, 20), whole(40, 20);
    RECT rect{6, 4, 14, 11};
    // The two calls differ only in ETO_CLIPPED. The rectangle is the opaque area in both, but on
    // the second canvas the glyphs may run beyond it.
    Draw(clipped, 2, 2, "WWW", nullptr, ETO_CLIPPED | ETO_OPAQUE, &rect);
    Draw(whole, 2, 2, "WWW", nullptr, ETO_OPAQUE, &rect);
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 40; ++px) {
            // Right and bottom are exclusive, so the rectangle covers 8 by 7 pixels.
            bool inside = px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom;
            EXPECT_EQ(clipped.At(px, py), inside ? whole.At(px, py) : Canvas::kUntouched) << px << "," << py;
        }
}

TEST_F(TextOutput, SpacingArrayReplacesTheAdvances) {
    Canvas spaced(60, 20), separate(60, 20);
    // The first entry puts "b" at 1 + 20 = 21, where the second canvas draws it by itself. The
    // last entry only moves the position past the end of the text.
    const INT dx[] = {20, 20};
    HGDIOBJ old = SelectObject(spaced.dc, font);
    SetTextColor(spaced.dc, RGB(255, 255, 255));
    // Without a cell fill only ink is written. An opaque fill would follow the wide spacing on
    // this canvas but the natural widths on the other.
    SetBkMode(spaced.dc, TRANSPARENT);
    ASSERT_TRUE(ExtTextOutA(spaced.dc, 1, 1, 0, nullptr, "ab", 2, dx));
    SelectObject(spaced.dc, old);
    SetBkMode(separate.dc, TRANSPARENT);
    Draw(separate, 1, 1, "a", nullptr, 0);
    Draw(separate, 21, 1, "b", nullptr, 0);
    for (int i = 0; i < 60 * 20; ++i) ASSERT_EQ(spaced.bits[i], separate.bits[i]) << i;
}

TEST_F(TextOutput, ADeviceContextWithoutASectionDrawsNothing) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    // Without a section there are no pixels to write, yet the call still counts as a success.
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "abc", 3, nullptr));
    RECT rect{0, 0, 5, 5};
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr));
    // Null text is accepted with a length of 0, as in the call above, but not with a length of 3.
    EXPECT_FALSE(ExtTextOutA(dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
    DeleteDC(dc);
}

}  // namespace
