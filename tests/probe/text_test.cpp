// The texts of a frame: the status lines as formatted for the defaults and after
// commands, the legend words per mode with their positions and colours.
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>

#include "probe/frame_text.h"
#include "util/overlay_font.h"
#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A font whose every character is 6 pixels wide.
LONG SixPixels(const char* text) { return static_cast<LONG>(6 * std::strlen(text)); }

std::vector<std::string> Texts(const FrameTexts& texts) {
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.count; ++i) out.push_back(texts.items[i].text);
    return out;
}

class FrameText : public ProbeFixture {};

TEST_F(FrameText, StatusLinesOfTheRunningDefaults) {
    ASSERT_EQ(Start(), S_OK);
    Frame();  // the first frame writes the mode statistics
    const FrameTexts texts = ComposeFrameTexts(*app, 22.0f, 22.0f, SixPixels);
    ASSERT_EQ(texts.count, 5u);
    EXPECT_STREQ(texts.items[0].text, "REF (sw vp): 512x384x32x0 - 64x64 Grid size - 1/8 Point size");
    // The negated zero of the texture offsets keeps its sign.
    EXPECT_STREQ(texts.items[1].text, "Geo offset (0.00000, 0.00000) - Tex offset (-0.00000, -0.00000) ");
    EXPECT_EQ(texts.items[0].y, 22.0f);
    EXPECT_EQ(texts.items[1].y, 34.0f);
    EXPECT_EQ(texts.items[0].colour, 0xFFFFFF00u);
}

TEST_F(FrameText, StatusLinesAfterCommands) {
    std::strcpy(app->deviceStats, "HAL (hw vp): Card");
    std::strcpy(app->modeStats, "640x480x16x4");
    const struct {
        std::vector<WORD> commands;
        const char* first;
        const char* second;
    } cases[] = {
        {{CmdGrid128, CmdPoint64}, "HAL (hw vp): Card: 640x480x16x4 - 128x128 Grid size - 1/64 Point size",
         "Geo offset (0.00000, 0.00000) - Tex offset (-0.00000, -0.00000) "},
        {{CmdGrid32, CmdPoint16, CmdTexRight, CmdTexDown, CmdTexDown},
         "HAL (hw vp): Card: 640x480x16x4 - 32x32 Grid size - 1/16 Point size",
         "Geo offset (0.00000, 0.00000) - Tex offset (-0.03125, -0.06250) "},
        {{CmdGrid96, CmdPoint32, CmdTexLeft, CmdGeoLeft, CmdGeoDown},
         "HAL (hw vp): Card: 640x480x16x4 - 96x96 Grid size - 1/32 Point size",
         "Geo offset (0.03125, -0.03125) - Tex offset (0.03125, -0.00000) "},
    };
    for (const auto& c : cases) {
        for (WORD command : c.commands) Command(command);
        const FrameTexts texts = ComposeFrameTexts(*app, 22.0f, 22.0f, SixPixels);
        EXPECT_STREQ(texts.items[0].text, c.first);
        EXPECT_STREQ(texts.items[1].text, c.second);
        app->texOffsetX = app->texOffsetY = app->geoOffsetX = app->geoOffsetY = 0.0f;
    }
    // Offsets at the ends of their range.
    app->geoOffsetX = -0.5f;
    app->texOffsetY = 0.5f;
    EXPECT_STREQ(ComposeFrameTexts(*app, 0, 0, SixPixels).items[1].text,
                 "Geo offset (-0.50000, 0.00000) - Tex offset (-0.00000, -0.50000) ");
}

TEST_F(FrameText, LegendWordsFollowTheMode) {
    const struct {
        ProbeMode mode;
        std::vector<std::string> words;
        std::vector<float> x;
    } cases[] = {
        // "Geometry " and "Both " measure 54 and 30 pixels.
        {Both, {"Geometry", "Both", "Texture"}, {22, 76, 106}},
        {GeometryOnly, {"Geometry"}, {22}},
        {TextureOnly, {"Texture"}, {22}},
        {ThreeSquare, {"Geometry", "Both", "Texture"}, {22, 76, 106}},
    };
    for (const auto& c : cases) {
        app->mode = c.mode;
        const FrameTexts texts = ComposeFrameTexts(*app, 22.0f, 22.0f, SixPixels);
        std::vector<std::string> words = Texts(texts);
        words.erase(words.begin(), words.begin() + 2);
        EXPECT_EQ(words, c.words) << c.mode;
        for (size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(texts.items[2 + i].x, c.x[i]) << c.mode << " " << i;
            EXPECT_EQ(texts.items[2 + i].y, 46.0f) << c.mode << " " << i;
        }
    }
}

