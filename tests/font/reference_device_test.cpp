// The font on the reference device: text lands texel for texel where it is drawn,
// the scene's states come back afterwards, and the font's resources go through a
// device reset and release cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/inspect.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "util/overlay_font.h"

namespace {

// Small enough to compare pixel by pixel, and to let text run over the right and bottom edges.
constexpr UINT kWidth = 120, kHeight = 48;

D3DPRESENT_PARAMETERS Windowed() { return tessary::testing::PresentParams(TRUE, kWidth, kHeight); }

// Compares two pictures of the same text: Draw renders it through the font and the device, while
// Expected builds it on the CPU from the glyph coordinates and a copy of the atlas.
class FontOnReference : public ::testing::Test {
protected:
    void SetUp() override {
        // The steps depend on one another: the device comes from direct3d, the atlas needs the
        // device, and ReadAtlas needs the finished atlas. A failed assertion ends SetUp and skips
        // the test body, but TearDown still runs.
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        D3DPRESENT_PARAMETERS params = Windowed();
        ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                         &device),
                  D3D_OK);
        ASSERT_EQ(font.BuildAtlas(device), S_OK);
        ASSERT_EQ(font.CreateDrawResources(), S_OK);
        ReadAtlas();
    }
    void TearDown() override {
        // The font lets go of its resources first, since what it still held would keep the
        // device's count above zero in the check below.
        font.ReleaseDrawResources();
        font.ReleaseAtlas();
        // Null when SetUp stopped before the device was created.
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "the font left references to the device";
        }
        if (direct3d) direct3d->Release();
    }

    // Copies the atlas into tightly packed rows, so that Expected can index it without a lock. The
    // pitch counts bytes, so the row address is computed on bytes before the cast to 16-bit
    // texels.
    void ReadAtlas() {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(font.atlasTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        atlas.resize(static_cast<size_t>(font.atlasWidth) * font.atlasHeight);
        for (UINT y = 0; y < font.atlasHeight; ++y)
            for (UINT x = 0; x < font.atlasWidth; ++x)
                atlas[y * font.atlasWidth + x] =
                    reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
        font.atlasTexture->UnlockRect(0);
    }

    // Draws the text in one scene on black and returns the resolved picture.
    platform::display::Image Draw(float x, float y, D3DCOLOR colour, const char* text, DWORD flags) {
        // On black, blending white text leaves exactly the glyph's alpha in each colour channel,
        // which is what Expected computes.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        // EXPECT is used here because the ASSERT macros return without a value and this function
        // has to return an image.
        EXPECT_EQ(font.DrawString(x, y, colour, text, flags), S_OK);
        device->EndScene();
        platform::display::Image image;
        EXPECT_EQ(platform::d3d8::ref::ReadBackBuffer(device, &image), D3D_OK);
        return image;
    }

    // The picture the text should make: each glyph's texels copied to the pixels from
    // its pen position, white weighted by the texel's alpha, black elsewhere.
    std::vector<uint32_t> Expected(int x, int y, const std::string& text) {
        // Pixels are 0x00RRGGBB; the top byte stays zero, so comparisons mask it out of the
        // device's picture.
        std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0);
        const float* space = font.glyphCoords[0];
        // The line height is that of the space glyph. A glyph's four coordinates are left, top,
        // right and bottom as fractions of the atlas, so multiplying by its size gives texels.
        const int line = static_cast<int>((space[3] - space[1]) * static_cast<float>(font.atlasHeight));
        int penX = x, penY = y;
        for (char c : text) {
            if (c == '\n') {
                penX = x;
                penY += line;
                continue;
            }
            // As signed char, 0x01 is 1 and 0xE9 is -23, so both are skipped without moving the
            // pen. The test also keeps the index below from becoming negative.
            if (static_cast<signed char>(c) < 32) continue;  // draws nothing
            const float* g = font.glyphCoords[c - 0x20];
            const int u0 = static_cast<int>(g[0] * static_cast<float>(font.atlasWidth));
            const int v0 = static_cast<int>(g[1] * static_cast<float>(font.atlasHeight));
            const int w = static_cast<int>((g[2] - g[0]) * static_cast<float>(font.atlasWidth));
            const int h = static_cast<int>((g[3] - g[1]) * static_cast<float>(font.atlasHeight));
            for (int ty = 0; ty < h; ++ty)
                for (int tx = 0; tx < w; ++tx) {
                    const int px = penX + tx, py = penY + ty;
                    // Clips pixel by pixel: with the pen at x = -4 a glyph loses its first four
                    // columns and the rest stays in place.
                    if (px < 0 || py < 0 || px >= static_cast<int>(kWidth) || py >= static_cast<int>(kHeight)) continue;
                    // The top four bits of the texel are its alpha. Multiplying by 17 spreads
                    // 0..15 over 0..255, so 8 becomes 136 and 15 becomes 255.
                    const uint32_t alpha = (atlas[(v0 + ty) * font.atlasWidth + u0 + tx] >> 12) * 17;
                    // The multiplication puts the alpha into the three colour channels, 136 giving
                    // 0x888888. Empty texels leave the picture as it is.
                    if (alpha) picture[py * kWidth + px] = alpha * 0x010101u;
                }
            penX += w;
        }
        return picture;
    }

    // Declared first, so it is constructed before the font and destroyed after it.
    tessary::testing::HeadlessSession session;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    OverlayFont font{"Arial", 8, 0};
    // Row by row, atlasWidth texels each, without the padding of the locked texture.
    std::vector<WORD> atlas;
};

