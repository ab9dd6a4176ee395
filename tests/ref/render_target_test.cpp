// The render target's forms: whatever mix of clears, tiles kept by pixel, merges by
// colour, pixels split and tiles made whole a draw goes through, every sample read
// through the forms, and the resolved picture, must be what a plain array of
// samples holds. A random walk of those operations on a small target with partial
// edge tiles, at every sample count (16, where every sample's mask is the split
// pixel's mark, among them) and in a 32-bit and a 16-bit format.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/resolve.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

constexpr uint32_t kWidth = 2 * kTargetTile + 5, kHeight = kTargetTile + 3;

// Sample s of pixel (x, y), read as the pixel's form says.
Colour SampleOf(const RenderTarget& t, uint32_t x, uint32_t y, uint32_t s) {
    const size_t p = size_t(y) * t.width() + x;
    switch (t.FormAt(x, y)) {
    case TileForm::Uniform: return t.TileColour(x / kTargetTile, y / kTargetTile);
    case TileForm::ByPixel:
        if (t.OtherMask(p) == kSplitPixel) return t.Pixel(x, y)[s];
        return (t.OtherMask(p) >> s) & 1 ? t.OtherColour(p) : t.PixelColour(p);
    case TileForm::Whole: break;
    }
    return t.Pixel(x, y)[s];
}

TEST(RenderTargetForms, EverySampleIsWhatAPlainArrayHolds) {
    for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const D3DMULTISAMPLE_TYPE type : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                               D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES}) {
            RenderTarget target;
            target.Allocate(kWidth, kHeight, format, type);
            const uint32_t n = target.samples();
            const uint32_t every = (1u << n) - 1;
            std::vector<Colour> model(size_t(kWidth) * kHeight * n,
                                      QuantiseForTarget(format, Colour{0, 0, 0, 0}, false, 0, 0));
            auto at = [&](uint32_t x, uint32_t y, uint32_t s) -> Colour& {
                return model[(size_t(y) * kWidth + x) * n + s];
            };
            std::mt19937 rng(uint32_t(format) * 31 + n);
            auto u = [&](uint32_t below) { return uint32_t(rng() % below); };
            // A few colours, so that merges often meet a colour the pixel holds.
            auto colour = [&] {
                const uint8_t v[] = {0, 64, 200, 255};
                return QuantiseForTarget(format, Colour{v[u(4)], v[u(4)], v[u(4)], 255}, false, 0, 0);
            };
            for (int step = 0; step < 3000; ++step) {
                const std::string where = "format " + std::to_string(format) + ", " + std::to_string(n) +
                                          " samples, step " + std::to_string(step);
                // A pixel among the first few of a tile, so that pixels see many
                // merges; anywhere for a clear.
                const uint32_t tx = u(target.tilesX()), ty = u(target.tilesY());
                const uint32_t x = std::min(kWidth - 1, tx * kTargetTile + u(3));
                const uint32_t y = std::min(kHeight - 1, ty * kTargetTile + u(2));
                const uint32_t roll = u(100);
                const int op = roll < 5 ? 0 : roll < 8 ? 1 : roll < 13 ? 2 : roll < 25 ? 3 : 4;
                switch (op) {
                case 0: {  // a clear, half of them of whole tiles
                    uint32_t x0 = u(kWidth), y0 = u(kHeight);
                    uint32_t x1 = std::min(kWidth, x0 + 1 + u(kWidth)), y1 = std::min(kHeight, y0 + 1 + u(kHeight));
                    if (u(2) == 0) {
                        x0 = tx * kTargetTile, y0 = ty * kTargetTile;
                        x1 = std::min(kWidth, x0 + kTargetTile), y1 = std::min(kHeight, y0 + kTargetTile);
                    }
                    const Colour c = colour();
                    target.Clear(x0, y0, x1, y1, ToD3DColor(c));
                    for (uint32_t py = y0; py < y1; ++py)
                        for (uint32_t px = x0; px < x1; ++px)
                            for (uint32_t s = 0; s < n; ++s) at(px, py, s) = c;
                    break;
                }
                case 1: target.MaterialiseTile(tx, ty); break;
                case 2:
                    if (target.Form(tx, ty) == TileForm::ByPixel) target.SplitPixel(x, y);
                    break;
                case 3: {  // every sample of the pixel takes one colour
                    if (target.Form(tx, ty) == TileForm::Uniform && !target.KeepTileByPixel(tx, ty))
                        target.MaterialiseTile(tx, ty);
                    const Colour c = colour();
                    if (target.Form(tx, ty) != TileForm::ByPixel || !target.SetOneColour(x, y, c))
                        for (uint32_t s = 0; s < n; ++s) target.Pixel(x, y)[s] = c;
                    for (uint32_t s = 0; s < n; ++s) at(x, y, s) = c;
                    break;
                }
                default: {  // a fragment merges into some samples, as a draw's tile does
                    if (target.Form(tx, ty) == TileForm::Uniform && !target.KeepTileByPixel(tx, ty))
                        target.MaterialiseTile(tx, ty);
                    const uint32_t mask = u(3) == 0 ? every : 1 + u(every);
                    const Colour c = colour();
                    // The darker of each channel, so that merges may make two colours one.
                    auto merge = [&](Colour d) {
                        return Colour{std::min(d.r, c.r), std::min(d.g, c.g), std::min(d.b, c.b), 255};
                    };
                    if (target.Form(tx, ty) != TileForm::ByPixel || !target.MergeByColour(x, y, mask, every, merge))
                        for (uint32_t s = 0; s < n; ++s)
                            if ((mask >> s) & 1) target.Pixel(x, y)[s] = merge(target.Pixel(x, y)[s]);
                    for (uint32_t s = 0; s < n; ++s)
                        if ((mask >> s) & 1) at(x, y, s) = merge(at(x, y, s));
                    break;
                }
                }
                if (step % 100 != 99) continue;
                platform::display::Image picture;
                ResolveTarget(target, &picture);
                for (uint32_t py = 0; py < kHeight; ++py) {
                    for (uint32_t px = 0; px < kWidth; ++px) {
                        const size_t p = size_t(py) * kWidth + px;
                        if (n > 1 && target.FormAt(px, py) == TileForm::ByPixel) {
                            // A mask of two colours leaves some samples to the first.
                            ASSERT_TRUE(target.OtherMask(p) == kSplitPixel || target.OtherMask(p) != every)
                                << where;
                        }
                        for (uint32_t s = 0; s < n; ++s)
                            ASSERT_EQ(SampleOf(target, px, py, s), at(px, py, s))
                                << where << ", pixel " << px << ", " << py << ", sample " << s;
                        const Colour resolved = ResolveSamples(&at(px, py, 0), n, format);
                        ASSERT_EQ(picture.pixels[p], ToD3DColor(resolved) & 0xffffffu)
                            << where << ", resolved pixel " << px << ", " << py;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace reftest