TEST_F(FrameText, ColoursFollowTheInversion) {
    const struct {
        BOOL invert;
        std::vector<D3DCOLOR> colours;  // two status lines, Geometry, Both, Texture
    } cases[] = {
        {FALSE, {0xFFFFFF00, 0xFFFFFF00, 0xFF00FFFF, 0xFFFFFFFF, 0xFFFF00FF}},
        {TRUE, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFF000000, 0xFF00FF00}},
    };
    for (const auto& c : cases) {
        app->invertColours = c.invert;
        const FrameTexts texts = ComposeFrameTexts(*app, 22.0f, 22.0f, SixPixels);
        std::vector<D3DCOLOR> colours;
        for (size_t i = 0; i < texts.count; ++i) colours.push_back(texts.items[i].colour);
        EXPECT_EQ(colours, c.colours) << c.invert;
    }
    // TextureOnly shows its one word in the texture colour.
    app->mode = TextureOnly;
    app->invertColours = TRUE;
    EXPECT_EQ(ComposeFrameTexts(*app, 22.0f, 22.0f, SixPixels).items[2].colour, 0xFF00FF00u);
}

// Whether `pixel` lies between the background and the text colour, as the
// anti-aliased edge of a glyph of that colour does: channels the colour shares
// with the background stay, the others all move the same way by the same amount.
bool OfColour(uint32_t pixel, uint32_t background, uint32_t colour) {
    int moved = -1;
    for (int shift : {16, 8, 0}) {
        const int p = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((background >> shift) & 0xFF);
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        if (c == b) {
            if (p != b) return false;
            continue;
        }
        const int amount = (p - b) * (c > b ? 1 : -1);
        if (amount < 0) return false;
        if (moved >= 0 && std::abs(amount - moved) > 1) return false;
        moved = amount;
    }
    return true;
}

// In a frame as the program draws it, each status line and each legend word shows
// in its own colour, normal and inverted, and the font draws them unfiltered.
TEST_F(FrameText, ARealFrameShowsEachTextInItsColourUnfiltered) {
    ASSERT_EQ(Start(), S_OK);
    Frame();  // the mode statistics are written
    for (BOOL invert : {FALSE, TRUE}) {
        SCOPED_TRACE(invert ? "inverted" : "normal");
        app->invertColours = invert;
        recorder.Clear();
        const platform::display::Image image = Frame();  // three squares: black or white behind the texts
        auto width = [&](const char* text) {
            SIZE extent{};
            app->font->MeasureText(text, &extent);
            return extent.cx;
        };
        const FrameTexts texts = ComposeFrameTexts(*app, 22.0f, 22.0f, width);
        ASSERT_EQ(texts.count, 5u);
        const uint32_t background = invert ? 0xFFFFFF : 0x000000;
        for (size_t i = 0; i < texts.count; ++i) {
            const FrameTextItem& item = texts.items[i];
            const uint32_t colour = item.colour & 0xFFFFFF;
            const int x0 = static_cast<int>(item.x), y0 = static_cast<int>(item.y);
            int lit = 0, wrong = 0;
            // One line step of rows, so the lines above and below stay out.
            for (int y = y0; y < y0 + 12; ++y) {
                for (int x = x0; x < x0 + width(item.text); ++x) {
                    const uint32_t pixel = PixelAt(image, x, y);
                    if (pixel == background) continue;
                    ++lit;
                    if (!OfColour(pixel, background, colour)) ++wrong;
                }
            }
            EXPECT_GT(lit, 0) << item.text;
            EXPECT_EQ(wrong, 0) << item.text << " should be " << std::hex << colour;
        }
        for (const platform::d3d8::Call& c : recorder.Calls("SetTextureStageState")) {
            if (c.Int(1) == D3DTSS_MINFILTER || c.Int(1) == D3DTSS_MAGFILTER) {
                EXPECT_EQ(c.Int(2), D3DTEXF_POINT) << c.text;
            }
        }
    }
}

TEST_F(FrameText, OverlongStatusLineIsCutAndTerminated) {
    std::memset(app->deviceStats, 'D', sizeof app->deviceStats - 1);
    std::memset(app->modeStats, 'M', sizeof app->modeStats - 1);
    app->gridSize = 128;
    app->pointSize = 0.015625f;
    const FrameTexts texts = ComposeFrameTexts(*app, 0, 0, SixPixels);
    EXPECT_EQ(std::strlen(texts.items[0].text), FrameTextSize - 1);
    EXPECT_EQ(std::string(texts.items[0].text).substr(89, 4), ": MM");
}

}  // namespace
}  // namespace probe_test
