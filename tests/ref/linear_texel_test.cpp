// The texel of a point-sampled pixel found without divisions (LinearTexel) against
// the exact computation the scalar path makes (perspective weights, interpolation,
// the sampler's taming and floor), at every pixel centre and sample position of
// random triangles: it must never give another texel. Triangles whose coordinates
// put pixel centres exactly on texel edges, and next to them, make it decline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/d3d8/ref/interpolation.h"
#include "platform/d3d8/ref/linear_texel.h"
#include "platform/d3d8/ref/sampler.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

struct Texel {
    int64_t i, j;
    bool operator==(const Texel&) const = default;
};

// The texel the scalar path samples at edge values e.
Texel ExactTexel(const SetupTriangle& t, const std::array<double, 3>& q, const std::array<double, 3>& u,
                 const std::array<double, 3>& v, uint32_t width, uint32_t height, const int64_t e[3]) {
    const double ed[3] = {double(e[0]), double(e[1]), double(e[2])};
    const PixelWeights w = WeightsOf(q, double(t.area2), ed);
    const double* uAttr[3] = {&u[0], &u[1], &u[2]};
    const double* vAttr[3] = {&v[0], &v[1], &v[2]};
    const double iu = Interpolate({uAttr[0], uAttr[1], uAttr[2]}, w, 0);
    const double iv = Interpolate({vAttr[0], vAttr[1], vAttr[2]}, w, 0);
    return {sampler_detail::Floor(sampler_detail::Tame(iu * width, width)),
            sampler_detail::Floor(sampler_detail::Tame(iv * height, height))};
}

struct Tally {
    uint64_t inside = 0, accepted = 0, wrong = 0;  // points in the closed triangle, and texels given
};

// Twice the triangle's area, after putting its corners (and their coordinates)
// clockwise on the y-down screen; 0 for a degenerate one.
int64_t Clockwise(std::array<int64_t, 3>& x, std::array<int64_t, 3>& y, std::array<double, 3>& u,
                  std::array<double, 3>& v) {
    const int64_t area2 = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area2 >= 0) return area2;
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
    std::swap(u[1], u[2]);
    std::swap(v[1], v[2]);
    return -area2;
}

// Checks every point of the 1/16 pixel lattice in the triangle's box.
void CheckTriangle(std::array<int64_t, 3> x, std::array<int64_t, 3> y, const std::array<double, 3>& q,
                   std::array<double, 3> u, std::array<double, 3> v, uint32_t width, uint32_t height, Tally* tally) {
    const int64_t area2 = Clockwise(x, y, u, v);
    if (area2 == 0) return;
    const SetupTriangle t = MakeSetupTriangle(x, y, {nullptr, nullptr, nullptr}, nullptr, area2);
    const LinearTexel linear(q, area2, t.c, u, v, width, height);
    ASSERT_TRUE(linear.usable());
    const int64_t x0 = std::min({x[0], x[1], x[2]}), x1 = std::max({x[0], x[1], x[2]});
    const int64_t y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
    for (int64_t py = y0 - y0 % 16; py <= y1; py += 16) {
        for (int64_t px = x0 - x0 % 16; px <= x1; px += 16) {
            const int64_t e[3] = {t.a[0] * px + t.b[0] * py + t.c[0], t.a[1] * px + t.b[1] * py + t.c[1],
                                  t.a[2] * px + t.b[2] * py + t.c[2]};
            tally->inside += (e[0] | e[1] | e[2]) >= 0;
            Texel fast;
            if (!linear.At(e, &fast.i, &fast.j)) continue;
            ++tally->accepted;
            const Texel exact = ExactTexel(t, q, u, v, width, height, e);
            if (!(fast == exact)) {
                ++tally->wrong;
                ADD_FAILURE() << "texel (" << fast.i << ", " << fast.j << ") for (" << exact.i << ", " << exact.j
                              << ") at (" << px << ", " << py << ")";
            }
        }
    }
}

