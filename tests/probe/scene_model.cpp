// The probe's scene modelled per sample: tile corners, probe squares snapped to the
// device's 1/256 pixel grid and the top-left fill rule, the texture's white square
// under point sampling with wrapping, the highlight ring, and additive or
// subtractive colours resolved by averaging the samples.
#include "scene_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe_test {

// The list is never empty: 0, 1 and any other unlisted count give the one centre sample, so the
// resolve step can divide by its size.
std::vector<std::pair<int, int>> StandardSamples(int samples) {
    switch (samples) {
        case 2: return {{4, 4}, {-4, -4}};
        case 4: return {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
        case 8: return {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};
        case 16:
            return {{1, 1},   {-1, -3}, {-3, 2},  {4, -1}, {-5, -2}, {2, 5},   {5, 3},   {3, -5},
                    {-2, 6},  {0, -7},  {-4, -6}, {-6, 4}, {-8, 0},  {7, -4},  {6, 7},   {-7, -8}};
        default: return {{0, 0}};
    }
}

// Copies the program's current view settings. The viewport is not taken from the program and stays
// 512 x 384 unless the caller changes it.
SceneSettings SceneSettings::Of(const ProbeApp& app, int samples) {
    SceneSettings s;
    s.gridSize = app.gridSize;
    s.pointSize = app.pointSize;
    s.geoOffsetX = app.geoOffsetX;
    s.geoOffsetY = app.geoOffsetY;
    s.texOffsetX = app.texOffsetX;
    s.texOffsetY = app.texOffsetY;
    s.mode = app.mode;
    s.highlight = app.showHighlight != 0;
    s.invert = app.invertColours != 0;
    s.samples = samples;
    return s;
}

namespace {

struct Tile {
    int x, y;  // viewport pixel of the tile's corner (0, 0)
    bool geometry, texture, highlight;
};

// Device positions are snapped to 1/256 pixel.
int64_t Snap(double v) { return static_cast<int64_t>(std::floor(v * 256.0 + 0.5)); }

struct Rgb {
    int r, g, b;
};

}  // namespace

// Works in three steps: list the tiles, flag for each sample which layers reach it, then colour
// and average the samples. Flags instead of direct blending make the result independent of the
// order of the tiles.
SceneModel::SceneModel(const SceneSettings& s) : settings_(s) {
    const int W = static_cast<int>(s.width), H = static_cast<int>(s.height);
    const int N = s.gridSize, n = N / 2, p = N + 1;
    const int hw = W / 2, hh = H / 2;

    // Where the tiles lie: corners at hw + n - m·p (likewise vertically) for the
    // tiled modes, the highlight frame alone at (hw - n, hh - n); three abutting
    // squares around that frame in ThreeSquare mode.
    std::vector<Tile> tiles;
    // With the default settings hw = 256, n = 32 and p = 65, which puts the tiles at x = 159, 224
    // and 289, all at y = 160.
    if (s.mode == ThreeSquare) {
        tiles.push_back({hw - n - p, hh - n, true, false, s.highlight});
        tiles.push_back({hw - n, hh - n, true, true, s.highlight});
        tiles.push_back({hw - n + p, hh - n, false, true, s.highlight});
    } else {
        const bool geometry = s.mode != TextureOnly, texture = s.mode != GeometryOnly;
        // The start is far enough out that partly visible tiles at the left and top edges are
        // included: 192 + 32 = 224 gives 224 - 65 * 5 = -101, then -36, whose tile reaches into
        // the viewport.
        for (int y = hh + n - p * ((hh + n) / p + 2); y < H + p; y += p) {
            for (int x = hw + n - p * ((hw + n) / p + 2); x < W + p; x += p) {
                tiles.push_back({x, y, geometry, texture, false});
            }
        }
        // The frame needs its own entry because it sits on no tile corner: with the default sizes
        // it starts at x = 224, the nearest tile at 223.
        if (s.highlight) tiles.push_back({hw - n, hh - n, false, false, true});
    }

    const auto samples = StandardSamples(s.samples);
    const size_t count = static_cast<size_t>(W) * H;
    // One flag per sample, at pixel * sample count + k. Squares that overlap set the same flag, so
    // a sample is never counted twice.
    std::vector<uint8_t> covered(count * samples.size(), 0);
    std::vector<uint8_t> textured(count * samples.size(), 0), ringed(count * samples.size(), 0);

    const double h = s.pointSize / 2.0;
    const double biasX = static_cast<float>(s.geoOffsetX + 0.53125f);
    const double biasY = static_cast<float>(s.geoOffsetY + 0.53125f);
    const int edge = static_cast<int>(s.pointSize * 256.0f + 0.5f);
    const int first = 128 - edge / 2;
    // Subtracting the floor wraps negative coordinates too: -0.5 becomes 0.5, texel 128. For point
    // size 1/8, edge is 32 and first 112, so texels 112 to 143 are white.
    auto white = [&](double t) {
        const double wrapped = t - std::floor(t);
        const int texel = static_cast<int>(std::floor(wrapped * 256.0));
        return texel >= first && texel < first + edge;
    };

    for (const Tile& tile : tiles) {
        if (tile.geometry) {
            for (int j = 0; j < N; ++j) {
                const double cy = j + static_cast<double>(j) / N + biasY;
                const int64_t top = Snap(tile.y + static_cast<float>(cy - h));
                const int64_t bottom = Snap(tile.y + static_cast<float>(cy + h));
                for (int i = 0; i < N; ++i) {
                    const double cx = i + static_cast<double>(i) / N + biasX;
                    const int64_t left = Snap(tile.x + static_cast<float>(cx - h));
                    const int64_t right = Snap(tile.x + static_cast<float>(cx + h));
                    // Pixels whose samples can lie in the square; samples reach 1/2 pixel.
                    for (int64_t py = (top >> 8) - 1; py <= (bottom >> 8) + 1; ++py) {
                        if (py < 0 || py >= H) continue;
                        for (int64_t px = (left >> 8) - 1; px <= (right >> 8) + 1; ++px) {
                            if (px < 0 || px >= W) continue;
                            for (size_t k = 0; k < samples.size(); ++k) {
                                // Pixel centres lie on whole coordinates, and a sample step of
                                // 1/16 pixel is 16 units of 1/256. With one sample, grid 64, point
                                // size 1/8 and no offset, cells 27 to 34 along each axis hold a
                                // centre: cell 34 begins exactly at 35 and counts, cell 26 ends
                                // exactly at 27 and does not.
                                const int64_t sx = px * 256 + samples[k].first * 16;
                                const int64_t sy = py * 256 + samples[k].second * 16;
                                // Top-left rule: left and top edges in, right and bottom out.
                                if (sx >= left && sx < right && sy >= top && sy < bottom) {
                                    covered[static_cast<size_t>(py * W + px) * samples.size() + k] = 1;
                                }
                            }
                        }
                    }
                }
            }
        }
        // The quad and the frame are geometry too: their edges are sampled like the
        // probe squares'. The quad's colour is shaded once per pixel at its centre,
        // also where the centre lies outside the quad, and written to the covered samples.
        for (int Y = -1; Y <= N + 1; ++Y) {
            const int py = tile.y + Y;
            if (py < 0 || py >= H) continue;
            // The range goes past the quad because samples do: for N = 64, pixel 65 with a sample
            // offset of -8 lies at 1032, still below 65 * 16 = 1040.
            for (int X = -1; X <= N + 1; ++X) {
                const int px = tile.x + X;
                if (px < 0 || px >= W) continue;
                const size_t at = static_cast<size_t>(py) * W + px;
                bool whiteTexel = false;
                if (tile.texture) {
                    // For N = 64 each pixel advances 64/65 of a texture, so the wrapped coordinate
                    // falls by 1/65: with point size 1/8 and no offset, X = 29 to 36 hit white.
                    const double u = X * static_cast<double>(N) / (N + 1) + s.texOffsetX;
                    const double v = Y * static_cast<double>(N) / (N + 1) + s.texOffsetY;
                    whiteTexel = white(u) && white(v);
                }
                for (size_t k = 0; k < samples.size(); ++k) {
                    // Sample position in 1/16 tile pixel.
                    const int sx = X * 16 + samples[k].first, sy = Y * 16 + samples[k].second;
                    auto inside = [&](int low, int high) {
                        return sx >= low * 16 && sx < high * 16 && sy >= low * 16 && sy < high * 16;
                    };
                    if (!inside(0, N + 1)) continue;
                    if (whiteTexel) textured[at * samples.size() + k] = 1;
                    if (tile.highlight && !inside(2, N - 1)) ringed[at * samples.size() + k] = 1;
                }
            }
        }
    }

    hits_.assign(count, 0);
    pixels_.assign(count, 0);
    for (size_t at = 0; at < count; ++at) {
        Rgb sum{0, 0, 0};
        for (size_t k = 0; k < samples.size(); ++k) {
            const size_t sample = at * samples.size() + k;
            // The ring is the base; texture then keeps only the green, geometry only the red of
            // what is below. A sample hit by both turns white, or black when inverted.
            Rgb c = s.invert ? (ringed[sample] ? Rgb{255, 255, 0} : Rgb{255, 255, 255})
                             : (ringed[sample] ? Rgb{0, 0, 255} : Rgb{0, 0, 0});
            if (textured[sample]) {
                if (s.invert) {
                    c = {0, c.g, 0};
                } else {
                    c = {255, c.g, 255};
                }
            }
            if (covered[sample]) {
                ++hits_[at];
                if (s.invert) {
                    c = {c.r, 0, 0};
                } else {
                    c = {c.r, 255, 255};
                }
            }
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
        }
        const int m = static_cast<int>(samples.size());
        // Half the divisor is added to round to nearest: one lit sample of four gives (255 + 2) /
        // 4 = 64.
        auto average = [m](int total) { return static_cast<uint32_t>((total + m / 2) / m); };
        pixels_[at] = (average(sum.r) << 16) | (average(sum.g) << 8) | average(sum.b);
    }
}

std::vector<std::string> CompareWithModel(const platform::display::Image& image, const SceneModel& model, int x0,
                                          int y0, int x1, int y1, size_t limit) {
    std::vector<std::string> differences;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The rectangle must lie inside both the image and the model, as neither lookup checks
            // its range. The top byte is dropped because the model has no alpha.
            const uint32_t got = image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
            const uint32_t want = model.Pixel(x, y);
            bool close = true;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
                if (std::abs(a - b) > 1) close = false;
            }
            if (close) continue;
            // Past the limit the differences are dropped uncounted, so a full list means at least
            // that many.
            if (differences.size() < limit) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): 0x%06x, expected 0x%06x (%d samples hit)", x, y, got,
                              want, model.GeometrySamples(x, y));
                differences.push_back(text);
            }
        }
    }
    return differences;
}

}  // namespace probe_test
