// The back buffer's storage: width x height pixels of `samples` samples each (one
// when the buffer is not multisampled). Every sample is kept as 8-bit channels
// already reduced to the target format's precision (formats without alpha keep 255),
// so blending reads exactly what the format holds.
//
// Samples of a pixel are stored in the order of the standard sample positions.
//
// The buffer is divided into tiles of kTargetTile x kTargetTile pixels. A tile can
// be uniform: all its samples hold one colour, kept once, and its stored samples
// are stale. Clearing whole tiles makes them uniform, so a clear writes one value
// per tile; whatever reads or writes a tile's samples makes it whole first
// (MaterialiseTile). Uniform tiles resolve with one value (resolve.h).
//
// This file clears; it does not draw, blend or resolve.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

constexpr uint32_t kTargetTile = 32;

struct RenderTarget {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<Colour> data;  // (y * width + x) * samples + sample

    uint32_t tilesX = 0, tilesY = 0;
    std::vector<uint8_t> uniform;  // per tile, row by row: 1 when the tile is uniform
    std::vector<Colour> fill;      // per tile: the colour of a uniform tile

    // A pixel's samples; its tile must not be uniform.
    Colour* Pixel(uint32_t x, uint32_t y) { return &data[(size_t(y) * width + x) * samples]; }
    const Colour* Pixel(uint32_t x, uint32_t y) const { return &data[(size_t(y) * width + x) * samples]; }

    size_t TileIndex(uint32_t x, uint32_t y) const { return size_t(y / kTargetTile) * tilesX + x / kTargetTile; }
};

// Allocates a target of the given size and format; samples 0 means one sample.
// Its contents start black (alpha 0 where the format has alpha).
void AllocateTarget(RenderTarget* target, uint32_t width, uint32_t height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample);

// Writes a uniform tile's colour into its samples; the tile is then not uniform.
// Different tiles may be made whole on different threads at once.
void MaterialiseTile(RenderTarget* target, uint32_t tx, uint32_t ty);
// The same for every tile.
void MaterialiseAll(RenderTarget* target);

// Sets every sample of the pixels in [x0, x1) x [y0, y1) to `colour`, reduced to the
// target's precision by rounding (clears do not dither). The rectangle must lie
// inside. Tiles it covers whole become uniform.
void ClearRect(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour);

}  // namespace platform::d3d8::ref
