// The font's draw resources, measuring and drawing on the fake device.
#include <gtest/gtest.h>

#include <string>

#include "tests/font/font_fixture.h"

namespace font_test {
namespace {

using Methods = std::vector<std::string>;

// Both blocks record the same set of states because capturing refreshes just the states a block
// holds: whatever the draw block changes, the saved block can put back.
TEST_F(FontTest, DrawResourcesAreABufferAndTwoRecordingsOfTheSameStates) {
    ASSERT_EQ(font.BuildAtlas(device), S_OK);
    device->ClearLog();
    ASSERT_EQ(font.CreateDrawResources(), S_OK);

    ASSERT_NE(device->lastBuffer, nullptr);
    EXPECT_EQ(device->calls[0].method, "CreateVertexBuffer");
    // 8400 bytes hold one full batch: 50 glyphs of 6 vertices, 28 bytes each.
    EXPECT_EQ(device->calls[0].args, (std::vector<int64_t>{8400, 0x208, 0, D3DPOOL_DEFAULT}));

    // The recorded states: render states, then stage states, with these values.
    const std::vector<std::vector<int64_t>> renderStates = {
        {27, 1}, {19, 5}, {20, 6}, {15, 1}, {24, 8}, {25, 7}, {8, 3}, {22, 3},
        {7, 0},  {52, 0}, {136, 1}, {40, 0}, {152, 0}, {151, 0}, {167, 0}, {28, 0},
    };
    const std::vector<std::vector<int64_t>> stageStates = {
        {0, 1, 4}, {0, 2, 2},  {0, 3, 0},  {0, 4, 4},  {0, 5, 2}, {0, 6, 0}, {0, 17, 1},
        {0, 16, 1}, {0, 18, 0}, {0, 11, 0}, {0, 24, 0}, {1, 1, 1}, {1, 4, 1},
    };
    // One recording is 32 calls: begin, texture, 16 render states, 13 stage states and end. With
    // the buffer creation in front, the log holds 1 + 2 * 32 = 65.
    std::vector<LoggedCall> expected;
    expected.push_back({"BeginStateBlock", {}});
    expected.push_back({"SetTexture", {0, 1}});
    for (const auto& args : renderStates) expected.push_back({"SetRenderState", args});
    for (const auto& args : stageStates) expected.push_back({"SetTextureStageState", args});
    expected.push_back({"EndStateBlock", {1}});
    ASSERT_EQ(device->calls.size(), 1 + 2 * expected.size());
    for (size_t recording = 0; recording < 2; ++recording)
        for (size_t i = 0; i < expected.size(); ++i) {
            // Skips the buffer creation; the second recording starts at calls[33].
            const LoggedCall& call = device->calls[1 + recording * expected.size() + i];
            EXPECT_EQ(call.method, expected[i].method) << "recording " << recording << ", call " << i;
            EXPECT_EQ(call.args, expected[i].args) << "recording " << recording << ", call " << i;
        }
    EXPECT_NE(font.savedStateBlock, 0u);
    EXPECT_NE(font.drawStateBlock, 0u);
    // The tokens must differ: every draw captures the scene into the saved block, which would
    // overwrite the font's own states if the two were one.
    EXPECT_NE(font.savedStateBlock, font.drawStateBlock);
    EXPECT_EQ(device->liveStateBlocks, 2);
}

TEST_F(FontTest, ReleasingTakesTheFontBackStepByStep) {
    Ready();
    // Kept here because the release sets the font's tokens back to 0.
    DWORD saved = font.savedStateBlock, draw = font.drawStateBlock;
    ASSERT_EQ(font.ReleaseDrawResources(), S_OK);
    EXPECT_EQ(device->Methods(), (Methods{"DeleteStateBlock", "DeleteStateBlock"}));
    EXPECT_EQ(device->calls[0].args[0], saved);
    EXPECT_EQ(device->calls[1].args[0], draw);
    EXPECT_EQ(font.glyphVertexBuffer, nullptr);
    EXPECT_EQ(font.savedStateBlock, 0u);
    EXPECT_EQ(device->liveResources, 1);  // the atlas stays, and so do the glyph coordinates
    // Measuring needs the glyph coordinates alone, so it still works without buffer and state
    // blocks.
    SIZE extent{};
    font.MeasureText("A", &extent);
    EXPECT_GT(extent.cx, 0);

    // A second release, and a release after the atlas went, ask nothing of the device.
    device->ClearLog();
    ASSERT_EQ(font.ReleaseDrawResources(), S_OK);
    ASSERT_EQ(font.ReleaseAtlas(), S_OK);
    EXPECT_EQ(font.device, nullptr);
    EXPECT_EQ(device->liveResources, 0);
    // ReleaseAtlas has cleared the device pointer, so there is nobody to hand this token to; the
    // release must not call through the null pointer.
    font.savedStateBlock = 99;  // a stale token without a device is only forgotten
    ASSERT_EQ(font.ReleaseDrawResources(), S_OK);
    EXPECT_EQ(font.savedStateBlock, 0u);
    EXPECT_TRUE(device->calls.empty());

    // Around a reset the draw resources come back on the same atlas.
    ASSERT_EQ(font.BuildAtlas(device), S_OK);
    // Takes no device argument: it uses the one BuildAtlas stored, so the atlas has to be built
    // first.
    ASSERT_EQ(font.CreateDrawResources(), S_OK);
    ASSERT_EQ(font.ReleaseDrawResources(), S_OK);
    // Buffers in the default pool must be released before a device reset and made again after it,
    // while the managed texture survives. The counts below stay at two blocks and two resources,
    // so nothing piles up over the cycle.
    ASSERT_EQ(font.CreateDrawResources(), S_OK);
    EXPECT_EQ(device->liveStateBlocks, 2);
    EXPECT_EQ(device->liveResources, 2);
}

TEST_F(FontTest, TheDestructorReleasesEverything) {
    {
        // The inner scope ends before the counts are checked, so the destructor has run by then.
        OverlayFont scoped("Arial", 8, 0);
        ASSERT_EQ(scoped.BuildAtlas(device), S_OK);
        ASSERT_EQ(scoped.CreateDrawResources(), S_OK);
        EXPECT_EQ(device->liveResources, 2);
    }
    EXPECT_EQ(device->liveResources, 0);
    EXPECT_EQ(device->liveStateBlocks, 0);
}

TEST_F(FontTest, MeasuringAddsGlyphWidthsPerLineAndALineHeightPerLine) {
    ASSERT_EQ(font.BuildAtlas(device), S_OK);
    const LONG a = static_cast<LONG>(TexelWidth('a')), b = static_cast<LONG>(TexelWidth('b'));
    const LONG W = static_cast<LONG>(TexelWidth('W')), line = static_cast<LONG>(LineHeight());
    // With a line height of 0 the height checks below would prove nothing.
    ASSERT_GT(line, 0);
    struct Case {
        std::string text;
        LONG cx, cy;
    };
    // The width is that of the widest line and the height counts newlines plus one, so empty text
    // is one line high and "ab\n" two. The last literal is split before "b" because a hex escape
    // would otherwise take that letter as another digit.
    const Case cases[] = {
        {"", 0, line},
        {"a", a, line},
        {"ab", a + b, line},
        {"a\nb", std::max(a, b), 2 * line},
        {"W\na", W, 2 * line},
        {"ab\n", a + b, 2 * line},
        {"\n\n", 0, 3 * line},
        {"\x01\x1f\t\r", 0, line},        // control characters
        {"\x80\xa0\xe9\xff", 0, line},    // codes from 0x80 up
        {"\x7f", 0, line},                // no glyph for 0x7F
        {"a\x01\x7f\x80" "b", a + b, line},
    };
    for (const Case& c : cases) {
        // Negative start values show up if a field is left unwritten.
        SIZE extent{-1, -1};
        ASSERT_EQ(font.MeasureText(c.text.c_str(), &extent), S_OK);
        EXPECT_EQ(extent.cx, c.cx) << '"' << c.text << '"';
        EXPECT_EQ(extent.cy, c.cy) << '"' << c.text << '"';
    }
    // The 7 must survive: a null text fails before the extent is touched.
    SIZE untouched{7, 7};
    EXPECT_EQ(font.MeasureText(nullptr, &untouched), E_FAIL);
    EXPECT_EQ(untouched.cx, 7);
    EXPECT_EQ(font.MeasureText("a", nullptr), E_FAIL);
}

TEST_F(FontTest, DrawingBatchesFiftyGlyphsPerDraw) {
    Ready();
    struct Case {
        std::string text;
        // Two triangles per glyph: 51 glyphs give a full batch of 100 and a rest of 2. Exactly 100
        // glyphs give two full batches and no empty third draw.
        std::vector<int64_t> triangles;  // of each DrawPrimitive
    };
    const Case cases[] = {
        {"", {}},
        {"\x01\x7f\x80\xff", {}},  // control characters, 0x7F and codes from 0x80 up
        {std::string(49, 'x'), {98}},
        {std::string(50, 'x'), {100}},
        {std::string(51, 'x'), {100, 2}},
        {std::string(100, 'x'), {100, 100}},
        {std::string(101, 'x'), {100, 100, 2}},
        {std::string(50, 'x') + "\n\x01", {100}},  // what follows the fiftieth draws nothing
    };
    for (const Case& c : cases) {
        device->ClearLog();
        ASSERT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, c.text.c_str(), 0), S_OK);
        std::vector<int64_t> triangles;
        for (const LoggedCall& call : device->calls) {
            if (call.method == "DrawPrimitive") {
                EXPECT_EQ(call.args[0], D3DPT_TRIANGLELIST);
                // Each batch is written from the start of the buffer, so the start vertex stays 0.
                EXPECT_EQ(call.args[1], 0);
                triangles.push_back(call.args[2]);
            }
            if (call.method == "VertexBuffer::Lock") {
                // Offset and size 0 lock the whole buffer. Discarding lets the driver hand out
                // fresh memory instead of waiting for the previous batch to be drawn.
                EXPECT_EQ(call.args, (std::vector<int64_t>{0, 0, D3DLOCK_DISCARD}));
            }
        }
        EXPECT_EQ(triangles, c.triangles) << c.text.size() << " characters";
        EXPECT_EQ(device->Count("VertexBuffer::Lock"), device->Count("VertexBuffer::Unlock"));
    }
}

