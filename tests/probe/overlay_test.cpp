// The screen overlay in rendered frames: frame lines, the geometry strips with
// their wedges and the texture strips, at the pixel positions of a 512 x 384
// viewport, in normal and inverted colours; and viewports too small for the strips.
#include <gmock/gmock.h>

#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

constexpr int W = 512, H = 384;

struct OverlayColours {
    uint32_t leftBottom, topRight, background, wedge, textureWhite, textureBlack;
};

constexpr OverlayColours Normal{0x00FFFF, 0xFF00FF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
constexpr OverlayColours Inverted{0xFF0000, 0x00FF00, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF};

class ProbeOverlay : public ProbeFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ProbeOverlay, FrameLinesStripsAndWedges) {
    ASSERT_EQ(Start(), S_OK);
    if (GetParam()) Command(CmdInvertColours);
    const OverlayColours& colours = GetParam() ? Inverted : Normal;
    const platform::display::Image image = Frame();

    // Two-pixel frame lines, away from the corners where they meet.
    for (int y = 30; y < H - 30; y += 7) {
        EXPECT_EQ(PixelAt(image, 0, y), colours.leftBottom) << y;
        EXPECT_EQ(PixelAt(image, 1, y), colours.leftBottom) << y;
        EXPECT_EQ(PixelAt(image, W - 1, y), colours.topRight) << y;
        EXPECT_EQ(PixelAt(image, W - 2, y), colours.topRight) << y;
    }
    for (int x = 30; x < W - 30; x += 7) {
        EXPECT_EQ(PixelAt(image, x, H - 1), colours.leftBottom) << x;
        EXPECT_EQ(PixelAt(image, x, H - 2), colours.leftBottom) << x;
        EXPECT_EQ(PixelAt(image, x, 0), colours.topRight) << x;
        EXPECT_EQ(PixelAt(image, x, 1), colours.topRight) << x;
    }