TEST_F(FontOnReference, TextLandsTexelForTexelWhereItIsDrawn) {
    struct Case {
        int x, y;
        const char* text;
    };
    // The cases cover a line break, bytes that draw nothing, negative positions and text leaving
    // the picture. The third literal is split before "c" because a hex escape takes in as many hex
    // digits as follow, and c is one.
    const Case cases[] = {
        {3, 5, "Tessary 1/64 px"},
        {0, 0, "Wg"},
        {10, 2, "a\nb\x01\xe9" "c"},
        {-4, -3, "clipped"},
        {100, 40, "off the edge"},
    };
    for (const Case& c : cases) {
        const platform::display::Image image = Draw(static_cast<float>(c.x), static_cast<float>(c.y), 0xFFFFFFFF,
                                                   c.text, 0);
        // The loops below index the image with kWidth, so a different width would compare the
        // wrong pixels.
        ASSERT_EQ(image.width, kWidth);
        const std::vector<uint32_t> expected = Expected(c.x, c.y, c.text);
        // Counts the lit pixels of the expected picture. Without this check two black pictures
        // would match and the case would prove nothing.
        int lit = 0;
        for (UINT py = 0; py < kHeight; ++py)
            for (UINT px = 0; px < kWidth; ++px) {
                ASSERT_EQ(image.pixels[py * kWidth + px] & 0xFFFFFF, expected[py * kWidth + px])
                    << '"' << c.text << "\" at pixel " << px << "," << py;
                lit += expected[py * kWidth + px] != 0;
            }
        EXPECT_GT(lit, 10) << c.text;
    }
}

// A linear filter sampling exactly at a texel's centre gives that texel the full weight, so at
// whole pixel positions filtering must not change a pixel. The alpha bytes are compared too.
TEST_F(FontOnReference, FilteredTextAtTexelCentresIsTheSamePicture) {
    const platform::display::Image sharp = Draw(7, 9, 0xFFFFFFFF, "Both Geometry", 0);
    const platform::display::Image filtered = Draw(7, 9, 0xFFFFFFFF, "Both Geometry", DrawFiltered);
    EXPECT_EQ(sharp.pixels, filtered.pixels);
}

TEST_F(FontOnReference, TheVertexColourTintsTheGlyphs) {
    const platform::display::Image image = Draw(2, 2, 0xFFFF8000, "Texture", 0);
    const std::vector<uint32_t> white = Expected(2, 2, "Texture");
    // The white picture holds the glyph's alpha in its channels, from which the tinted colour
    // follows. For alpha 136 the colour 0xFF8000 gives red 136, green 136 * 128 / 255 = 68 and
    // blue 0. Green may be off by one because of rounding.
    for (size_t i = 0; i < white.size(); ++i) {
        const int a = static_cast<int>(white[i] & 0xFF);
        const uint32_t p = image.pixels[i];
        EXPECT_EQ(static_cast<int>((p >> 16) & 0xFF), a) << i;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), a * 0x80 / 255, 1) << i;
        EXPECT_EQ(p & 0xFF, 0u) << i;
    }
}

