// Multisampled tiles kept by pixel: a pixel whose samples hold one colour is kept
// once until a draw covers only some of its samples. These scenes walk a tile
// through every change of form (cleared whole, kept by pixel, a pixel split, merged
// whole, cleared again, read back mid-way) on the fast path, and must leave what
// the scalar path leaves in every sample and in the resolved picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/resolve.h"
#include "ref_fixture.h"
#include "tests/support/release_device.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

struct Outcome {
    std::vector<uint32_t> pictures;  // every picture read, one after the other
    std::vector<D3DCOLOR> samples;   // every sample of every pixel at the end
};

class PixelForm : public RefDeviceTest {
protected:
    ~PixelForm() override {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }

    Outcome Run(RasterPath path, D3DMULTISAMPLE_TYPE samples, D3DFORMAT format, int script) {
        SetRasterPath(path);
        SetThreadCount(path == RasterPath::Fast ? 3 : 1);
        Create(kWidth, kHeight, format, samples);
        UseAdditiveVertexColour();
        Outcome out;
        Play(script, out);
        const std::vector<D3DCOLOR> all = AllSamples(kWidth, kHeight);
        out.samples.insert(out.samples.end(), all.begin(), all.end());
        tessary::testing::ReleaseTestDevice(&device, d3d);
        return out;
    }

    void Picture(Outcome& out) {
        const Image image = Frame();
        out.pictures.insert(out.pictures.end(), image.pixels.begin(), image.pixels.end());
    }

    // A triangle so small that it covers at most the one sample it sits on, at
    // sample `offset` (in 1/16 pixel) of pixel (x, y).
    void OneSample(uint32_t x, uint32_t y, int ox, int oy, D3DCOLOR colour) {
        const double cx = x + ox / 16.0, cy = y + oy / 16.0;
        DrawTriangles({{cx - 0.02, cy - 0.02}, {cx + 0.03, cy - 0.02}, {cx - 0.02, cy + 0.03}}, colour);
    }
    // The upper left or the lower right half of pixel (x, y), cut along its diagonal.
    void Half(uint32_t x, uint32_t y, bool upperLeft, D3DCOLOR colour) {
        const double l = x - 0.5, t = y - 0.5, r = x + 0.5, b = y + 0.5;
        if (upperLeft)
            DrawTriangles({{l, t}, {r, t}, {l, b}}, colour);
        else
            DrawTriangles({{r, t}, {r, b}, {l, b}}, colour);
    }
    // Two triangles over the pixels [x0, x1) x [y0, y1), every sample of each covered.
    void Pixels(double x0, double y0, double x1, double y1, D3DCOLOR colour) {
        DrawTriangles({{x0 - 0.5, y0 - 0.5}, {x1 - 0.5, y0 - 0.5}, {x0 - 0.5, y1 - 0.5},
                       {x1 - 0.5, y0 - 0.5}, {x1 - 0.5, y1 - 0.5}, {x0 - 0.5, y1 - 0.5}},
                      colour);
    }

    static constexpr uint32_t kWidth = 70, kHeight = 40;  // two tiles and a part across, one and a part down
    static constexpr const char* kScripts[] = {"split pixels then whole merges",
                                               "a clear after splits keeps no stale sample",
                                               "reading the samples mid-scene",
                                               "two colours merged by halves"};

    void Play(int script, Outcome& out) {
        switch (script) {
        case 0:
            Clear(0xff102030);
            // Split the last column of the first tile and a pixel of the partial tile.
            for (uint32_t y = 0; y < kHeight; y += 3) OneSample(31, y, -2, -6, 0xff400000);
            OneSample(66, 35, 6, 2, 0xff004000);
            // Whole-pixel merges over split and unsplit pixels alike.
            Pixels(20, 2, 68, 38, 0xff000040);
            Picture(out);
            Pixels(0, 0, 70, 40, 0xff080808);
            break;
        case 1:
            Clear(0xff102030);
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 28; x < 36; ++x) OneSample(x, y, 2, 6, 0xff300000);
            Picture(out);
            Clear(0xff000060);  // uniform again, the split pixels forgotten
            Pixels(0, 0, 70, 40, 0xff202020);
            Picture(out);
            OneSample(31, 7, -6, 2, 0xff00ff00);
            break;
        case 3:
            // Halves of pixels split along the diagonal hold two colours; each half
            // again merges into its own colour, a whole pixel into both, a sample
            // of one half splits the pixel.
            Clear(0xff101010);
            for (uint32_t x = 25; x < 40; ++x) Half(x, 9, true, 0xff200000);
            for (uint32_t x = 25; x < 35; ++x) Half(x, 9, false, 0xff002000);
            for (uint32_t x = 30; x < 40; ++x) Half(x, 9, true, 0xff000020);
            Picture(out);
            Pixels(27, 9, 37, 10, 0xff030303);
            for (uint32_t x = 25; x < 40; x += 2) OneSample(x, 9, -2, -6, 0xff400000);
            Picture(out);
            for (uint32_t x = 25; x < 40; ++x) Half(x, 9, false, 0xffe0e0e0);  // saturates to one colour
            break;
        default: {
            Clear(0xff405060);
            Pixels(3, 3, 40, 20, 0xff101010);
            OneSample(10, 10, 2, 6, 0xff800000);
            const std::vector<D3DCOLOR> s = Samples(10, 10);  // makes the tile whole
            out.samples.insert(out.samples.end(), s.begin(), s.end());
            Pixels(0, 0, 70, 40, 0xff010203);
            Picture(out);
            break;
        }
        }
    }
};

TEST_F(PixelForm, EveryChangeOfFormLeavesTheScalarPathsSamples) {
    for (int script = 0; script < 4; ++script) {
        for (D3DMULTISAMPLE_TYPE samples :
             {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_16_SAMPLES}) {
            for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
                const Outcome scalar = Run(RasterPath::Scalar, samples, format, script);
                const Outcome fast = Run(RasterPath::Fast, samples, format, script);
                const std::string where = std::string(kScripts[script]) + ", " + std::to_string(samples) + " samples, format " +
                                          std::to_string(format);
                EXPECT_EQ(fast.pictures, scalar.pictures) << where;
                EXPECT_EQ(fast.samples, scalar.samples) << where;
            }
        }
    }
}

// A pixel that keeps one colour resolves as its samples would.
TEST(ResolveOneColour, EqualsTheResolveOfEqualSamples) {
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        for (uint32_t n : {1u, 2u, 4u, 8u, 16u}) {
            for (uint32_t v = 0; v < 256; ++v) {
                const Colour c{uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v * 13)};
                const std::vector<Colour> same(n, c);
                ASSERT_EQ(ResolveOneColour(c, n, format), ResolveSamples(same.data(), n, format))
                    << "format " << format << ", " << n << " samples, value " << v;
            }
        }
    }
}

}  // namespace
}  // namespace reftest
