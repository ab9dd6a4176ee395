// Triangles that share edges cover every sample of their union exactly once.
#include <random>

#include "platform/d3d8/ref/sample_positions.h"
#include "ref_fixture.h"

namespace reftest {
namespace {

using platform::d3d8::ref::SamplePattern;

// A rectangle whose corners lie on the 1/256 pixel grid, so snapping keeps it.
struct Rect {
    // Tests treat this as half-open: x0 and y0 belong to the rectangle, x1 and y1 do not.
    double x0, y0, x1, y1;
};

// Drawn with additive blending, so the value counts the layers: a gap leaves 0x00, one hit 0x10
// and an overlap 0x20. It is dark enough that a few overlaps do not saturate.
constexpr D3DCOLOR kGrey = 0xff101010;

// Returns a triangle list, three points per triangle and two triangles per cell, so 9 by 7 cells
// give 126 triangles. Neighbouring cells read their shared corners from the same grid entry, so
// common edges have identical end points and snap alike.
std::vector<Point> MeshTriangles(const Rect& r, int nx, int ny, std::mt19937& rng) {
    // Small enough that every cell stays convex, so either diagonal splits it cleanly.
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    const double cw = (r.x1 - r.x0) / nx, ch = (r.y1 - r.y0) / ny;
    std::vector<std::vector<Point>> grid(ny + 1, std::vector<Point>(nx + 1));
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            Point p{r.x0 + i * cw, r.y0 + j * ch};
            // Boundary points move only along their edge, so the union stays the rectangle.
            if (i > 0 && i < nx) p.x += jitter(rng) * cw;
            if (j > 0 && j < ny) p.y += jitter(rng) * ch;
            // x0 + nx * cw can miss x1 by a rounding error, which would move the outer edge off
            // the rectangle, so the last column is set outright. Column 0 needs no such step, as
            // it adds zero.
            if (i == nx) p.x = r.x1;
            if (j == ny) p.y = r.y1;
            grid[j][i] = p;
        }
    }
    std::vector<Point> out;
    std::bernoulli_distribution coin;
    auto emit = [&](Point a, Point b, Point c) {
        // Random vertex order, so both windings and every rotation occur.
        std::vector<Point> t = {a, b, c};
        std::shuffle(t.begin(), t.end(), rng);
        out.insert(out.end(), t.begin(), t.end());
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // The corners run clockwise on the screen from the top left: a, b, c, d. The coin then
            // picks the diagonal a-c or b-d.
            const Point a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
            if (coin(rng)) {
                emit(a, b, c);
                emit(a, c, d);
            } else {
                emit(a, b, d);
                emit(b, c, d);
            }
        }
    }
    return out;
}

class FillRule : public RefDeviceTest, public ::testing::WithParamInterface<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        // The target is larger than each test's rectangle, leaving a margin on all sides where
        // stray coverage shows up.
        Create(48, 40, D3DFMT_X8R8G8B8, GetParam());
        UseAdditiveVertexColour();
        Clear(0);
    }

    // Every sample inside the rectangle (left and top edges included) holds exactly
    // one grey; every other sample is black.
    void ExpectCoveredOnce(const Rect& r) {
        // The multisample enum values equal their sample counts, except that NONE is 0 and still
        // means one sample per pixel.
        const uint32_t count = GetParam() == D3DMULTISAMPLE_NONE ? 1 : uint32_t(GetParam());
        const auto pattern = SamplePattern(count);
        int covered = 0;
        for (uint32_t y = 0; y < 40; ++y) {
            for (uint32_t x = 0; x < 48; ++x) {
                const std::vector<D3DCOLOR> s = Samples(x, y);
                for (uint32_t i = 0; i < count; ++i) {
                    // Pattern offsets are in sixteenths of a pixel, which doubles hold exactly, so
                    // the comparisons below need no tolerance even for a sample lying right on an
                    // edge.
                    const double sx = x + pattern[i].x / 16.0, sy = y + pattern[i].y / 16.0;
                    const bool inside = sx >= r.x0 && sx < r.x1 && sy >= r.y0 && sy < r.y1;
                    const D3DCOLOR want = inside ? 0xff101010 : 0xff000000;
                    // The assertion leaves at the first wrong sample, so one broken edge does not
                    // print thousands of failures.
                    ASSERT_EQ(s[i], want) << "pixel (" << x << ", " << y << ") sample " << i;
                    covered += inside;
                }
            }
        }
        // Guards against a rectangle that holds no samples, for which an empty frame would pass.
        EXPECT_GT(covered, 0);
    }
};

TEST_P(FillRule, RandomMeshesHitEverySampleOnce) {
    const Rect r{3.25, 2.5, 41.75, 35.0};
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        // Blending adds to what is there, so without this clear the second seed's mesh would pile
        // up on the first one's.
        Clear(0);
        std::mt19937 rng(seed);
        DrawTriangles(MeshTriangles(r, 9, 7, rng), kGrey);
        ExpectCoveredOnce(r);
    }
}

