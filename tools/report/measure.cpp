#include "measure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include "coverage.h"

namespace report {
namespace {

using platform::display::Image;

// The pixel whose samples MeasureSample finds.
constexpr float kCentreX = 16, kCentreY = 16;

// Triangles with one axis-aligned edge at `e` and the shape on the given side, far
// enough from the measured pixel that only that edge passes near its samples.
enum class Side { Right, Left, Below, Above };
std::vector<Vertex> HalfPlane(Side side, double e) {
    switch (side) {
    case Side::Right: return {At(e, kCentreY - 8), At(e, kCentreY + 8), At(e + 12, kCentreY)};
    case Side::Left: return {At(e, kCentreY - 8), At(e, kCentreY + 8), At(e - 12, kCentreY)};
    case Side::Below: return {At(kCentreX - 8, e), At(kCentreX + 8, e), At(kCentreX, e + 12)};
    default: return {At(kCentreX - 8, e), At(kCentreX + 8, e), At(kCentreX, e - 12)};
    }
}

}  // namespace

double PositionStep(std::optional<uint32_t> subpixelBits) {
    const uint32_t bits = subpixelBits ? std::clamp<uint32_t>(*subpixelBits, 2, 8) : 8;
    return std::ldexp(1.0, -int(bits));
}

std::optional<SampleMeasure> MeasureSample(Rig& rig, uint32_t samples, uint32_t index, double step,
                                           std::string* note) {
    const DWORD mask = samples > 1 ? DWORD(1) << index : 0xffffffffu;
    const int64_t range = std::llround(1.0 / step);  // a pixel either way
    bool failed = false;
    auto lit = [&](const std::vector<Vertex>& triangles) {
        return LitAt(rig, triangles, mask, uint32_t(kCentreX), uint32_t(kCentreY));
    };
    auto edge = [&](Side side, double centre) -> Probe {
        return [&, side, centre](int64_t n) { return lit(HalfPlane(side, centre + double(n) * step)); };
    };
    // An edge with the shape after it (right of it, below it) lights the sample
    // while the edge lies before the sample, or on it when that edge owns ties.
    // One with the shape before it lights it from the sample on, or just after.
    auto last = [&](Side side, double centre) { return LastLit(-range, range, edge(side, centre), &failed); };
    auto first = [&](Side side, double centre) -> std::optional<int64_t> {
        const Probe dark = [&, side, centre](int64_t n) {
            const int at = lit(HalfPlane(side, centre + double(n) * step));
            return at < 0 ? -1 : 1 - at;
        };
        const auto lastDark = LastLit(-range, range, dark, &failed);
        return lastDark ? std::optional<int64_t>(*lastDark + 1) : std::nullopt;
    };
    const auto leftX = last(Side::Right, kCentreX), rightX = first(Side::Left, kCentreX);
    const auto topY = last(Side::Below, kCentreY), bottomY = first(Side::Above, kCentreY);
    if (failed) {
        *note = rig.Error();
        return std::nullopt;
    }
    if (!leftX || !rightX || !topY || !bottomY) {
        *note = "no coverage of this sample within a pixel of the centre";
        return std::nullopt;
    }
    const int64_t spanX = *rightX - *leftX, spanY = *bottomY - *topY;
    if (spanX < 0 || spanX > 2 || spanY < 0 || spanY > 2) {
        *note = "the coverage of this sample is not one point (is D3DRS_MULTISAMPLEMASK honoured?)";
        return std::nullopt;
    }

    // With one of two opposite edges owning ties the sample is at either end of the
    // span: a sloped edge passing strictly between the two candidates, for both
    // candidates of the other axis, decides which.
    int64_t x = spanX == 2 ? *leftX + 1 : *leftX;
    int64_t y = spanY == 2 ? *topY + 1 : *topY;
    auto p = [&](int64_t ux, int64_t uy) { return At(kCentreX + double(ux) * step, kCentreY + double(uy) * step); };
    if (spanX == 1) {
        const int at = lit({p(x, y - 2), p(x + 1, y + 6), p(x + range, y + 2)});
        if (at < 0) {
            *note = rig.Error();
            return std::nullopt;
        }
        x += at;
    }
    if (spanY == 1) {
        const int at = lit({p(x - 2, y), p(x + 6, y + 1), p(x + 2, y + range)});
        if (at < 0) {
            *note = rig.Error();
            return std::nullopt;
        }
        y += at;
    }
    SampleMeasure result;
    result.position = {double(x) * step, double(y) * step};
    result.ties = {y == *topY, x == *leftX, y == *bottomY, x == *rightX};
    return result;
}

std::optional<uint32_t> MeasureSubpixelBits(Rig& rig, std::string* note) {
    // A sloped edge from (b + c, 0) to (b, 17) passes row 16 at x = b + c/17: the
    // centre sample of pixel (4, 16) goes dark once the snapped b passes x - c/17,
    // which happens at one of the boundaries of the device's grid. For c = 1..16 the
    // sixteen thresholds are 1/17 pixel apart, so the boundaries found differ by
    // multiples of the grid step whose greatest common divisor has the step as its
    // power-of-two part. Positions are searched in units of 2^-18 pixel.
    constexpr double kUnit = 1.0 / 262144;
    constexpr uint32_t kFlipBits = kMaxSubpixelBits;
    std::vector<int64_t> flips;
    for (int c = 1; c <= 16; ++c) {
        const int64_t threshold = std::llround((4.0 - c / 17.0) / kUnit);
        const int64_t pixel = std::llround(1.0 / kUnit);
        bool failed = false;
        const Probe lit = [&](int64_t n) {
            const double b = double(n) * kUnit;
            const std::vector<Vertex> triangle = {At(b + c, 0), At(b, 17), At(30, 8)};
            return LitAt(rig, triangle, 0xffffffffu, 4, 16);
        };
        const auto last = LastLit(threshold - pixel, threshold + pixel, lit, &failed);
        if (!last) {
            *note = failed ? rig.Error() : "a sloped edge moving across a pixel did not move coverage";
            return std::nullopt;
        }
        // The first dark position, to 2^-16 pixel: a tie exactly on a boundary may
        // round either way and move it by one search unit.
        flips.push_back(std::llround(double(*last + 1) / 4));
    }
    int64_t step = 0;
    for (int64_t flip : flips) step = std::gcd(step, flip - flips.front());
    if (step == 0) return 0;  // no vertex move within a pixel moved coverage
    const int64_t grid = step & -step;
    uint32_t bits = kFlipBits;
    for (int64_t g = grid; g > 1; g >>= 1) --bits;
    return std::min(bits, kMaxSubpixelBits);
}

namespace {

// A texture of `width` x `height` A8R8G8B8 texels from `texel(i, j)`, or null with the reason.
IDirect3DTexture8* MakeTexture(Rig& rig, uint32_t width, uint32_t height, const std::function<D3DCOLOR(uint32_t, uint32_t)>& texel,
                               std::string* note) {
    IDirect3DTexture8* texture = nullptr;
    HRESULT hr = rig.Device()->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    if (FAILED(hr)) {
        *note = "CreateTexture failed with " + ResultName(hr);
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    hr = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        *note = "LockRect failed with " + ResultName(hr);
        texture->Release();
        return nullptr;
    }
    for (uint32_t j = 0; j < height; ++j) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(j) * locked.Pitch);
        for (uint32_t i = 0; i < width; ++i) row[i] = texel(i, j);
    }
    texture->UnlockRect(0);
    return texture;
}