TEST(LinearTexel, GivesTheExactTexelOrDeclines) {
    std::mt19937_64 rng(7);
    auto U = [&](uint64_t n) { return int64_t(rng() % n); };
    auto Real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    static constexpr uint32_t kSizes[] = {1, 3, 16, 64, 256, 1000};
    Tally ties, generic;
    for (int n = 0; n < 2000; ++n) {
        const uint32_t width = kSizes[U(6)], height = kSizes[U(6)];
        const double q = U(2) ? 1.0 : Real(0.01, 10);
        std::array<int64_t, 3> x, y;
        std::array<double, 3> u, v;
        if (n % 2 == 0) {
            // Corners on pixel centres and coordinates a whole number of texels per
            // pixel or per step of the lattice: many points land exactly on texel edges.
            const int64_t step = U(2) ? 256 : 16;
            const double perStep = double(1 + U(4)) / (U(2) ? width : 1);
            for (int i = 0; i < 3; ++i) {
                x[i] = step * (U(step == 256 ? 24 : 200) - 4);
                y[i] = step * (U(step == 256 ? 24 : 200) - 4);
                u[i] = float(double(x[i] / step) * perStep / width);
                v[i] = float(double(y[i] / step) * perStep / height);
            }
            CheckTriangle(x, y, {q, q, q}, u, v, width, height, &ties);
        } else {
            for (int i = 0; i < 3; ++i) {
                x[i] = U(20 * 256) - 4 * 256;
                y[i] = U(20 * 256) - 4 * 256;
                u[i] = float(U(8) == 0 ? Real(-1e4, 1e4) : Real(-2, 3));
                v[i] = float(Real(-2, 3));
            }
            CheckTriangle(x, y, {q, q, q}, u, v, width, height, &generic);
        }
        if (ties.wrong + generic.wrong > 10) break;
    }
    EXPECT_EQ(ties.wrong + generic.wrong, 0u);
    // The shortcut is taken for most points inside where nothing ties, and declines
    // where points sit on texel edges.
    EXPECT_GT(generic.accepted, generic.inside * 9 / 10);
    EXPECT_LT(ties.accepted, ties.inside);
}

// Walks rows of pixel centres through the triangle and checks that every pixel of
// each stretch Stretch gives reads that texel on the exact path too.
void CheckStretches(std::array<int64_t, 3> x, std::array<int64_t, 3> y, std::array<double, 3> u,
                    std::array<double, 3> v, uint32_t width, uint32_t height, Tally* tally, uint64_t* shared) {
    const int64_t area2 = Clockwise(x, y, u, v);
    if (area2 == 0) return;
    const std::array<double, 3> q{1, 1, 1};
    const SetupTriangle t = MakeSetupTriangle(x, y, {nullptr, nullptr, nullptr}, nullptr, area2);
    const LinearTexel linear(q, area2, t.c, u, v, width, height);
    ASSERT_TRUE(linear.usable());
    const int64_t step[3] = {t.a[0] * 256, t.a[1] * 256, t.a[2] * 256};
    double du, dv;
    linear.Steps(step, &du, &dv);
    const int64_t x0 = std::min({x[0], x[1], x[2]}) / 256 * 256 - 128;
    const int64_t x1 = std::max({x[0], x[1], x[2]}) + 256;
    const int64_t y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
    for (int64_t py = y0 / 256 * 256 - 128; py <= y1; py += 256) {
        for (int64_t px = x0; px <= x1;) {
            int64_t e[3] = {t.a[0] * px + t.b[0] * py + t.c[0], t.a[1] * px + t.b[1] * py + t.c[1],
                            t.a[2] * px + t.b[2] * py + t.c[2]};
            Texel fast;
            const int64_t n = linear.Stretch(e, step, du, dv, (x1 - px) / 256, &fast.i, &fast.j);
            if (n < 0) {
                px += 256;
                continue;
            }
            for (int64_t k = 0; k <= n; ++k, e[0] += step[0], e[1] += step[1], e[2] += step[2]) {
                ++tally->accepted;
                const Texel exact = ExactTexel(t, q, u, v, width, height, e);
                if (!(fast == exact) && ++tally->wrong < 10)
                    ADD_FAILURE() << "texel (" << fast.i << ", " << fast.j << ") for (" << exact.i << ", " << exact.j
                                  << ") at pixel " << k << " of a stretch from (" << px << ", " << py << ")";
            }
            *shared += uint64_t(n);
            px += 256 * (n + 1);
        }
    }
}

