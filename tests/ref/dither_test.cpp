// 16-bit back buffers: rounding without dithering, an ordered 4x4 pattern with it.
#include "ref_fixture.h"

namespace reftest {
namespace {

// Runs each TEST_P below once per 16-bit format. SetUp clears to black, so a pixel the quad missed
// would read as zero.
class SixteenBit : public RefDeviceTest, public ::testing::WithParamInterface<D3DFORMAT> {
protected:
    void SetUp() override {
        Create(8, 8, GetParam());
        UseVertexColour();
        Clear(0);
    }
    void Fill(D3DCOLOR colour) {
        // Direct3D 8 puts pixel centres at whole coordinates, so a quad from -0.5 to 7.5 covers
        // all 64 pixels, with its outer edges half a pixel away from the nearest centre.
        DrawScreen(D3DPT_TRIANGLESTRIP, {{-0.5f, -0.5f, 0.5f, 1, colour},
                                         {7.5f, -0.5f, 0.5f, 1, colour},
                                         {-0.5f, 7.5f, 0.5f, 1, colour},
                                         {7.5f, 7.5f, 0.5f, 1, colour}});
    }
    // The raw 5-bit red value of each pixel.
    std::vector<uint32_t> RawReds() {
        std::vector<uint32_t> reds;
        // Red sits in bits 11 to 15 of R5G6B5 and in bits 10 to 14 of X1R5G5B5; the mask of 31
        // then drops the unused top bit of the latter.
        const uint32_t shift = GetParam() == D3DFMT_R5G6B5 ? 11 : 10;
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                platform::d3d8::ref::PixelSamples s;
                EXPECT_EQ(platform::d3d8::ref::ReadPixelSamples(device, x, y, &s), D3D_OK);
                // Values go in row by row, so pixel (x, y) ends up at index y * 8 + x, which the
                // dither test relies on.
                reds.push_back((s.raw[0] >> shift) & 31);
            }
        }
        return reds;
    }
};

TEST_P(SixteenBit, WithoutDitherEveryPixelRoundsAlike) {
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    // Red 0x86 is 134 * 31 / 255 = 16.29 steps: 16 everywhere, shown as 0x84.
    Fill(0xff860000);
    for (uint32_t red : RawReds()) EXPECT_EQ(red, 16u);
    // Widening 16 from 5 to 8 bits gives 16 * 255 / 31 = 131.6, so 132, which is 0x84.
    EXPECT_EQ(Pixel(3, 3), 0x840000u);
}

TEST_P(SixteenBit, DitherSpreadsTheFractionOverAFourByFourPattern) {
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    Fill(0xff860000);
    const std::vector<uint32_t> reds = RawReds();
    uint32_t sum = 0, high = 0;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t r = reds[y * 8 + x];
            EXPECT_TRUE(r == 16 || r == 17) << x << ", " << y;
            // The pattern repeats every four pixels in both directions.
            EXPECT_EQ(r, reds[(y % 4) * 8 + x % 4]) << x << ", " << y;
            // Only the top left tile is counted, since the check above ties the other three to it.
            if (x < 4 && y < 4) {
                sum += r;
                high += r == 17;
            }
        }
    }
    // 0.29 of a step over 16 pixels: between 4 and 5 of them go up.
    EXPECT_GE(high, 4u);
    // The exact share is 0.29 * 16 = 4.65 pixels, so a whole count can only be 4 or 5.
    EXPECT_LE(high, 5u);
    EXPECT_EQ(sum, 16 * 16 + high);
}

TEST_P(SixteenBit, DitherKeepsBlackAndWhiteExact) {
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    // Black and white fall exactly on steps 0 and 31, so there is no fraction to spread and no
    // pixel may move to a neighbouring step.
    for (D3DCOLOR c : {0xffffffffu, 0xff000000u}) {
        Fill(c);
        const Image frame = Frame();
        for (uint32_t p : frame.pixels) EXPECT_EQ(p, c & 0xffffff);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SixteenBit, ::testing::Values(D3DFMT_R5G6B5, D3DFMT_X1R5G5B5),
                         [](const auto& info) { return info.param == D3DFMT_R5G6B5 ? "R5G6B5" : "X1R5G5B5"; });

// An 8-bit channel holds 0x86 exactly, so turning dithering on must not change it.
TEST_F(RefDeviceTest, DitherLeavesEightBitTargetsAlone) {
    Create(4, 4, D3DFMT_X8R8G8B8);
    UseVertexColour();
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    DrawScreen(D3DPT_TRIANGLESTRIP, {{-0.5f, -0.5f, 0.5f, 1, 0xff868686},
                                     {3.5f, -0.5f, 0.5f, 1, 0xff868686},
                                     {-0.5f, 3.5f, 0.5f, 1, 0xff868686},
                                     {3.5f, 3.5f, 0.5f, 1, 0xff868686}});
    for (uint32_t p : Frame().pixels) EXPECT_EQ(p, 0x868686u);
}

}  // namespace
}  // namespace reftest