// Direct3D 8 puts pixel centres on whole coordinates, so the quad moves by half a pixel to line
// texels up with pixels: x = 10.25 gives a left edge at 9.75.
TEST_F(FontTest, EachGlyphIsTwoClockwiseTrianglesOnTexelCentres) {
    Ready();
    const D3DCOLOR colour = 0x80FF2040;
    ASSERT_EQ(font.DrawString(10.25f, 20.0f, colour, "a\x01\x80" "b\ncW", 0), S_OK);
    ASSERT_EQ(device->draws.size(), 1u);
    const std::vector<GlyphVertex>& v = device->draws[0];
    // Six vertices for each of a, b, c and W; the two codes without a glyph add neither vertices
    // nor width.
    ASSERT_EQ(v.size(), 4u * 6);

    // Where each glyph should start: b follows a, c starts the next line at the first x.
    const float line = LineHeight();
    const struct {
        char c;
        float x, y;
    } glyphs[] = {
        {'a', 10.25f, 20.0f},
        {'b', 10.25f + TexelWidth('a'), 20.0f},
        {'c', 10.25f, 20.0f + line},
        {'W', 10.25f + TexelWidth('c'), 20.0f + line},
    };
    for (size_t g = 0; g < 4; ++g) {
        const float* uv = font.glyphCoords[glyphs[g].c - 0x20];
        const float x = glyphs[g].x, y = glyphs[g].y, w = TexelWidth(glyphs[g].c), h = line;
        // Bottom left, top left, bottom right, then top right, bottom right, top left. Both
        // triangles run clockwise on a screen whose y grows downwards.
        const GlyphVertex expected[6] = {
            {x - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, uv[0], uv[3]},
            {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, uv[0], uv[1]},
            {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, uv[2], uv[3]},
            {x + w - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, uv[2], uv[1]},
            {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, uv[2], uv[3]},
            {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, uv[0], uv[1]},
        };
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string("glyph ") + glyphs[g].c + ", vertex " + std::to_string(i));
            const GlyphVertex& got = v[g * 6 + i];
            // Positions are sums that may round differently here and in the font, so they get a
            // tolerance; the constants, colour and texture coordinates are copied and must match
            // exactly.
            EXPECT_FLOAT_EQ(got.x, expected[i].x);
            EXPECT_FLOAT_EQ(got.y, expected[i].y);
            EXPECT_EQ(got.z, 0.9f);
            EXPECT_EQ(got.rhw, 1.0f);
            EXPECT_EQ(got.colour, colour);
            EXPECT_EQ(got.u, expected[i].u);
            EXPECT_EQ(got.v, expected[i].v);
        }
    }
}