TEST(LinearTexel, StretchesGiveTheExactTexels) {
    std::mt19937_64 rng(11);
    auto U = [&](uint64_t n) { return int64_t(rng() % n); };
    auto Real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    Tally tally;
    uint64_t shared = 0;
    for (int n = 0; n < 1500 && tally.wrong == 0; ++n) {
        const uint32_t width = 1u << U(7), height = 1u << U(7);
        std::array<int64_t, 3> x, y;
        std::array<double, 3> u, v;
        // Texels from a fraction of a pixel to tens of pixels wide; half of the
        // triangles have corners on pixel centres and texel edges on whole
        // fractions of a pixel, so that centres fall on texel edges.
        const bool aligned = n % 2 == 0;
        // A third of them have one, two or three texels to a pixel, as text has:
        // stretches are then a pixel long, and must still be right.
        const double pixelsPerTexel = n % 3 == 0 ? 1.0 / double(1 + U(3))
                                      : aligned  ? double(1 + U(40)) / double(1 + U(3))
                                                 : Real(0.3, 60);
        // Coordinates that grow or fall along the row and down the columns.
        const double su = U(2) ? 1 : -1, sv = U(2) ? 1 : -1;
        for (int i = 0; i < 3; ++i) {
            x[i] = aligned ? 256 * (U(100) - 10) + 128 : U(100 * 256) - 10 * 256;
            y[i] = aligned ? 256 * (U(40) - 5) + 128 : U(40 * 256) - 5 * 256;
            u[i] = float((su * double(x[i]) / 256 + (aligned ? 0 : Real(-3, 3))) / pixelsPerTexel / width);
            v[i] = float((sv * double(y[i]) / 256 + (aligned ? 0 : Real(-3, 3))) / pixelsPerTexel / height);
        }
        CheckStretches(x, y, u, v, width, height, &tally, &shared);
    }
    EXPECT_EQ(tally.wrong, 0u);
    // Magnified texels are shared by many pixels of a row.
    EXPECT_GT(shared, tally.accepted / 3);
}

// Walks rows of pixel centres through the triangle, takes every run between two
// centres of a row, and checks that when BoxOf gives a box of texels, every pixel
// of the run reads a texel in it on the exact path.
void CheckBoxes(std::array<int64_t, 3> x, std::array<int64_t, 3> y, std::array<double, 3> u, std::array<double, 3> v,
                uint32_t width, uint32_t height, Tally* tally, uint64_t* narrow) {
    const int64_t area2 = Clockwise(x, y, u, v);
    if (area2 == 0) return;
    const std::array<double, 3> q{1, 1, 1};
    const SetupTriangle t = MakeSetupTriangle(x, y, {nullptr, nullptr, nullptr}, nullptr, area2);
    const LinearTexel linear(q, area2, t.c, u, v, width, height);
    ASSERT_TRUE(linear.usable());
    const int64_t step[3] = {t.a[0] * 256, t.a[1] * 256, t.a[2] * 256};
    const int64_t x0 = std::min({x[0], x[1], x[2]}) / 256 * 256 - 128;
    const int64_t pixels = (std::max({x[0], x[1], x[2]}) + 256 - x0) / 256;
    const int64_t y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
    for (int64_t py = y0 / 256 * 256 - 128; py <= y1; py += 256) {
        for (int64_t a = 0; a < pixels; ++a) {
            const int64_t e[3] = {t.a[0] * (x0 + 256 * a) + t.b[0] * py + t.c[0],
                                  t.a[1] * (x0 + 256 * a) + t.b[1] * py + t.c[1],
                                  t.a[2] * (x0 + 256 * a) + t.b[2] * py + t.c[2]};
            for (int64_t n = 0; a + n < pixels; ++n) {
                LinearTexel::Box box;
                if (!linear.BoxOf(e, step, n, &box)) continue;
                ++tally->accepted;
                // Boxes one texel high or wide are the ones a run of one value needs.
                *narrow += box.j0 == box.j1 || box.i0 == box.i1;
                int64_t at[3] = {e[0], e[1], e[2]};
                for (int64_t k = 0; k <= n; ++k, at[0] += step[0], at[1] += step[1], at[2] += step[2]) {
                    const Texel exact = ExactTexel(t, q, u, v, width, height, at);
                    if ((exact.i < box.i0 || exact.i > box.i1 || exact.j < box.j0 || exact.j > box.j1) &&
                        ++tally->wrong < 10)
                        ADD_FAILURE() << "texel (" << exact.i << ", " << exact.j << ") outside [" << box.i0 << ", "
                                      << box.i1 << "] x [" << box.j0 << ", " << box.j1 << "] at pixel " << k << " of "
                                      << n + 1 << " from (" << x0 + 256 * a << ", " << py << ")";
                }
            }
        }
    }
}

