/*
 * Keeps each tile's form and its stored colours in step. Allocate starts every tile whole, Clear
 * turns fully covered tiles uniform, and KeepTileByPixel moves a uniform tile on to per-pixel
 * colours. MaterialiseTile leads back from either compact form to plain samples, and must run
 * before samples are written directly.
 */
#include "platform/d3d8/ref/render_target.h"

#include <algorithm>

namespace platform::d3d8::ref {

// Fills a row in one go, as the samples of neighbouring pixels are adjacent. It leaves form_
// alone, so the tile must already be whole or be marked so by the caller.
void RenderTarget::Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Colour value) {
    for (uint32_t y = y0; y < y1; ++y) FillColours(Pixel(x0, y), size_t(x1 - x0) * samples_, value);
}

void RenderTarget::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample) {
    width_ = width;
    height_ = height;
    // The multisample constants equal their sample counts, so the cast is enough; only NONE, which
    // is 0, needs mapping to 1.
    samples_ = multiSample == D3DMULTISAMPLE_NONE ? 1 : uint32_t(multiSample);
    format_ = format;
    const Colour black = QuantiseForTarget(format, Colour{0, 0, 0, 0}, false, 0, 0);
    data_.assign(size_t(width) * height * samples_, black);
    // Rounds up so that a partial tile at the edge counts: a width of 100 gives 131 / 32 = 4
    // tiles, the last 4 pixels wide.
    tilesX_ = (width + kTargetTile - 1) / kTargetTile;
    tilesY_ = (height + kTargetTile - 1) / kTargetTile;
    form_.assign(size_t(tilesX_) * tilesY_, TileForm::Whole);
    fill_.assign(form_.size(), black);
    const size_t pixels = samples_ > 1 ? size_t(width) * height : 0;
    pixelColour_.assign(pixels, black);
    otherColour_.assign(pixels, black);
    otherMask_.assign(pixels, 0);
}

void RenderTarget::MaterialiseTile(uint32_t tx, uint32_t ty) {
    const size_t tile = size_t(ty) * tilesX_ + tx;
    const TileForm form = form_[tile];
    if (form == TileForm::Whole) return;
    form_[tile] = TileForm::Whole;
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, width_), y1 = std::min(y0 + kTargetTile, height_);
    if (form == TileForm::Uniform) {
        Fill(x0, y0, x1, y1, fill_[tile]);
        return;
    }
    // Pixels already split return at once from SplitPixel, which keeps their current samples.
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) SplitPixel(x, y);
}

bool RenderTarget::KeepTileByPixel(uint32_t tx, uint32_t ty) {
    const size_t tile = size_t(ty) * tilesX_ + tx;
    if (form_[tile] == TileForm::ByPixel) return true;
    // A whole tile is refused because its samples may differ within a pixel, and with one sample
    // the per-pixel arrays are empty.
    if (form_[tile] != TileForm::Uniform || samples_ == 1) return false;
    form_[tile] = TileForm::ByPixel;
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, width_), y1 = std::min(y0 + kTargetTile, height_);
    for (uint32_t y = y0; y < y1; ++y) {
        const size_t row = size_t(y) * width_;
        FillColours(&pixelColour_[row + x0], x1 - x0, fill_[tile]);
        // With a mask of 0 the second colour is not read, so otherColour_ can keep old values.
        std::fill(otherMask_.begin() + row + x0, otherMask_.begin() + row + x1, uint16_t(0));
    }
    return true;
}

void RenderTarget::MaterialiseAll() {
    for (uint32_t ty = 0; ty < tilesY_; ++ty)
        for (uint32_t tx = 0; tx < tilesX_; ++tx) MaterialiseTile(tx, ty);
}

void RenderTarget::Clear(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour) {
    const Colour value = QuantiseForTarget(format_, FromD3DColor(colour), false, 0, 0);
    // The rectangle must not be empty: x1 and y1 are exclusive, and subtracting 1 finds the last
    // tile touched. An x1 of 64 ends at tile 1, not 2.
    for (uint32_t ty = y0 / kTargetTile; ty <= (y1 - 1) / kTargetTile; ++ty) {
        for (uint32_t tx = x0 / kTargetTile; tx <= (x1 - 1) / kTargetTile; ++tx) {
            const uint32_t left = tx * kTargetTile, top = ty * kTargetTile;
            const uint32_t right = std::min(left + kTargetTile, width_);
            const uint32_t bottom = std::min(top + kTargetTile, height_);
            const size_t tile = size_t(ty) * tilesX_ + tx;
            // right and bottom are clipped to the target, so a clear reaching its edge also covers
            // the partial tiles there.
            if (x0 <= left && y0 <= top && x1 >= right && y1 >= bottom) {
                form_[tile] = TileForm::Uniform;
                fill_[tile] = value;
                continue;
            }
            // Pixels of this tile outside the rectangle must keep their colours, so these are
            // written into the samples before part of them is overwritten.
            MaterialiseTile(tx, ty);
            Fill(std::max(x0, left), std::max(y0, top), std::min(x1, right), std::min(y1, bottom), value);
        }
    }
}

}  // namespace platform::d3d8::ref
