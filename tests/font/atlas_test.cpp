// Building the glyph atlas: its size and scale, the GDI font it is drawn with, the
// glyph layout, the texels, and the failure paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/gdi_inspect.h"
#include "tests/font/font_fixture.h"

namespace font_test {
namespace {

// One expected outcome of BuildAtlas. The scale drops below 1 when the device limit is smaller
// than the atlas the point size asks for: 41 points want 1024 texels, so a limit of 256 gives
// 0.25, and the font height becomes 41 * 96 / 72 * 0.25 = 13.67, rounded to 14.
struct SizeCase {
    DWORD points;
    DWORD maxTextureWidth;
    DWORD atlas;
    float scale;
    int pixelHeight;  // of the GDI font: points at 96 dpi times the scale
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AtlasSize : public FontTest {};

// The cases sit on both sides of the size steps: 20 and 21 points for 256 and 512 texels, 40 and
// 41 for 512 and 1024. Others put the device limit below the wanted size, or exactly on it (41
// points at 1024), where nothing is scaled.
TEST_F(AtlasSize, FollowsThePointSizeAndTheDeviceLimit) {
    const SizeCase cases[] = {
        {8, 4096, 256, 1.0f, 11},    {20, 4096, 256, 1.0f, 27},  {21, 4096, 512, 1.0f, 28},
        {40, 4096, 512, 1.0f, 53},   {41, 4096, 1024, 1.0f, 55}, {41, 256, 256, 0.25f, 14},
        {30, 256, 256, 0.5f, 20},    {8, 128, 128, 0.5f, 5},     {41, 1024, 1024, 1.0f, 55},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, textures up to " + std::to_string(c.maxTextureWidth));
        device->maxTextureWidth = c.maxTextureWidth;
        device->ClearLog();
        OverlayFont sized("Arial", c.points, 0);
        ASSERT_EQ(sized.BuildAtlas(device), S_OK);
        EXPECT_EQ(sized.atlasWidth, c.atlas);
        EXPECT_EQ(sized.atlasHeight, c.atlas);
        EXPECT_EQ(sized.textScale, c.scale);
        EXPECT_EQ(sized.device, device);

        // The caps have to come first because the texture limit in them decides the size passed to
        // CreateTexture. The assertion also guarantees that calls[1] below exists and is the
        // texture creation.
        ASSERT_EQ(device->Methods(), (std::vector<std::string>{"GetDeviceCaps", "CreateTexture", "Texture::LockRect",
                                                              "Texture::UnlockRect"}));
        EXPECT_EQ(device->calls[1].args, (std::vector<int64_t>{c.atlas, c.atlas, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED}));

        // Every glyph has the extent of the GDI font of the expected pixel height.
        GdiGlyphs truth(c.pixelHeight, 0);
        for (int code = 0x20; code <= 0x7E; ++code) {
            // An entry holds left, top, right and bottom as fractions of the atlas. The atlas
            // sizes are powers of two, so multiplying back gives whole texels without rounding
            // error and exact comparison works.
            const float* g = sized.glyphCoords[code - 0x20];
            EXPECT_EQ((g[2] - g[0]) * static_cast<float>(c.atlas), static_cast<float>(truth.Width(static_cast<char>(code))))
                << static_cast<char>(code);
            EXPECT_EQ((g[3] - g[1]) * static_cast<float>(c.atlas), static_cast<float>(truth.Height()));
        }
    }
}

TEST_F(AtlasSize, StyleFlagsChooseWeightAndSlant) {
    for (DWORD flags : {0u, FontBold, FontItalic, FontBold | FontItalic}) {
        OverlayFont styled("Arial", 8, flags);
        ASSERT_EQ(styled.BuildAtlas(device), S_OK);
        // Flipping FontBold gives the opposite weight with the same slant: for bold italic,
        // `other` is plain italic.
        GdiGlyphs truth(11, flags), other(11, flags ^ FontBold);
        int differs = 0;
        for (int code = 0x20; code <= 0x7E; ++code) {
            const float* g = styled.glyphCoords[code - 0x20];
            LONG width = static_cast<LONG>((g[2] - g[0]) * 256.0f);
            EXPECT_EQ(width, truth.Width(static_cast<char>(code))) << "flags " << flags;
            if (width != other.Width(static_cast<char>(code))) ++differs;
        }
        // The width checks prove the weight only if the two weights differ in width, so more than
        // 10 of the 95 glyphs have to tell them apart.
        EXPECT_GT(differs, 10) << "bold and regular glyphs should differ, flags " << flags;
    }
}

// Replays the layout from the glyph sizes GDI reports and expects the same positions in the atlas.
TEST_F(FontTest, GlyphsRunInRowsWithAOnePixelGapAndWrapBeforeTheRightEdge) {
    OverlayFont big("Arial", 20, 0);  // 27-pixel glyphs: several rows in 256 texels
    ASSERT_EQ(big.BuildAtlas(device), S_OK);
    GdiGlyphs truth(27, 0);
    const float size = 256.0f;
    float x = 0, y = 0;
    int rows = 1;
    for (int code = 0x20; code <= 0x7E; ++code) {
        const float* g = big.glyphCoords[code - 0x20];
        LONG cx = truth.Width(static_cast<char>(code)), cy = truth.Height();
        // The gap counts towards the fit: for a glyph 20 texels wide, x = 235 adds up to 256 and
        // stays in the row, while x = 236 gives 257 and wraps.
        bool wraps = x + static_cast<float>(cx) + 1 > size;
        if (wraps) {
            x = 0;
            y += static_cast<float>(cy) + 1;
            ++rows;
        }
        EXPECT_EQ(g[0] * size, x) << static_cast<char>(code);
        EXPECT_EQ(g[1] * size, y) << static_cast<char>(code);
        EXPECT_LE(g[2] * size, size) << static_cast<char>(code);
        x += static_cast<float>(cx) + 1;
    }
    // Makes sure the wrap branch really ran, at least twice.
    EXPECT_GE(rows, 3);
    // 0x7F has no glyph: its entry is never written.
    for (float v : big.glyphCoords[0x7F - 0x20]) EXPECT_EQ(v, 0.0f);
}

// The atlas drawn by hand: each glyph white on black at its place, then the upper
// four bits of blue as alpha.
std::vector<WORD> ExpectedTexels(const OverlayFont& font, int pixelHeight) {
    const int w = static_cast<int>(font.atlasWidth), h = static_cast<int>(font.atlasHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so pixel y * w + x is the texel at
    // (x, y). At 32 bits per pixel the rows have no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A negative height asks GDI for the character height rather than the cell height. Face,
    // weight and quality affect the antialiased edges, which are compared texel by texel.
    HFONT gdiFont = CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    HGDIOBJ oldBitmap = SelectObject(dc, section), oldFont = SelectObject(dc, gdiFont);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    for (int code = 0x20; code <= 0x7E; ++code) {
        const float* g = font.glyphCoords[code - 0x20];
        char c = static_cast<char>(code);
        ExtTextOutA(dc, static_cast<int>(g[0] * static_cast<float>(w)), static_cast<int>(g[1] * static_cast<float>(h)),
                    ETO_OPAQUE, nullptr, &c, 1, nullptr);
    }
    std::vector<WORD> texels(static_cast<size_t>(w) * h);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < texels.size(); ++i) {
        uint32_t blue = pixels[i] & 0xFF;
        // Coverage keeps four bits: blue 0xA7 becomes 0xAFFF. Below 16 those bits are 0 and the
        // whole texel is 0, not 0x0FFF.
        texels[i] = blue >= 16 ? static_cast<WORD>(((blue >> 4) << 12) | 0x0FFF) : 0;
    }
    // The old objects go back first, because a bitmap or font should not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(section);
    DeleteObject(gdiFont);
    DeleteDC(dc);
    return texels;
}

TEST_F(FontTest, TexelsAreWhiteWithTheCoverageAsAlphaWhateverThePitch) {
    // A row of 256 two-byte texels takes 512 bytes, so the pitches are 512, 518 and 1024. Writing
    // rows at the texture width instead of the pitch would fail the last two.
    for (INT extra : {0, 6, 512}) {
        SCOPED_TRACE("rows padded by " + std::to_string(extra) + " bytes");
        device->extraPitch = extra;
        OverlayFont atlas("Arial", 8, 0);
        ASSERT_EQ(atlas.BuildAtlas(device), S_OK);
        FakeTexture* texture = device->lastTexture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->locks, 0) << "unlocked again";
        std::vector<WORD> expected = ExpectedTexels(atlas, 11);
        int covered = 0;
        for (UINT y = 0; y < 256; ++y) {
            for (UINT x = 0; x < 256; ++x) {
                // Asserts, so that a misplaced glyph stops the test at its first wrong texel
                // instead of reporting thousands.
                ASSERT_EQ(texture->Texel(x, y), expected[y * 256 + x]) << x << "," << y;
                if (expected[y * 256 + x]) ++covered;
            }
            // The padding of each row is left alone.
            for (INT b = 512; b < texture->pitch; ++b) ASSERT_EQ(texture->memory[y * texture->pitch + b], 0xCD);
        }
        // Two blank images would also match; this requires visible glyphs.
        EXPECT_GT(covered, 500);
        EXPECT_EQ(device->Count("Texture::LockRect"), device->Count("Texture::UnlockRect"));
    }
}

TEST_F(FontTest, GdiObjectsExistOnlyWhileTheAtlasIsBuilt) {
    size_t before = platform::gdi::LiveObjectCount();
    ASSERT_EQ(font.BuildAtlas(device), S_OK);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
    font.ReleaseAtlas();

    platform::gdi::SetFontCreationFails(true);
    HRESULT hr = font.BuildAtlas(device);
    // Switched off before the checks, so the failure cannot leak into later font creation.
    platform::gdi::SetFontCreationFails(false);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
    // The texture made before the font failed stays until ReleaseAtlas.
    EXPECT_NE(font.atlasTexture, nullptr);
    EXPECT_EQ(device->liveResources, 1);
    font.ReleaseAtlas();
    EXPECT_EQ(device->liveResources, 0);
}

TEST_F(FontTest, DeviceFailuresAreReturned) {
    device->createTextureResult = D3DERR_OUTOFVIDEOMEMORY;
    size_t before = platform::gdi::LiveObjectCount();
    EXPECT_EQ(font.BuildAtlas(device), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(font.atlasTexture, nullptr);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
    font.ReleaseAtlas();

    // Without caps there is no size to choose: nothing is created.
    device->createTextureResult = D3D_OK;
    device->capsResult = D3DERR_INVALIDCALL;
    // Drops the failed CreateTexture from the first half, which would otherwise be counted below.
    device->ClearLog();
    EXPECT_EQ(font.BuildAtlas(device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Count("CreateTexture"), 0u);
}

TEST(OverlayFontConstruction, CopiesTheFaceNameCutTo79Characters) {
    const std::string longName(100, 'x');
    OverlayFont cut(longName.c_str(), 8, FontBold);
    // A length of exactly 79 also shows that the cut name is terminated.
    EXPECT_EQ(std::strlen(cut.faceName), 79u);
    EXPECT_EQ(std::string(cut.faceName), longName.substr(0, 79));
    OverlayFont plain("Arial", 12, FontItalic);
    EXPECT_STREQ(plain.faceName, "Arial");
    EXPECT_EQ(plain.fontSize, 12u);
    EXPECT_EQ(plain.styleFlags, FontItalic);
    EXPECT_EQ(plain.device, nullptr);
    EXPECT_EQ(plain.atlasTexture, nullptr);
    EXPECT_EQ(plain.glyphVertexBuffer, nullptr);
    EXPECT_EQ(plain.savedStateBlock, 0u);
    EXPECT_EQ(plain.drawStateBlock, 0u);
    // Starts from nonzero values, so the zeros below prove that MeasureText wrote the extent.
    SIZE extent{5, 5};
    EXPECT_EQ(plain.MeasureText("abc", &extent), S_OK);  // nothing built: nothing to measure
    EXPECT_EQ(extent.cx, 0);
    EXPECT_EQ(extent.cy, 0);
}

}  // namespace
}  // namespace font_test