TEST_F(FontTest, AScaledAtlasIsDrawnAtTheWantedSize) {
    // Has to be set before BuildAtlas, which reads the limit: 41 points want 1024 texels, so the
    // scale is 256 / 1024 = 0.25.
    device->maxTextureWidth = 256;
    {
        OverlayFont large("Arial", 41, 0);
        ASSERT_EQ(large.BuildAtlas(device), S_OK);
        ASSERT_EQ(large.CreateDrawResources(), S_OK);
        ASSERT_EQ(large.textScale, 0.25f);
        device->ClearLog();
        ASSERT_EQ(large.DrawString(0, 0, 0xFFFFFFFF, "H\nH", 0), S_OK);
        const float* uv = large.glyphCoords['H' - 0x20];
        const float w = (uv[2] - uv[0]) * 256.0f, h = (uv[3] - uv[1]) * 256.0f;
        const float* space = large.glyphCoords[0];
        const float line = (space[3] - space[1]) * 256.0f;
        const std::vector<GlyphVertex>& v = device->draws.at(0);
        // Vertices 0 and 2 are the bottom left and bottom right corners, and dividing by the scale
        // 0.25 gives the factor 4.
        EXPECT_FLOAT_EQ(v[2].x - v[0].x, w * 4);  // four times the texels across
        EXPECT_FLOAT_EQ(v[0].y - v[1].y, h * 4);
        // Vertex 7 is the top left corner of the second H, vertex 1 that of the first.
        EXPECT_FLOAT_EQ(v[7].y - v[1].y, line);  // the line step is not scaled
    }
}

