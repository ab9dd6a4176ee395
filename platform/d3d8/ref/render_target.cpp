/*
 * Allocates the back buffer and moves its tiles between their three forms. A clear makes fully
 * covered tiles uniform without touching their samples; such a tile is later spread to one colour
 * per pixel, or written out to its samples when something needs them. The form entry says which
 * storage is current, so whatever changes it must also bring the matching storage up to date.
 */
#include "platform/d3d8/ref/render_target.h"

#include <algorithm>

namespace platform::d3d8::ref {
namespace {

// Writes `value` into every sample of [x0, x1) x [y0, y1).
void Fill(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Colour value) {
    for (uint32_t y = y0; y < y1; ++y) {
        Colour* row = target->Pixel(x0, y);
        FillColours(row, size_t(x1 - x0) * target->samples, value);
    }
}

}  // namespace

void AllocateTarget(RenderTarget* target, uint32_t width, uint32_t height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample) {
    target->width = width;
    target->height = height;
    // The other enum values equal their sample counts: D3DMULTISAMPLE_4_SAMPLES is 4.
    target->samples = multiSample == D3DMULTISAMPLE_NONE ? 1 : uint32_t(multiSample);
    target->format = format;
    // Black goes through the same reduction as drawn colours, so a format without alpha starts
    // with the 255 that blending expects to read.
    const Colour black = QuantiseForTarget(format, Colour{0, 0, 0, 0}, false, 0, 0);
    target->data.assign(size_t(width) * height * target->samples, black);
    // Rounds up so that a partial tile at the edge counts: a width of 100 gives 131 / 32 = 4
    // columns, the last only 4 pixels wide.
    target->tilesX = (width + kTargetTile - 1) / kTargetTile;
    target->tilesY = (height + kTargetTile - 1) / kTargetTile;
    target->form.assign(size_t(target->tilesX) * target->tilesY, TileForm::Whole);
    target->fill.assign(target->form.size(), black);
    const size_t pixels = target->samples > 1 ? size_t(width) * height : 0;
    target->pixelColour.assign(pixels, black);
    target->otherColour.assign(pixels, black);
    target->otherMask.assign(pixels, 0);
}

void MaterialiseTile(RenderTarget* target, uint32_t tx, uint32_t ty) {
    const size_t tile = size_t(ty) * target->tilesX + tx;
    const TileForm form = target->form[tile];
    if (form == TileForm::Whole) return;
    target->form[tile] = TileForm::Whole;
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, target->width), y1 = std::min(y0 + kTargetTile, target->height);
    if (form == TileForm::Uniform) {
        Fill(target, x0, y0, x1, y1, target->fill[tile]);
        return;
    }
    // SplitPixel leaves pixels that are already split alone; their samples in data are current,
    // and their per-pixel colours are not.
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) SplitPixel(target, x, y);
}

bool KeepTileByPixel(RenderTarget* target, uint32_t tx, uint32_t ty) {
    const size_t tile = size_t(ty) * target->tilesX + tx;
    if (target->form[tile] == TileForm::ByPixel) return true;
    // A whole tile is refused because its pixels may hold more than two colours, and with one
    // sample the per-pixel arrays are empty.
    if (target->form[tile] != TileForm::Uniform || target->samples == 1) return false;
    target->form[tile] = TileForm::ByPixel;
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, target->width), y1 = std::min(y0 + kTargetTile, target->height);
    for (uint32_t y = y0; y < y1; ++y) {
        const size_t row = size_t(y) * target->width;
        FillColours(&target->pixelColour[row + x0], x1 - x0, target->fill[tile]);
        // A mask of 0 puts every sample under pixelColour, so otherColour can keep its old value
        // unread.
        std::fill(target->otherMask.begin() + row + x0, target->otherMask.begin() + row + x1, uint16_t(0));
    }
    return true;
}

void MaterialiseAll(RenderTarget* target) {
    for (uint32_t ty = 0; ty < target->tilesY; ++ty)
        for (uint32_t tx = 0; tx < target->tilesX; ++tx) MaterialiseTile(target, tx, ty);
}

void ClearRect(RenderTarget* target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour) {
    const Colour value = QuantiseForTarget(target->format, FromD3DColor(colour), false, 0, 0);
    // The bounds are exclusive, so the last tile comes from y1 - 1: y1 = 64 ends in tile row 1,
    // not 2.
    for (uint32_t ty = y0 / kTargetTile; ty <= (y1 - 1) / kTargetTile; ++ty) {
        for (uint32_t tx = x0 / kTargetTile; tx <= (x1 - 1) / kTargetTile; ++tx) {
            const uint32_t left = tx * kTargetTile, top = ty * kTargetTile;
            const uint32_t right = std::min(left + kTargetTile, target->width);
            const uint32_t bottom = std::min(top + kTargetTile, target->height);
            const size_t tile = size_t(ty) * target->tilesX + tx;
            // Comparing with the edges cut to the target lets narrow edge tiles count as covered:
            // at width 100 the last tile spans 96 to 100, and x1 = 100 is enough.
            if (x0 <= left && y0 <= top && x1 >= right && y1 >= bottom) {
                // The tile's earlier form does not matter, since every pixel in it is replaced;
                // its samples and per-pixel colours simply become stale.
                target->form[tile] = TileForm::Uniform;
                target->fill[tile] = value;
                continue;
            }
            // The pixels outside the rectangle must keep their colours, which may so far exist
            // only in fill or the per-pixel arrays, so they are written to the samples before part
            // of the tile is overwritten.
            MaterialiseTile(target, tx, ty);
            Fill(target, std::max(x0, left), std::max(y0, top), std::min(x1, right), std::min(y1, bottom), value);
        }
    }
}

}  // namespace platform::d3d8::ref