// Two triangles over the whole back buffer whose texture coordinates are the affine
// functions u(x, y) and v(x, y) of the screen position.
std::vector<Vertex> Quad(const std::function<double(double, double)>& u, const std::function<double(double, double)>& v) {
    constexpr double lo = -0.5, hi = kTargetSize - 0.5;
    auto corner = [&](double x, double y) {
        Vertex vertex = At(x, y);
        vertex.u = float(u(x, y));
        vertex.v = float(v(x, y));
        return vertex;
    };
    return {corner(lo, lo), corner(hi, lo), corner(lo, hi), corner(hi, lo), corner(hi, hi), corner(lo, hi)};
}

}  // namespace

std::optional<Point> MeasureTextureSample(Rig& rig, std::string* note) {
    // Texel (i, j) has red i and green j. Texture coordinates t = x + 0.5 - shift (in
    // texels) put texel i over pixel i exactly at shift 0. Pixel 16 shows texel 16
    // until the shift passes its sampling point's offset + 0.5.
    constexpr uint32_t kSize = kTargetSize;
    IDirect3DTexture8* texture = MakeTexture(
        rig, kSize, kSize, [](uint32_t i, uint32_t j) { return D3DCOLOR(0xff000000u | i << 16 | j << 8); }, note);
    if (!texture) return std::nullopt;
    constexpr double kUnit = 1.0 / 65536;
    bool failed = false;
    auto search = [&](bool alongX) -> std::optional<double> {
        const Probe shows = [&](int64_t n) {
            const double shift = double(n) * kUnit;
            auto t = [&](double p, bool moved) { return (p + 0.5 - (moved ? shift : 0.0)) / kSize; };
            const auto triangles =
                Quad([&](double x, double) { return t(x, alongX); }, [&](double, double y) { return t(y, !alongX); });
            Image frame;
            if (!rig.DrawTextured(triangles, texture, D3DTEXF_POINT, &frame)) return -1;
            const uint32_t pixel = frame.pixels[16 * frame.width + 16];
            const uint32_t texel = alongX ? (pixel >> 16) & 0xff : (pixel >> 8) & 0xff;
            return texel >= 16 ? 1 : 0;
        };
        const auto last = LastLit(-std::llround(1 / kUnit), std::llround(2 / kUnit), shows, &failed);
        if (!last) return std::nullopt;
        return std::round((double(*last) * kUnit - 0.5) * 256) / 256 + 0.0;
    };
    const auto x = search(true);
    const auto y = x ? search(false) : std::nullopt;
    texture->Release();
    if (!x || !y) {
        *note = failed ? rig.Error() : "point sampling showed no texel boundary within a pixel";
        return std::nullopt;
    }
    return Point{*x == 0 ? 0.0 : *x, *y == 0 ? 0.0 : *y};
}