TEST(LinearTexel, BoxesOfRunsHoldTheExactTexels) {
    std::mt19937_64 rng(13);
    auto U = [&](uint64_t n) { return int64_t(rng() % n); };
    auto Real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    Tally tally;
    uint64_t narrow = 0;
    for (int n = 0; n < 600 && tally.wrong == 0; ++n) {
        const uint32_t width = 1u << U(9), height = 1u << U(7);
        std::array<int64_t, 3> x, y;
        std::array<double, 3> u, v;
        // Many texels to a pixel along one axis, as a texture repeated over the
        // pixels; the other coordinate moves little or not at all along a row. Half
        // of the triangles put pixel centres on texel edges.
        const bool aligned = n % 2 == 0;
        const double texelsPerPixel = Real(0.5, 300);
        const double rowsPerPixel = double(1 + U(3)) / double(1 + U(4));
        const double slope = U(3) == 0 ? 0 : Real(-0.2, 0.2);
        const bool across = U(2) == 0;  // u the one that moves little
        for (int i = 0; i < 3; ++i) {
            x[i] = aligned ? 256 * (U(40) - 5) + 128 : U(40 * 256) - 5 * 256;
            y[i] = aligned ? 256 * (U(24) - 4) + 128 : U(24 * 256) - 4 * 256;
            const double px = double(x[i]) / 256, py = double(y[i]) / 256;
            const double fast = px * texelsPerPixel + Real(-2, 2) * 64;
            const double slow = py * rowsPerPixel + px * slope + (aligned ? 0 : Real(-1, 1));
            u[i] = float((across ? slow : fast) / width);
            v[i] = float((across ? fast : slow) / height);
        }
        CheckBoxes(x, y, u, v, width, height, &tally, &narrow);
    }
    EXPECT_EQ(tally.wrong, 0u);
    EXPECT_GT(narrow, 1000u);
}

TEST(LinearTexel, DeclinesTrianglesItCannotDecide) {
    const std::array<int64_t, 3> x{0, 2560, 0}, y{0, 0, 2560};
    const int64_t area2 = 2560 * 2560;
    const SetupTriangle t = MakeSetupTriangle(x, y, {nullptr, nullptr, nullptr}, nullptr, area2);
    const std::array<double, 3> u{0, 1, 0}, v{0, 0, 1};
    struct Case {
        const char* what;
        std::array<double, 3> q;
        std::array<double, 3> u;
        uint32_t width;
        bool usable;
    };
    const Case cases[] = {
        {"linear", {1, 1, 1}, u, 64, true},
        {"perspective", {1, 0.5, 1}, u, 64, false},
        {"no texture", {1, 1, 1}, u, 0, false},
        {"not finite", {1, 1, 1}, {0, NAN, 0}, 64, false},
        {"coordinates the sampler tames", {1, 1, 1}, {0, 1e9, 0}, 64, false},
    };
    for (const Case& c : cases) {
        const LinearTexel linear(c.q, area2, t.c, c.u, v, c.width, 64);
        EXPECT_EQ(linear.usable(), c.usable) << c.what;
    }
    // A point outside the triangle (an edge value below zero) is left to the exact path.
    const LinearTexel linear({1, 1, 1}, area2, t.c, u, v, 64, 64);
    const int64_t outside[3] = {-5, area2 / 2, area2 / 2 + 5};
    int64_t i, j;
    EXPECT_FALSE(linear.At(outside, &i, &j));
}

}  // namespace
}  // namespace reftest
