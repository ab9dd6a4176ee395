#include "tests/support/unstable_pixels.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/sample_positions.h"

namespace tessary::testing {
namespace {

// Where the samples of a pixel are covered: at their positions, or (antialiasing
// off in a multisampled target) all of them at the centre's.
struct Pattern {
    std::vector<platform::d3d8::SamplePosition> at;
    uint32_t centreWrites = 0;  // the samples a covered centre writes; 0: each its own
};

constexpr double kHalfStep = 1.0 / 512;  // the most snapping to 1/256 pixel moves a corner
constexpr double kFloatStep = 1.0 / 65536;  // a float's precision in a position of up to 128 pixels
constexpr double kFloatPrecision = 1.0 / (1 << 24);
constexpr double kReach = 128;  // pixels: the targets, and the driver's origin of its planes, lie within
constexpr double kSampleMargin = 1.0 / 256;  // a sample this close to an edge counts as inside
constexpr double kSliver = 1.0 / 128;  // a triangle narrower than this (its least height) is a sliver

Pattern PatternOf(D3DMULTISAMPLE_TYPE samples, bool centreCoverage) {
    const uint32_t n = samples == D3DMULTISAMPLE_NONE ? 1 : uint32_t(samples);
    if (centreCoverage) return {{platform::d3d8::SamplePosition{}}, n == 32 ? ~0u : (1u << n) - 1};
    return {platform::d3d8::StandardSamplePositions(n), 0};
}

// Twice the signed area of (a, b, p).
double Cross(const ScreenCorner& a, const ScreenCorner& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

double TwiceArea(const std::vector<ScreenCorner>& polygon) {
    double area = 0;
    for (size_t i = 1; i + 1 < polygon.size(); ++i) area += Cross(polygon[0], polygon[i], polygon[i + 1].x, polygon[i + 1].y);
    return area;
}

// True when (x, y) lies inside the convex polygon or within `margin` pixels of it.
bool Inside(const std::vector<ScreenCorner>& polygon, double area, double x, double y, double margin) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ScreenCorner& p = polygon[i];
        const ScreenCorner& q = polygon[(i + 1) % polygon.size()];
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        if (length == 0) continue;
        // Positive inside for a polygon of positive area, whichever way it runs.
        const double cross = Cross(p, q, x, y);
        if ((area > 0 ? cross : -cross) / length < -margin) return false;
    }
    return true;
}

// The samples of pixel (x, y) inside the polygon, as a mask.
uint32_t SamplesInside(const std::vector<ScreenCorner>& polygon, double area, int64_t x, int64_t y,
                       const Pattern& pattern) {
    uint32_t mask = 0;
    for (size_t i = 0; i < pattern.at.size(); ++i)
        if (Inside(polygon, area, double(x) + pattern.at[i].x, double(y) + pattern.at[i].y, kSampleMargin)) mask |= 1u << i;
    return pattern.centreWrites != 0 && mask != 0 ? pattern.centreWrites : mask;
}

// The pixels a polygon's samples may reach, inside the target.
struct Box {
    int64_t x0, y0, x1, y1;
};
Box BoxOf(const std::vector<ScreenCorner>& polygon, const UnstablePixels& pixels) {
    double left = polygon[0].x, right = left, top = polygon[0].y, bottom = top;
    for (const ScreenCorner& p : polygon) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    // Far outside the target (a guard band's worth) nothing is marked.
    left = std::max(left, -2.0), top = std::max(top, -2.0);
    right = std::min(right, double(pixels.width) + 2), bottom = std::min(bottom, double(pixels.height) + 2);
    return {std::max<int64_t>(0, int64_t(std::floor(left)) - 1), std::max<int64_t>(0, int64_t(std::floor(top)) - 1),
            std::min<int64_t>(int64_t(pixels.width) - 1, int64_t(std::ceil(right)) + 1),
            std::min<int64_t>(int64_t(pixels.height) - 1, int64_t(std::ceil(bottom)) + 1)};
}

// The perspective weights of the triangle's corners at (x, y), as the reference
// device takes them: screen-linear where the interpolated 1/w is not positive.
// False for a triangle without area.
bool Weights(const std::array<ScreenCorner, 3>& t, double x, double y, double w[3]) {
    const double e[3] = {Cross(t[1], t[2], x, y), Cross(t[2], t[0], x, y), Cross(t[0], t[1], x, y)};
    const double area = e[0] + e[1] + e[2];
    if (area == 0) return false;
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += e[i] * t[i].q;
    const bool perspective = area > 0 ? sum > 0 : sum < 0;
    for (int i = 0; i < 3; ++i) w[i] = perspective ? e[i] * t[i].q / sum : e[i] / area;
    return true;
}

// The largest difference of an attribute between two corners of the triangle.
double Spread(const std::array<ScreenCorner, 3>& t) {
    double spread = 0;
    for (size_t a = 0; a < kMostAttributes; ++a)
        for (int i = 0; i < 3; ++i) spread = std::max(spread, std::abs(t[i].attr[a] - t[(i + 1) % 3].attr[a]));
    return spread;
}

// True when the attributes at (x, y) through the corners of `a` and of `b` differ
// by more than kAttributeStep (or either has no area).
bool Apart(const std::array<ScreenCorner, 3>& a, const std::array<ScreenCorner, 3>& b, double x, double y) {
    double wa[3], wb[3];
    if (!Weights(a, x, y, wa) || !Weights(b, x, y, wb)) return true;
    for (size_t k = 0; k < kMostAttributes; ++k) {
        double change = 0;
        for (size_t i = 0; i < 3; ++i) change += (wb[i] - wa[i]) * a[i].attr[k];
        if (std::abs(change) > kAttributeStep) return true;
    }
    return false;
}

// Rounded to 1/256 pixel, to nearest with ties to even, as the reference device snaps.
double Snapped(double v) { return std::nearbyint(v * 256) / 256; }

// The change across a pixel (|d/dx| + |d/dy|) of the screen-linear plane through
// the corners' values v.
double Steepness(const std::array<ScreenCorner, 3>& t, const double v[3]) {
    const double area = Cross(t[0], t[1], t[2].x, t[2].y);
    const double dx = ((v[1] - v[0]) * (t[2].y - t[0].y) - (v[2] - v[0]) * (t[1].y - t[0].y)) / area;
    const double dy = ((v[2] - v[0]) * (t[1].x - t[0].x) - (v[1] - v[0]) * (t[2].x - t[0].x)) / area;
    return std::abs(dx) + std::abs(dy);
}

// True when the driver's float evaluation of the planes it interpolates (1/w, and
// each attribute times 1/w, from an origin up to kReach pixels away) may be off at
// (x, y) by more than kAttributeStep in an attribute.
bool FloatError(const std::array<ScreenCorner, 3>& t, double x, double y) {
    double w[3];
    if (!Weights(t, x, y, w)) return true;
    const double q[3] = {t[0].q, t[1].q, t[2].q};
    const double e[3] = {Cross(t[1], t[2], x, y), Cross(t[2], t[0], x, y), Cross(t[0], t[1], x, y)};
    const double centre = (e[0] * q[0] + e[1] * q[1] + e[2] * q[2]) / (e[0] + e[1] + e[2]);
    if (!(centre > 0)) return false;  // beyond the horizon: the other rule's
    const double steepQ = Steepness(t, q);
    for (size_t k = 0; k < kMostAttributes; ++k) {
        const double qa[3] = {q[0] * t[0].attr[k], q[1] * t[1].attr[k], q[2] * t[2].attr[k]};
        const double value = w[0] * t[0].attr[k] + w[1] * t[1].attr[k] + w[2] * t[2].attr[k];
        const double error = kFloatPrecision * kReach * (Steepness(t, qa) + std::abs(value) * steepQ) / centre;
        if (error > kAttributeStep) return true;
    }
    return false;
}

// True when the triangle's attributes at (x, y) through its corners as given and as
// the reference device snaps them differ by more than kAttributeStep, change by
// more than that when a corner moves by the precision of a float position, or may be
// that far off in the driver's float evaluation of its planes.
bool Unstable(const std::array<ScreenCorner, 3>& t, double x, double y) {
    if (FloatError(t, x, y)) return true;
    std::array<ScreenCorner, 3> snapped = t;
    for (ScreenCorner& c : snapped) c.x = Snapped(c.x), c.y = Snapped(c.y);
    if (Apart(t, snapped, x, y)) return true;
    for (size_t k = 0; k < 3; ++k)
        for (double dx : {-kFloatStep, kFloatStep})
            for (double dy : {-kFloatStep, kFloatStep}) {
                std::array<ScreenCorner, 3> moved = t;
                moved[k].x += dx, moved[k].y += dy;
                if (Apart(t, moved, x, y)) return true;
            }
    return false;
}

// An upper bound of the attributes' change on the box for the moves Unstable
// tries: a well-shaped triangle, or one whose corners share their attributes,
// needs no look at its pixels.
bool MayBeUnstable(const std::array<ScreenCorner, 3>& t, const Box& box) {
    const double area = std::abs(Cross(t[0], t[1], t[2].x, t[2].y));
    if (area == 0) return true;
    double reach = 0;
    for (const ScreenCorner& c : t)
        reach = std::max({reach, std::abs(c.x - double(box.x0)), std::abs(c.x - double(box.x1)),
                          std::abs(c.y - double(box.y0)), std::abs(c.y - double(box.y1))});
    reach = 2 * reach + 2;
    double most = 0, least = HUGE_VAL;
    for (const ScreenCorner& c : t) most = std::max(most, c.q), least = std::min(least, c.q);
    const double screenLinear = kHalfStep * 2 * reach / area * (1 + reach * reach / area);
    // The weights sum to 1, so an attribute changes by at most 3 times their change times its spread.
    if (3 * screenLinear * 2 * most / least * Spread(t) > kAttributeStep) return true;
    // FloatError, with the value and 1/w at a centre kept within a few times the corners' (a
    // looser bound: the look at the pixels decides).
    const double q[3] = {t[0].q, t[1].q, t[2].q};
    const double steepQ = Steepness(t, q);
    for (size_t k = 0; k < kMostAttributes; ++k) {
        const double qa[3] = {q[0] * t[0].attr[k], q[1] * t[1].attr[k], q[2] * t[2].attr[k]};
        const double largest = std::max({std::abs(t[0].attr[k]), std::abs(t[1].attr[k]), std::abs(t[2].attr[k])});
        if (kFloatPrecision * kReach * (Steepness(t, qa) + 4 * largest * steepQ) / (least / 4) > kAttributeStep / 4)
            return true;
    }
    return false;
}

void MarkUnstableTriangle(const std::array<ScreenCorner, 3>& t, const Pattern& pattern, UnstablePixels* pixels) {
    const std::vector<ScreenCorner> polygon(t.begin(), t.end());
    const double area = TwiceArea(polygon);
    if (area == 0) return;
    const Box box = BoxOf(polygon, *pixels);
    if (box.x0 > box.x1 || box.y0 > box.y1 || !MayBeUnstable(t, box)) return;
    for (int64_t y = box.y0; y <= box.y1; ++y)
        for (int64_t x = box.x0; x <= box.x1; ++x) {
            uint32_t& marked = pixels->samples[size_t(y) * pixels->width + size_t(x)];
            const uint32_t inside = SamplesInside(polygon, area, x, y, pattern);
            if ((inside & ~marked) == 0) continue;
            if (Unstable(t, double(x), double(y))) marked |= inside;
        }
}

// Marks the samples a sliver narrower than kSliver may or may not cover: those
// within kSampleMargin of it and within kSliver of two of its edges.
void MarkSliverCoverage(const std::array<ScreenCorner, 3>& t, const Pattern& pattern, UnstablePixels* pixels) {
    const std::vector<ScreenCorner> polygon(t.begin(), t.end());
    const double area = TwiceArea(polygon);
    double longest = 0;
    for (size_t i = 0; i < 3; ++i) longest = std::max(longest, std::hypot(t[(i + 1) % 3].x - t[i].x, t[(i + 1) % 3].y - t[i].y));
    if (longest == 0 || std::abs(area) / longest >= kSliver) return;
    const Box box = BoxOf(polygon, *pixels);
    for (int64_t y = box.y0; y <= box.y1; ++y)
        for (int64_t x = box.x0; x <= box.x1; ++x) {
            uint32_t mask = 0;
            for (size_t i = 0; i < pattern.at.size(); ++i) {
                const double px = double(x) + pattern.at[i].x, py = double(y) + pattern.at[i].y;
                if (!Inside(polygon, area, px, py, kSampleMargin)) continue;
                int near = 0;
                for (size_t k = 0; k < 3; ++k) {
                    const ScreenCorner &a = t[k], &b = t[(k + 1) % 3];
                    const double length = std::hypot(b.x - a.x, b.y - a.y);
                    if (length > 0 && std::abs(Cross(a, b, px, py)) / length <= kSliver + kSampleMargin) ++near;
                }
                if (near >= 2) mask |= 1u << i;
            }
            if (mask != 0) pixels->samples[size_t(y) * pixels->width + size_t(x)] |= pattern.centreWrites ? pattern.centreWrites : mask;
        }
}

void MarkBeyondTheHorizon(const std::vector<ScreenCorner>& polygon, const Pattern& pattern, UnstablePixels* pixels) {
    double most = 0;
    for (const ScreenCorner& p : polygon) most = std::max(most, p.q);
    // The plane of 1/w over the screen, from the three corners spanning the most area.
    double area = 0;
    size_t best[3] = {0, 1, 2};
    for (size_t i = 0; i < polygon.size(); ++i)
        for (size_t j = i + 1; j < polygon.size(); ++j)
            for (size_t k = j + 1; k < polygon.size(); ++k) {
                const double s = Cross(polygon[i], polygon[j], polygon[k].x, polygon[k].y);
                if (std::abs(s) > std::abs(area)) area = s, best[0] = i, best[1] = j, best[2] = k;
            }
    if (area == 0) return;
    const std::array<ScreenCorner, 3> t = {polygon[best[0]], polygon[best[1]], polygon[best[2]]};
    const double whole = TwiceArea(polygon);
    const Box box = BoxOf(polygon, *pixels);
    for (int64_t y = box.y0; y <= box.y1; ++y)
        for (int64_t x = box.x0; x <= box.x1; ++x) {
            const double e[3] = {Cross(t[1], t[2], double(x), double(y)), Cross(t[2], t[0], double(x), double(y)),
                                 Cross(t[0], t[1], double(x), double(y))};
            const double q = (e[0] * t[0].q + e[1] * t[1].q + e[2] * t[2].q) / area;
            if (q > most / 64 || Inside(polygon, whole, double(x), double(y), 0)) continue;
            pixels->samples[size_t(y) * pixels->width + size_t(x)] |= SamplesInside(polygon, whole, x, y, pattern);
        }
}

// The triangle clipped to 0 <= z <= w, as the devices clip it.
std::vector<ClipCorner> ClipToDepth(const ClipCorner& a, const ClipCorner& b, const ClipCorner& c) {
    std::vector<ClipCorner> polygon = {a, b, c};
    for (int plane = 0; plane < 2; ++plane) {
        // Inside when d >= 0: z for the near plane, w - z for the far one.
        auto d = [&](const ClipCorner& p) { return plane == 0 ? p.clip[2] : p.clip[3] - p.clip[2]; };
        std::vector<ClipCorner> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const ClipCorner& p = polygon[i];
            const ClipCorner& q = polygon[(i + 1) % polygon.size()];
            const double dp = d(p), dq = d(q);
            if (dp >= 0) out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                ClipCorner r;
                for (size_t k = 0; k < 4; ++k) r.clip[k] = p.clip[k] + t * (q.clip[k] - p.clip[k]);
                for (size_t k = 0; k < kMostAttributes; ++k) r.attr[k] = p.attr[k] + t * (q.attr[k] - p.attr[k]);
                out.push_back(r);
            }
        }
        polygon = out;
        if (polygon.size() < 3) return {};
    }
    return polygon;
}