std::optional<uint32_t> MeasureFilterLevels(Rig& rig, std::string* note) {
    // A black and a white texel; pixel (x, y) samples at k = x + 32 y 1024ths of the
    // way from the black texel's centre to the white one's.
    IDirect3DTexture8* texture =
        MakeTexture(rig, 2, 1, [](uint32_t i, uint32_t) { return i ? 0xffffffffu : 0xff000000u; }, note);
    if (!texture) return std::nullopt;
    const auto triangles = Quad([](double x, double y) { return 0.25 + 0.5 * (x + kTargetSize * y) / 1024; },
                                [](double, double) { return 0.5; });
    Image frame;
    const bool drawn = rig.DrawTextured(triangles, texture, D3DTEXF_LINEAR, &frame);
    texture->Release();
    if (!drawn) {
        *note = rig.Error();
        return std::nullopt;
    }
    std::set<uint32_t> values;
    for (uint32_t y = 0; y < kTargetSize; ++y) {
        for (uint32_t x = 0; x < kTargetSize; ++x) values.insert((frame.pixels[size_t(y) * frame.width + x] >> 16) & 0xff);
    }
    return uint32_t(values.size());
}

std::optional<uint32_t> MeasureFilterWeightBits(Rig& rig, std::string* note) {
    // A black and a white texel. Pixel k = x + 32 y of a window samples at
    // first + (k + 1/2) stride steps of 2^-16 of the way from the first texel's centre
    // to the second's: half a stride off the window's grid, so that float rounding on
    // the way cannot move a sample across a point of it. One window spans the whole
    // way at strides of 64 steps (every change of a weight of up to 10 bits), sixteen
    // spread over it at single steps. The filtered value depends on the weight alone,
    // so it changes only where a weight of b bits steps, at multiples of 2^-b: the
    // power-of-two part of the common step of the changes seen is that grid.
    IDirect3DTexture8* texture =
        MakeTexture(rig, 2, 1, [](uint32_t i, uint32_t) { return i ? 0xffffffffu : 0xff000000u; }, note);
    if (!texture) return std::nullopt;
    const double step = std::ldexp(1.0, -int(kMaxFilterWeightBits));
    struct Window {
        int64_t first, stride;  // in steps
    };
    std::vector<Window> windows = {{0, 64}};
    constexpr int kFine = 16;
    for (int w = 0; w < kFine; ++w) windows.push_back({std::llround((w + 0.5) / (kFine + 0.5) / step), 1});
    std::vector<int64_t> changes;  // where the value changes, in steps from the first texel's centre
    for (const Window& window : windows) {
        const auto triangles = Quad(
            [&](double x, double y) {
                const double k = x + kTargetSize * y;
                return ((double(window.first) + (k + 0.5) * double(window.stride)) * step + 0.5) / 2;
            },
            [](double, double) { return 0.5; });
        Image frame;
        if (!rig.DrawTextured(triangles, texture, D3DTEXF_LINEAR, &frame)) {
            *note = rig.Error();
            texture->Release();
            return std::nullopt;
        }
        uint32_t before = 0;
        for (uint32_t k = 0; k < kTargetSize * kTargetSize; ++k) {
            const uint32_t value = (frame.pixels[size_t(k / kTargetSize) * frame.width + k % kTargetSize] >> 16) & 0xff;
            if (k > 0 && value != before) changes.push_back(window.first + int64_t(k) * window.stride);
            before = value;
        }
    }
    texture->Release();
    int64_t common = 0;
    for (int64_t at : changes) common = std::gcd(common, at - changes.front());
    if (common == 0) {
        *note = changes.empty() ? "linear filtering gave one value between a black and a white texel"
                                : "linear filtering changed its value at one place only";
        return std::nullopt;
    }
    uint32_t bits = kMaxFilterWeightBits;
    for (int64_t g = common & -common; g > 1; g >>= 1) --bits;
    return bits;
}

}  // namespace report
