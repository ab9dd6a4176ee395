// The back buffer's storage: width x height pixels of `samples` samples each (one
// when the buffer is not multisampled). Every sample is kept as 8-bit channels
// already reduced to the target format's precision (formats without alpha keep 255),
// so blending reads exactly what the format holds.
//
// Samples of a pixel are stored in the order of the standard sample positions.
//
// The buffer is divided into tiles of kTargetTile x kTargetTile pixels, each kept
// in one of three forms:
//  - whole: every sample is in `data`;
//  - uniform: all its samples hold one colour, kept once in `fill`, and its stored
//    samples are stale. Clearing whole tiles makes them uniform, so a clear writes
//    one value per tile;
//  - by pixel (multisampled targets only): each pixel holds at most two colours,
//    `pixelColour` for its samples outside `otherMask` and `otherColour` for those
//    in it (a mask of 0: one colour for all), or is split (kSplitPixel), its
//    samples in `data`. A triangle that covers every sample of a pixel, or just the
//    samples of one of its colours, merges once per colour; a pixel of one or two
//    colours resolves without reading its samples. So a frame of large triangles
//    costs about what it costs without multisampling, and a tiny one that covers
//    one sample of a pixel costs one more colour, not the pixel's samples.
// Whatever reads or writes a tile's samples directly makes it whole first
// (MaterialiseTile); the fast path's pixel code and the resolve know the other forms.
//
// This file clears; it does not draw, blend or resolve.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

constexpr uint32_t kTargetTile = 32;

enum class TileForm : uint8_t { Whole, Uniform, ByPixel };

// The otherMask of a split pixel. A pixel of two colours never has every one of its
// samples in its mask, so no mask of two colours is this one.
constexpr uint16_t kSplitPixel = 0xffff;

struct RenderTarget {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<Colour> data;  // (y * width + x) * samples + sample

    uint32_t tilesX = 0, tilesY = 0;
    std::vector<TileForm> form;  // per tile, row by row
    std::vector<Colour> fill;    // per tile: the colour of a uniform tile
    // Per pixel (y * width + x), for tiles kept by pixel; empty with one sample.
    std::vector<Colour> pixelColour;  // the colour of the samples outside otherMask
    std::vector<Colour> otherColour;  // the colour of the samples in otherMask
    std::vector<uint16_t> otherMask;  // kSplitPixel when the pixel's samples are in `data`

    // A pixel's samples; its tile must be whole, or kept by pixel with the pixel split.
    Colour* Pixel(uint32_t x, uint32_t y) { return &data[(size_t(y) * width + x) * samples]; }
    const Colour* Pixel(uint32_t x, uint32_t y) const { return &data[(size_t(y) * width + x) * samples]; }

    size_t TileIndex(uint32_t x, uint32_t y) const { return size_t(y / kTargetTile) * tilesX + x / kTargetTile; }
};

// Writes c into n colours from `at`. (Written as whole 32-bit values, which the
// compiler turns into wide stores; a fill of the four-byte struct is stored a
// channel at a time.)
inline void FillColours(Colour* at, size_t n, Colour c) {
    static_assert(sizeof(Colour) == 4);
    uint32_t value;
    std::memcpy(&value, &c, sizeof value);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(at);
    for (size_t k = 0; k < n; ++k) std::memcpy(bytes + 4 * k, &value, sizeof value);
}

// Allocates a target of the given size and format; samples 0 means one sample.
// Its contents start black (alpha 0 where the format has alpha).
void AllocateTarget(RenderTarget* target, uint32_t width, uint32_t height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample);

// Writes a tile's colours into its samples; the tile is then whole.
// Different tiles may be made whole on different threads at once.
void MaterialiseTile(RenderTarget* target, uint32_t tx, uint32_t ty);
// Makes a uniform tile of a multisampled target kept by pixel, each pixel holding the
// tile's colour; any other tile is left as it is. Returns true when the tile is then
// kept by pixel. Different tiles may be changed on different threads at once.
bool KeepTileByPixel(RenderTarget* target, uint32_t tx, uint32_t ty);
// Splits pixel (x, y) of a tile kept by pixel: writes its colours into its samples.
inline void SplitPixel(RenderTarget* target, uint32_t x, uint32_t y) {
    const size_t p = size_t(y) * target->width + x;
    const uint32_t mask = target->otherMask[p];
    if (mask == kSplitPixel) return;
    target->otherMask[p] = kSplitPixel;
    Colour* samples = target->Pixel(x, y);
    for (uint32_t s = 0; s < target->samples; ++s)
        samples[s] = (mask >> s) & 1 ? target->otherColour[p] : target->pixelColour[p];
}
// The same for every tile.
void MaterialiseAll(RenderTarget* target);

// Sets every sample of the pixels in [x0, x1) x [y0, y1) to `colour`, reduced to the
// target's precision by rounding (clears do not dither). The rectangle must lie
// inside. Tiles it covers whole become uniform.
void ClearRect(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour);

}  // namespace platform::d3d8::ref