    // The bottom strip, y 364..381, is split by the edge from (2, 382) to (510, 364):
    // the wedge lies below it. Pixel centres on or very near the edge are skipped.
    for (int x = 40; x < W - 40; x += 11) {
        const double edge = (H - 2) - 18.0 * (x - 2) / (W - 4);
        for (int y = H - 20; y < H - 2; ++y) {
            if (std::abs(y - edge) < 0.05) continue;
            EXPECT_EQ(PixelAt(image, x, y), y > edge ? colours.wedge : colours.background) << x << ", " << y;
        }
    }
    // The left strip, x 2..19, split by the edge from (2, 2) to (20, 382): the wedge lies left of it.
    for (int y = 70; y < H - 40; y += 9) {
        const double edge = 2 + 18.0 * (y - 2) / (H - 4);
        for (int x = 2; x < 20; ++x) {
            if (std::abs(x - edge) < 0.05) continue;
            EXPECT_EQ(PixelAt(image, x, y), x < edge ? colours.wedge : colours.background) << x << ", " << y;
        }
    }
    // The top strip, y 2..19: white above its diagonal from (2, 20) to (510, 2).
    for (int x = 40; x < W - 40; x += 11) {
        const double diagonal = 20 - 18.0 * (x - 2) / (W - 4);
        for (int y = 2; y < 20; ++y) {
            if (std::abs(y - diagonal) < 0.25) continue;
            EXPECT_EQ(PixelAt(image, x, y), y < diagonal ? colours.textureWhite : colours.textureBlack)
                << x << ", " << y;
        }
    }
    // The right strip, x 492..509: white right of its diagonal from (492, 2) to (510, 382).
    for (int y = 40; y < H - 40; y += 9) {
        const double diagonal = (W - 20) + 18.0 * (y - 2) / (H - 4);
        for (int x = W - 20; x < W - 2; ++x) {
            if (std::abs(x - diagonal) < 0.25) continue;
            EXPECT_EQ(PixelAt(image, x, y), x > diagonal ? colours.textureWhite : colours.textureBlack)
                << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeOverlay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Inverted" : "Normal");
                         });

// The overlay's device calls in their order: the common set-up, the screen
// projection, the frame lines and geometry strips in the texture factor, the texture
// strips from the overlay texture (complemented when inverted), then the wedges.
class OverlayCalls : public ProbeFixture {};

TEST_F(OverlayCalls, SetEveryStateInOrder) {
    ASSERT_EQ(Start(), S_OK);
    std::string overlayTexture = "missing";
    for (const auto& c : recorder.Calls()) {
        if (c.method == "CreateTexture" && c.Int(0) == 32) overlayTexture = "res#" + std::to_string(c.created);
    }
    const struct {
        BOOL invert;
        const char *leftBottom, *topRight, *background, *wedge, *textureArgument;
    } cases[] = {
        {FALSE, "SetRenderState(60, 4278255615)", "SetRenderState(60, 4294902015)", "SetRenderState(60, 4278190080)",
         "SetRenderState(60, 4294967295)", "SetTextureStageState(0, 2, 2)"},
        {TRUE, "SetRenderState(60, 4294901760)", "SetRenderState(60, 4278255360)", "SetRenderState(60, 4294967295)",
         "SetRenderState(60, 4278190080)", "SetTextureStageState(0, 2, 18)"},
    };
    const std::vector<std::string> selectFactor = {
        "SetTextureStageState(0, 2, 3)", "SetTextureStageState(0, 1, 2)",
        "SetTextureStageState(0, 5, 3)", "SetTextureStageState(0, 4, 2)",
    };
    for (const auto& c : cases) {
        app->invertColours = c.invert;
        ASSERT_EQ(app->device->BeginScene(), D3D_OK);
        recorder.Clear();
        float x = 0, y = 0;
        app->DrawScreenOverlay(&x, &y);
        std::vector<std::string> texts;
        for (const auto& call : recorder.Calls()) texts.push_back(call.text);
        app->device->EndScene();

        std::vector<std::string> expected = {
            "SetRenderState(15, 0)", "SetRenderState(22, 1)", "SetRenderState(136, 1)", "SetRenderState(27, 0)",
            "SetRenderState(137, 0)", "SetTextureStageState(0, 17, 1)", "SetTextureStageState(0, 16, 1)",
            "SetTextureStageState(0, 18, 0)", "SetTextureStageState(0, 13, 1)", "SetTextureStageState(0, 14, 1)",
            "GetViewport(ptr)", "SetTransform(2, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
            // One unit per pixel from the top-left corner: 2/512, -2/384, then -1 and +1.
            "SetTransform(3, [0.00390625, 0, 0, 0, 0, -0.00520833, 0, 0, 0, 0, 1, 0, -1, 1, -0, 1])",
            "SetRenderState(27, 0)", c.leftBottom, "SetVertexShader(2)"};
        auto append = [&](const std::vector<std::string>& more) {
            expected.insert(expected.end(), more.begin(), more.end());
        };
        append(selectFactor);
        append({"DrawPrimitiveUP(5, 4, ptr, 12)", c.topRight, "DrawPrimitiveUP(5, 4, ptr, 12)", c.background,
                "DrawPrimitiveUP(4, 4, ptr, 12)", "SetVertexShader(258)", "SetTexture(0, " + overlayTexture + ")",
                c.textureArgument, "SetTextureStageState(0, 1, 2)", "SetTextureStageState(0, 5, 2)",
                "SetTextureStageState(0, 4, 2)", "SetTextureStageState(0, 13, 1)", "SetTextureStageState(0, 14, 1)",
                "DrawPrimitiveUP(4, 2, ptr, 20)", "DrawPrimitiveUP(4, 2, ptr, 20)", "SetTexture(0, null)",
                "SetVertexShader(2)"});
        append(selectFactor);
        append({c.wedge, "DrawPrimitiveUP(4, 2, ptr, 12)"});
        EXPECT_THAT(texts, ::testing::ElementsAreArray(expected)) << c.invert;
    }
}

class SmallViewport : public ProbeFixture {};

// Strips that do not fit are left out; nothing is drawn from wrapped coordinates.
TEST_F(SmallViewport, DrawsOnlyWhatFits) {
    ASSERT_EQ(Start(), S_OK);
    const struct {
        DWORD width, height;
        std::vector<int64_t> triangles;  // per DrawPrimitiveUP call
    } cases[] = {
        {15, 10, {4, 4}},
        {15, 200, {4, 4, 2, 1, 1, 1}},
        {200, 15, {4, 4, 2, 1, 1, 1}},
        {20, 20, {4, 4, 4, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        app->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(app->device->BeginScene(), D3D_OK);
        const D3DVIEWPORT8 viewport{0, 0, c.width, c.height, 0.0f, 1.0f};
        app->device->SetViewport(&viewport);
        recorder.Clear();
        float x = 0, y = 0;
        EXPECT_EQ(app->DrawScreenOverlay(&x, &y), S_OK);
        EXPECT_EQ(x, 22.0f);
        EXPECT_EQ(y, 22.0f);
        std::vector<int64_t> triangles;
        for (const auto& call : recorder.Calls("DrawPrimitiveUP")) triangles.push_back(call.Int(1));
        EXPECT_EQ(triangles, c.triangles) << c.width << " x " << c.height;
        app->device->EndScene();
        app->device->Present(nullptr, nullptr, nullptr, nullptr);
        platform::display::Image image;
        ASSERT_TRUE(display().LastPresented(app->mainWindow, &image));
        // Inside the frame lines of a viewport too small for strips stays clear.
        if (c.width < 20 && c.height < 20) {
            for (DWORD py = 2; py + 2 < c.height; ++py) {
                for (DWORD px = 2; px + 2 < c.width; ++px) EXPECT_EQ(PixelAt(image, px, py), 0u) << px << ", " << py;
            }
        }
        // Nothing is drawn outside the viewport.
        EXPECT_EQ(PixelAt(image, c.width + 3, c.height + 3), 0u);
    }
}

}  // namespace
}  // namespace probe_test