bool Finite(const ScreenCorner& c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.q) && c.q > 0; }

}  // namespace

std::vector<std::array<uint32_t, 3>> DrawTriangles(D3DPRIMITIVETYPE type, uint32_t primitives, size_t vertices) {
    std::vector<std::array<uint32_t, 3>> triangles;
    for (uint32_t k = 0; k < primitives; ++k) {
        std::array<uint32_t, 3> t = {3 * k, 3 * k + 1, 3 * k + 2};
        if (type == D3DPT_TRIANGLESTRIP) t = {k, k + 1, k + 2};
        if (type == D3DPT_TRIANGLEFAN) t = {0, k + 1, k + 2};
        if (t[2] >= vertices) break;
        triangles.push_back(t);
    }
    return triangles;
}

void MarkPreTransformed(const std::vector<ScreenCorner>& corners, D3DPRIMITIVETYPE type, uint32_t primitives,
                        D3DMULTISAMPLE_TYPE samples, bool centreCoverage, UnstablePixels* pixels) {
    if (pixels->width == 0 || pixels->height == 0) return;
    const Pattern pattern = PatternOf(samples, centreCoverage);
    for (const std::array<uint32_t, 3>& i : DrawTriangles(type, primitives, corners.size())) {
        const std::array<ScreenCorner, 3> t = {corners[i[0]], corners[i[1]], corners[i[2]]};
        if (!Finite(t[0]) || !Finite(t[1]) || !Finite(t[2])) continue;
        MarkUnstableTriangle(t, pattern, pixels);
        MarkSliverCoverage(t, pattern, pixels);
    }
}