TEST_F(FontOnReference, TheScenesStatesComeBackAfterFilteredText) {
    struct RenderStateValue {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    struct StageStateValue {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    // The scene's values differ from the font's in every state the font sets that the
    // device takes another value of (it transforms no texture coordinates).
    const RenderStateValue renderStates[] = {
        {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},     {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_ALPHATESTENABLE, FALSE},  {D3DRS_ALPHAREF, 0x80},             {D3DRS_ALPHAFUNC, D3DCMP_LESS},
        {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ZENABLE, TRUE},
        {D3DRS_STENCILENABLE, TRUE},     {D3DRS_CLIPPING, FALSE},            {D3DRS_EDGEANTIALIAS, TRUE},
        {D3DRS_CLIPPLANEENABLE, 1},      {D3DRS_VERTEXBLEND, 1},             {D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE},
        {D3DRS_FOGENABLE, TRUE},
    };
    const StageStateValue stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {0, D3DTSS_COLORARG1, D3DTA_TFACTOR},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT},   {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},   {0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
        {0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC}, {0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC},
        {0, D3DTSS_MIPFILTER, D3DTEXF_POINT},   {0, D3DTSS_TEXCOORDINDEX, 1},
        {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
        {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    };
    // The scene's values are set before the draw with checked results, so a state the device
    // refuses fails here and not as a restore error later.
    for (const auto& s : renderStates) ASSERT_EQ(device->SetRenderState(s.state, s.value), D3D_OK) << s.state;
    for (const auto& s : stageStates) ASSERT_EQ(device->SetTextureStageState(s.stage, s.type, s.value), D3D_OK) << s.type;
    // A texture of the scene's own on stage 0, where the font has to bind its atlas, shows whether
    // the binding is restored as well.
    IDirect3DTexture8* sceneTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &sceneTexture), D3D_OK);
    device->SetTexture(0, sceneTexture);

    device->BeginScene();
    ASSERT_EQ(font.DrawString(1, 1, 0xFFFFFFFF, "Legend", DrawFiltered), S_OK);
    device->EndScene();

    for (const auto& s : renderStates) {
        // A value no entry in the table uses, so a getter that writes nothing cannot pass for a
        // restored state.
        DWORD value = 0xDEAD;
        device->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.value) << "render state " << s.state;
    }
    for (const auto& s : stageStates) {
        DWORD value = 0xDEAD;
        device->GetTextureStageState(s.stage, s.type, &value);
        EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.type;
    }
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, sceneTexture);
    // GetTexture added a reference, which would otherwise count as a leak in TearDown.
    if (bound) bound->Release();
    // The vertex format and the stream are not part of the blocks: they stay the font's.
    DWORD shader = 0;
    device->GetVertexShader(&shader);
    EXPECT_EQ(shader, GlyphVertexFormat);
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    device->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(stream, font.glyphVertexBuffer);
    EXPECT_EQ(stride, sizeof(GlyphVertex));
    // GetStreamSource added a reference to the buffer as well.
    if (stream) stream->Release();

    // Unbound before its last release, so the texture is gone before TearDown checks the device's
    // count.
    device->SetTexture(0, nullptr);
    sceneTexture->Release();
}

TEST_F(FontOnReference, DrawResourcesGoAndComeBackAroundAReset) {
    // Drawing first puts the vertex buffer to use, so the release that follows deals with
    // resources that have been drawn with.
    Draw(1, 1, 0xFFFFFFFF, "before", 0);
    ASSERT_EQ(font.ReleaseDrawResources(), S_OK);
    D3DPRESENT_PARAMETERS params = Windowed();
    // Direct3D 8 refuses a reset while default-pool resources or state blocks exist, so success
    // shows that ReleaseDrawResources gave them up.
    ASSERT_EQ(device->Reset(&params), D3D_OK) << "a default-pool buffer or a state block was left";
    ASSERT_EQ(font.CreateDrawResources(), S_OK);
    // The atlas is not rebuilt after the reset, so this draw also shows that its texture survived.
    // Expected still works from the copy read in SetUp.
    const platform::display::Image image = Draw(4, 6, 0xFFFFFFFF, "after", 0);
    const std::vector<uint32_t> expected = Expected(4, 6, "after");
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(image.pixels[i] & 0xFFFFFF, expected[i]) << i;
}

}  // namespace
