// Each sample count puts its samples at the standard positions, in the standard
// order; the mask and the antialiasing switch act per sample; resolving averages.
#include "platform/d3d8/ref/sample_positions.h"
#include "ref_fixture.h"

namespace reftest {
namespace {

struct Offset {
    int x, y;
};

// The standard patterns, written out independently of the device's table.
const std::vector<Offset>& Expected(int count) {
    static const std::vector<Offset> one = {{0, 0}};
    static const std::vector<Offset> two = {{4, 4}, {-4, -4}};
    static const std::vector<Offset> four = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
    static const std::vector<Offset> eight = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};
    static const std::vector<Offset> sixteen = {{1, 1},  {-1, -3}, {-3, 2},  {4, -1}, {-5, -2}, {2, 5},
                                                {5, 3},  {3, -5},  {-2, 6},  {0, -7}, {-4, -6}, {-6, 4},
                                                {-8, 0}, {7, -4},  {6, 7},   {-7, -8}};
    switch (count) {
    case 2: return two;
    case 4: return four;
    case 8: return eight;
    case 16: return sixteen;
    default: return one;
    }
}

class SamplePositions : public RefDeviceTest, public ::testing::WithParamInterface<int> {
protected:
    int Count() const { return GetParam() == 0 ? 1 : GetParam(); }
    void SetUp() override {
        Create(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_TYPE(GetParam()));
        UseAdditiveVertexColour();
    }
    // A triangle of about 1/16 pixel around (x, y).
    void Tiny(double x, double y, D3DCOLOR colour) {
        const double d = 1.0 / 32;
        DrawTriangles({{x - d, y - d}, {x + d, y - d}, {x, y + d}}, colour);
    }
};

TEST_P(SamplePositions, TinyTriangleCoversExactlyItsSample) {
    const int n = Count();
    const auto& pattern = Expected(n);
    for (int s = 0; s < n; ++s) {
        SCOPED_TRACE(s);
        Clear(0);
        Tiny(7 + pattern[s].x / 16.0, 9 + pattern[s].y / 16.0, 0xffffffff);
        const std::vector<D3DCOLOR> samples = Samples(7, 9);
        ASSERT_EQ(int(samples.size()), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(samples[i], i == s ? 0xffffffffu : 0xff000000u) << "sample " << i;
        EXPECT_EQ(LitPixels(), 1);
        // One white sample of n: 255 / n, rounded to nearest.
        const uint32_t grey = (255 + n / 2) / n;
        EXPECT_EQ(Pixel(7, 9), grey * 0x010101u);
    }
}

TEST_P(SamplePositions, ResolveAveragesAndRoundsEachChannel) {
    const int n = Count();
    const auto& pattern = Expected(n);
    Clear(0);
    // Sample i gets red 10 * i + 3, green 255 for even samples, blue 1 for the first only.
    int red = 0, green = 0, blue = 0;
    for (int i = 0; i < n; ++i) {
        const int r = 10 * i + 3, g = i % 2 ? 0 : 255, b = i == 0 ? 1 : 0;
        red += r;
        green += g;
        blue += b;
        Tiny(4 + pattern[i].x / 16.0, 5 + pattern[i].y / 16.0, D3DCOLOR(0xff000000 | r << 16 | g << 8 | b));
    }
    auto avg = [n](int sum) { return uint32_t((sum + n / 2) / n); };
    EXPECT_EQ(Pixel(4, 5), avg(red) << 16 | avg(green) << 8 | avg(blue));
}

// Triangles that lie wholly in the first or last column or row of the viewport are
// drawn: a tiny one at every sample of the pixels along the edges and in the corners,
// of the whole target and of a viewport inside it.
TEST_P(SamplePositions, TrianglesInTheViewportsEdgePixelsAreDrawn) {
    const int n = Count();
    const auto& pattern = Expected(n);
    const D3DVIEWPORT8 viewports[] = {{0, 0, 16, 16, 0, 1}, {2, 3, 11, 9, 0, 1}};
    for (const D3DVIEWPORT8& viewport : viewports) {
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
        const uint32_t left = viewport.X, top = viewport.Y;
        const uint32_t right = left + viewport.Width - 1, bottom = top + viewport.Height - 1;
        const uint32_t midX = (left + right) / 2, midY = (top + bottom) / 2;
        const uint32_t pixels[][2] = {{left, top},  {right, top},   {left, bottom}, {right, bottom},
                                      {right, midY}, {midX, bottom}, {left, midY},   {midX, top}};
        for (const auto& p : pixels) {
            for (int s = 0; s < n; ++s) {
                SCOPED_TRACE(::testing::Message() << "viewport at " << left << ", " << top << ": pixel " << p[0]
                                                  << ", " << p[1] << ", sample " << s);
                Clear(0);
                Tiny(p[0] + pattern[s].x / 16.0, p[1] + pattern[s].y / 16.0, 0xffffffff);
                const std::vector<D3DCOLOR> samples = Samples(p[0], p[1]);
                ASSERT_EQ(int(samples.size()), n);
                for (int i = 0; i < n; ++i) EXPECT_EQ(samples[i], i == s ? 0xffffffffu : 0xff000000u) << "sample " << i;
            }
        }
    }
}

// Both act on multisampled targets only.
class Multisampled : public SamplePositions {};

TEST_P(Multisampled, MaskAndAntialiasingSwitch) {
    const int n = Count();
    const uint32_t all = (1u << n) - 1;
    struct Case {
        BOOL antialias;
        DWORD mask;
        bool coversCentre;
        uint32_t expected;  // samples written
    };
    // A triangle over the pixel centre only, and one that covers only sample 0.
    const Case cases[] = {
        {TRUE, 0xffffffff, false, 1u},
        {TRUE, 0xfffffffe, false, 0u},
        {FALSE, 0xffffffff, true, all},
        {FALSE, 0x5, true, 0x5u & all},
        {FALSE, 0xffffffff, false, 0u},  // sample 0 alone does not decide without antialiasing
    };
    const auto& pattern = Expected(n);
    for (const Case& c : cases) {
        Clear(0);
        device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, c.antialias);
        device->SetRenderState(D3DRS_MULTISAMPLEMASK, c.mask);
        if (c.coversCentre) {
            Tiny(6, 6, 0xffffffff);
        } else {
            Tiny(6 + pattern[0].x / 16.0, 6 + pattern[0].y / 16.0, 0xffffffff);
        }
        const std::vector<D3DCOLOR> s = Samples(6, 6);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(s[i] == 0xffffffffu, bool(c.expected >> i & 1))
                << "antialias " << c.antialias << " mask " << std::hex << c.mask << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SamplePositions, ::testing::Values(0, 2, 4, 8, 16),
                         [](const auto& info) { return "Samples" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Counts, Multisampled, ::testing::Values(2, 4, 8, 16),
                         [](const auto& info) { return "Samples" + std::to_string(info.param); });

// A single-sample target has no samples to mask: the mask leaves its pixels alone.
class SingleSample : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(16, 16);
        UseVertexColour();
    }
};

TEST_F(SingleSample, TheMaskLeavesItsPixelsAlone) {
    for (DWORD mask : {0x0u, 0xfffffffeu, 0x2u, 0xffffffffu}) {
        Clear(0);
        device->SetRenderState(D3DRS_MULTISAMPLEMASK, mask);
        DrawTriangles({{5.5, 5.5}, {6.75, 5.5}, {5.5, 6.75}}, 0xffffffff);
        EXPECT_EQ(Pixel(6, 6), 0xffffffu) << "mask " << std::hex << mask;
    }
}

TEST(SamplePattern, OtherCountsHaveNone) {
    for (uint32_t n : {0u, 3u, 5u, 32u}) EXPECT_TRUE(platform::d3d8::ref::SamplePattern(n).empty()) << n;
}

}  // namespace
}  // namespace reftest