void MarkTransformed(const std::vector<ClipCorner>& corners, D3DPRIMITIVETYPE type, uint32_t primitives,
                     const D3DVIEWPORT8& vp, D3DMULTISAMPLE_TYPE samples, bool centreCoverage, UnstablePixels* pixels) {
    if (pixels->width == 0 || pixels->height == 0) return;
    const Pattern pattern = PatternOf(samples, centreCoverage);
    for (const std::array<uint32_t, 3>& i : DrawTriangles(type, primitives, corners.size())) {
        const std::vector<ClipCorner> clipped = ClipToDepth(corners[i[0]], corners[i[1]], corners[i[2]]);
        std::vector<ScreenCorner> polygon;
        for (const ClipCorner& p : clipped) {
            const double q = 1 / p.clip[3];
            polygon.push_back(
                {vp.X + (p.clip[0] * q + 1) * vp.Width / 2, vp.Y + (1 - p.clip[1] * q) * vp.Height / 2, q, p.attr});
        }
        if (polygon.size() < 3 || !std::all_of(polygon.begin(), polygon.end(), Finite)) continue;
        MarkBeyondTheHorizon(polygon, pattern, pixels);
        // The devices draw a clipped polygon as a fan of its corners.
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
            MarkUnstableTriangle({polygon[0], polygon[k], polygon[k + 1]}, pattern, pixels);
            MarkSliverCoverage({polygon[0], polygon[k], polygon[k + 1]}, pattern, pixels);
        }
    }
}

}  // namespace tessary::testing
