// One frame's calls: the clear, the scene, and the texts handed to the font.
#include <gmock/gmock.h>

#include <cstring>

#include "probe/frame_text.h"
#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

using platform::d3d8::Call;

class ProbeFrame : public ProbeFixture {
protected:
    void SetUp() override {
        ProbeFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
        Frame();
        recorder.Clear();
    }
};

TEST_F(ProbeFrame, ClearsInTheColourOfTheMode) {
    for (BOOL invert : {FALSE, TRUE}) {
        app->invertColours = invert;
        recorder.Clear();
        EXPECT_EQ(app->DrawFrame(), S_OK);
        const auto& calls = recorder.Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].text, invert ? "Clear(0, null, 1, 0x00ffffff, 1, 0)" : "Clear(0, null, 1, 0x00000000, 1, 0)");
        EXPECT_EQ(calls[1].method, "BeginScene");
        EXPECT_EQ(calls.back().method, "EndScene");
    }
}

TEST_F(ProbeFrame, FailedBeginSceneLeavesOnlyTheClear) {
    recorder.Fail("BeginScene", D3DERR_INVALIDCALL).Times(1);
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_THAT(recorder.Methods(), ::testing::ElementsAre("Clear", "BeginScene"));
}

// Every printable character of the status lines and the legend is drawn as one
// glyph of two triangles, in batches of at most 50 glyphs.
TEST_F(ProbeFrame, DrawsEveryCharacterOfTheTexts) {
    for (ProbeMode mode : {Both, GeometryOnly, TextureOnly, ThreeSquare}) {
        app->mode = mode;
        app->texOffsetX = -0.125f;
        recorder.Clear();
        app->DrawFrame();
        int64_t glyphTriangles = 0;
        bool glyphs = false;
        for (const Call& c : recorder.Calls()) {
            if (c.method == "SetVertexShader") glyphs = c.Int(0) == 0x144;
            if (c.method == "DrawPrimitive" && glyphs) {
                EXPECT_LE(c.Int(2), 100);
                glyphTriangles += c.Int(2);
            }
        }
        const FrameTexts texts = ComposeFrameTexts(*app, 22, 22, [](const char*) { return 0; });
        size_t characters = 0;
        for (size_t i = 0; i < texts.count; ++i) characters += std::strlen(texts.items[i].text);
        EXPECT_EQ(glyphTriangles, static_cast<int64_t>(2 * characters)) << mode;
    }
}

}  // namespace
}  // namespace probe_test