TEST_P(FillRule, FanAroundAnInnerPointHitsEverySampleOnce) {
    const Rect r{4.0, 3.0, 37.5, 30.25};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> along(0.05, 0.95);
    // The perimeter clockwise on the screen, with extra points on every side.
    std::vector<Point> perimeter;
    const Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (int side = 0; side < 4; ++side) {
        const Point a = corners[side], b = corners[(side + 1) % 4];
        perimeter.push_back(a);
        std::vector<double> ts = {along(rng), along(rng), along(rng)};
        // The points must advance along the side. Out of order, the fan would fold back over
        // itself and hit some samples more than once.
        std::sort(ts.begin(), ts.end());
        // One coordinate is the same at both ends of a side, so its term is t * 0 and the point
        // stays exactly on the rectangle's edge.
        for (double t : ts) perimeter.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    std::vector<ScreenVertex> fan = {{20.37f, 17.81f, 0.5f, 1.0f, kGrey}};
    for (const Point& p : perimeter) fan.push_back({float(p.x), float(p.y), 0.5f, 1.0f, kGrey});
    // Repeating the first perimeter point closes the fan. With 4 corners and 12 extra points, the
    // 18 vertices make 16 triangles; without it the last wedge would stay open.
    fan.push_back(fan[1]);
    DrawScreen(D3DPT_TRIANGLEFAN, fan);
    ExpectCoveredOnce(r);
}

TEST_P(FillRule, StripBetweenTwoEdgesHitsEverySampleOnce) {
    const Rect r{2.0, 5.5, 45.0, 33.0};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> inner(r.x0 + 0.3, r.x1 - 0.3);
    std::vector<double> top = {inner(rng), inner(rng), inner(rng), inner(rng), inner(rng)};
    std::vector<double> bottom = {inner(rng), inner(rng), inner(rng), inner(rng), inner(rng)};
    // Both rows must run left to right, or strip triangles would overlap. The two rows are
    // independent, so the slanted edges between them lean either way.
    std::sort(top.begin(), top.end());
    std::sort(bottom.begin(), bottom.end());
    top.insert(top.begin(), r.x0);
    bottom.insert(bottom.begin(), r.x0);
    top.push_back(r.x1);
    bottom.push_back(r.x1);
    std::vector<ScreenVertex> strip;
    // Alternating top and bottom gives 14 vertices and 12 triangles, each sharing an edge with the
    // next.
    for (size_t i = 0; i < top.size(); ++i) {
        strip.push_back({float(top[i]), float(r.y0), 0.5f, 1.0f, kGrey});
        strip.push_back({float(bottom[i]), float(r.y1), 0.5f, 1.0f, kGrey});
    }
    DrawScreen(D3DPT_TRIANGLESTRIP, strip);
    ExpectCoveredOnce(r);
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, FillRule,
                         ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_16_SAMPLES),
                         [](const auto& info) { return "Samples" + std::to_string(int(info.param)); });

class SquareSplit : public RefDeviceTest {};

TEST_F(SquareSplit, DiagonalGivesFifteenAndTenPixels) {
    Create(8, 8);
    UseAdditiveVertexColour();
    struct Case {
        std::vector<Point> triangle;
        int pixels;
    };
    // The square holds 25 pixel centres, 5 of them on the diagonal. With the diagonal as a left
    // edge, the rows light 5 + 4 + 3 + 2 + 1 = 15; as a right edge, 0 + 1 + 2 + 3 + 4 = 10.
    // Together they make 25, whatever the winding.
    const Case cases[] = {
        {{{0, 0}, {5, 0}, {5, 5}}, 15},  // above the diagonal, which is its left edge
        {{{0, 0}, {5, 5}, {0, 5}}, 10},  // below it, where the diagonal is a right edge
        {{{5, 5}, {5, 0}, {0, 0}}, 15},  // the same triangles in the other winding
        {{{0, 5}, {5, 5}, {0, 0}}, 10},
    };
    for (const Case& c : cases) {
        Clear(0);
        DrawTriangles(c.triangle, 0xffffffff);
        EXPECT_EQ(LitPixels(), c.pixels);
    }
    Clear(0);
    // Both halves in one draw: a diagonal pixel owned by both would read 0x202020, and one owned
    // by neither would stay black. White would saturate and hide the overlap, hence the grey.
    DrawTriangles({{0, 0}, {5, 0}, {5, 5}, {0, 0}, {5, 5}, {0, 5}}, kGrey);
    const Image frame = Frame();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(frame.pixels[y * 8 + x], x < 5 && y < 5 ? 0x101010u : 0u) << x << ", " << y;
}

}  // namespace
}  // namespace reftest