TEST_F(FontTest, DrawingCapturesAppliesAndRestoresTheStates) {
    Ready();
    // The scene's own states before the text.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The scene's values differ from those in the draw block, so a state that is not restored
    // shows. The magnification filter also differs from the LINEAR that filtered text sets.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->ClearLog();

    ASSERT_EQ(font.DrawString(1, 2, 0xFFFFFFFF, "Hi", DrawFiltered), S_OK);
    const std::vector<LoggedCall>& calls = device->calls;
    // Guards the fixed indexes below.
    ASSERT_GE(calls.size(), 8u);
    // The capture has to come before the apply; the other way round it would save the font's
    // states as the scene's.
    EXPECT_EQ(calls[0].method, "CaptureStateBlock");
    EXPECT_EQ(calls[0].args[0], font.savedStateBlock);
    EXPECT_EQ(calls[1].method, "ApplyStateBlock");
    EXPECT_EQ(calls[1].args[0], font.drawStateBlock);
    EXPECT_EQ(calls[2].method, "SetVertexShader");
    EXPECT_EQ(calls[2].args[0], 0x144);
    EXPECT_EQ(calls[3].method, "SetStreamSource");
    // The stride of 28 bytes is four floats of position, a four-byte colour and two floats of
    // texture coordinates.
    EXPECT_EQ(calls[3].args, (std::vector<int64_t>{0, 1, 28}));
    EXPECT_EQ(calls[4].method, "SetTextureStageState");
    // The filters follow the draw block, which sets filters too and would undo them if applied
    // later.
    EXPECT_EQ(calls[4].args, (std::vector<int64_t>{0, D3DTSS_MINFILTER, D3DTEXF_LINEAR}));
    EXPECT_EQ(calls[5].args, (std::vector<int64_t>{0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR}));
    EXPECT_EQ(calls.back().method, "ApplyStateBlock");
    EXPECT_EQ(calls.back().args[0], font.savedStateBlock);

    EXPECT_EQ(device->RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(device->StageState(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(device->StageState(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_NONE));
    EXPECT_EQ(device->StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(device->Texture(0), nullptr);

    // Unfiltered text sets no filter of its own.
    device->ClearLog();
    ASSERT_EQ(font.DrawString(1, 2, 0xFFFFFFFF, "Hi", 0), S_OK);
    // Its filters come with the applied draw block, which logs no separate stage state calls.
    EXPECT_EQ(device->Count("SetTextureStageState"), 0u);
}

TEST_F(FontTest, WithoutDeviceOrBufferNothingIsDrawnAndNoStateTouched) {
    EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "text", 0), E_FAIL);  // never built
    device->createBufferResult = D3DERR_OUTOFVIDEOMEMORY;
    ASSERT_EQ(font.BuildAtlas(device), S_OK);
    EXPECT_EQ(font.CreateDrawResources(), D3DERR_OUTOFVIDEOMEMORY);
    // The buffer comes first, so its failure leaves no recording open on the device.
    EXPECT_EQ(device->Count("BeginStateBlock"), 0u);
    EXPECT_EQ(font.savedStateBlock, 0u);
    device->ClearLog();
    EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "text", 0), E_FAIL);
    // Not even a capture is logged: the missing buffer is noticed before the first device call.
    EXPECT_TRUE(device->calls.empty());
    font.ReleaseDrawResources();
    font.ReleaseAtlas();
    EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "text", 0), E_FAIL);
    // The log was not cleared since, so this also shows that releasing the half-made font made no
    // logged call.
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(FontTest, AFailedLockEndsTheTextAndStillRestoresTheStates) {
    Ready();
    struct Case {
        // Sixty glyphs need two batches, 50 and 10. With 0 the first lock fails and nothing is
        // drawn; with 1 the first batch is drawn and the second lock fails.
        int locksThatSucceed;
        size_t draws;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}}) {
        device->bufferLockResult = D3DERR_INVALIDCALL;
        device->bufferLocksBeforeFailure = c.locksThatSucceed;
        device->ClearLog();
        // The lock's error is returned, though the states are restored after it.
        EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, std::string(60, 'x').c_str(), 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->Count("DrawPrimitive"), c.draws);
        // A failed lock must not be followed by an unlock, so the unlocks equal the successful
        // locks.
        EXPECT_EQ(device->Count("VertexBuffer::Unlock"), c.draws);
        EXPECT_EQ(device->calls.back().method, "ApplyStateBlock");
        EXPECT_EQ(device->calls.back().args[0], font.savedStateBlock);
        device->bufferLockResult = D3D_OK;
    }
}

}  // namespace
}  // namespace font_test
