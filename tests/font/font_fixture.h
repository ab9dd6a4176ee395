// What the font tests share: a fake device per test, checked for leaked references
// at the end, and the GDI truth the atlas is compared with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "tests/font/fake_device.h"
#include "util/overlay_font.h"

namespace font_test {

// Extents of the printable characters in the face the font asks GDI for.
struct GdiGlyphs {
    std::vector<SIZE> extents;  // for codes 0x20..0x7E

    GdiGlyphs(int pixelHeight, DWORD styleFlags, const char* face = "Arial") {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, (styleFlags & FontBold) ? FW_BOLD : FW_NORMAL,
                                 (styleFlags & FontItalic) ? 1 : 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
        HGDIOBJ previous = SelectObject(dc, font);
        for (int code = 0x20; code <= 0x7E; ++code) {
            char c = static_cast<char>(code);
            SIZE size{};
            GetTextExtentPoint32A(dc, &c, 1, &size);
            extents.push_back(size);
        }
        SelectObject(dc, previous);
        DeleteObject(font);
        DeleteDC(dc);
    }
    LONG Width(char c) const { return extents[static_cast<size_t>(c - 0x20)].cx; }
    LONG Height() const { return extents[0].cy; }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { device = FakeDevice::Create(); }
    void TearDown() override {
        font.ReleaseDrawResources();
        font.ReleaseAtlas();
        // The fake holds what is bound as references of its own; drawn text leaves the
        // font's buffer on stream 0.
        device->SetStreamSource(0, nullptr, 0);
        EXPECT_EQ(device->liveStateBlocks, 0);
        EXPECT_EQ(device->Release(), 0u) << "references left on the device";
    }
    // BuildAtlas and CreateDrawResources, then a clean log.
    void Ready() {
        ASSERT_EQ(font.BuildAtlas(device), S_OK);
        ASSERT_EQ(font.CreateDrawResources(), S_OK);
        device->ClearLog();
    }
    // The atlas width of a glyph in texels.
    float TexelWidth(char c) const {
        const float* g = font.glyphCoords[c - 0x20];
        return (g[2] - g[0]) * static_cast<float>(font.atlasWidth);
    }
    float LineHeight() const {
        return (font.glyphCoords[0][3] - font.glyphCoords[0][1]) * static_cast<float>(font.atlasHeight);
    }

    FakeDevice* device = nullptr;
    OverlayFont font{"Arial", 8, 0};
};

}  // namespace font_test
