// The samples the comparison of a hardware device lets take any value
// (tests/support/unstable_pixels.h): a triangle whose colour at the pixel centres
// stands still under the driver's snapping and float arithmetic marks none, so the
// rule hides nothing there; a sliver, even of one colour, and a triangle smaller
// than a snapping step with steep perspective mark the few pixels they cover.
//
// They need no driver and run with the platform tests: built into the hardware
// device's tests, this file made LeakSanitizer's tracer crash (signal 11) at the
// exit of the OpenGL probe picture tests in fullscreen 32 bits, whichever tests ran.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "tests/support/unstable_pixels.h"

namespace probe_test {
namespace {

using tessary::testing::kColourUnit;
using tessary::testing::kTexCoordUnit;
using tessary::testing::ScreenCorner;
using tessary::testing::UnstablePixels;

// A corner at (x, y) with 1/w `q`, a grey level and a texture coordinate u.
ScreenCorner Corner(double x, double y, double q, double grey, double u) {
    ScreenCorner c{x, y, q, {}};
    c.attr[0] = grey * kColourUnit;
    c.attr[4] = u * kTexCoordUnit;
    return c;
}

struct Case {
    const char* name;
    std::vector<ScreenCorner> corners;
    D3DMULTISAMPLE_TYPE samples;
    int fewestPixels, mostPixels;  // marked
};

TEST(UnstablePixels, OnlyTrianglesWithoutOneColourAtTheCentresMarkTheirSamples) {
    const Case cases[] = {
        {"a well-shaped triangle, colours and coordinates on planes",
         {Corner(2, 3, 1, 10, 0.1), Corner(30, 5, 1, 40, 0.5), Corner(8, 28, 1, 90, 0.3)}, D3DMULTISAMPLE_4_SAMPLES, 0, 0},
        {"the same in gentle perspective",
         {Corner(2, 3, 1, 10, 0.1), Corner(30, 5, 0.5, 40, 0.5), Corner(8, 28, 2, 90, 0.3)}, D3DMULTISAMPLE_NONE, 0, 0},
        {"a sliver 0.004 pixel wide with a far corner of another colour",
         {Corner(30.7457275, 7.5033145, 1, 255, 0.4), Corner(30.75, 7.5, 1, 255, 0.4), Corner(1.5, 9.3778, 6.6, 0, 0.4)},
         D3DMULTISAMPLE_4_SAMPLES, 1, 40},
        {"a sliver 0.004 pixel wide of one colour",
         {Corner(30.7457275, 7.5033145, 1, 99, 0.4), Corner(30.75, 7.5, 1, 99, 0.4), Corner(1.5, 9.3778, 1, 99, 0.4)},
         D3DMULTISAMPLE_NONE, 1, 40},
        {"a thin triangle 1/64 pixel high, of one colour",
         {Corner(2, 10, 1, 99, 0.4), Corner(30, 10, 1, 99, 0.4), Corner(16, 10.015625, 1, 99, 0.4)},
         D3DMULTISAMPLE_4_SAMPLES, 0, 0},
        {"a triangle of 1/256 pixel whose corner's rhw is 9",
         {Corner(20, 10, 1, 128, 0.7890625), Corner(20, 9.99609375, 9.24, 128, 0.78918457),
          Corner(20.00390625, 10.00390625, 1, 128, 0.7890625)},
         D3DMULTISAMPLE_NONE, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnstablePixels pixels{40, 32, std::vector<uint32_t>(40 * 32, 0)};
        tessary::testing::MarkPreTransformed(c.corners, D3DPT_TRIANGLELIST, 1, c.samples, false, &pixels);
        int marked = 0;
        for (uint32_t s : pixels.samples) marked += s != 0;
        EXPECT_GE(marked, c.fewestPixels);
        EXPECT_LE(marked, c.mostPixels);
    }
}

// With antialiasing off a covered centre writes every sample of its pixel, so every
// sample of a marked pixel is marked; with it on, only the samples inside.
TEST(UnstablePixels, WithAntialiasingOffTheCentreMarksEverySample) {
    const std::vector<ScreenCorner> tiny = {Corner(20, 10, 1, 128, 0.7890625), Corner(20, 9.99609375, 9.24, 128, 0.78918457),
                                            Corner(20.00390625, 10.00390625, 1, 128, 0.7890625)};
    for (bool centre : {false, true}) {
        UnstablePixels pixels{40, 32, std::vector<uint32_t>(40 * 32, 0)};
        tessary::testing::MarkPreTransformed(tiny, D3DPT_TRIANGLELIST, 1, D3DMULTISAMPLE_4_SAMPLES, centre, &pixels);
        EXPECT_EQ(std::popcount(pixels.samples[10 * 40 + 20]), centre ? 4 : 0) << (centre ? "off" : "on");
    }
}

}  // namespace
}  // namespace probe_test
