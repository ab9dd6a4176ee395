// The back buffer's storage: width x height pixels of `samples` samples each (one
// when the buffer is not multisampled). Every sample is kept as 8-bit channels
// already reduced to the target format's precision (formats without alpha keep 255),
// so blending reads exactly what the format holds.
//
// Samples of a pixel are stored in the order of the standard sample positions.
//
// The buffer is divided into tiles of kTargetTile x kTargetTile pixels, each kept
// in one of three forms:
//  - whole: every sample is in the samples (Pixel);
//  - uniform: all its samples hold one colour, kept once (TileColour), and its
//    stored samples are stale. Clearing whole tiles makes them uniform, so a clear
//    writes one value per tile;
//  - by pixel (multisampled targets only): each pixel is kept by colour, as one or
//    two colours, PixelColour for its samples outside OtherMask and OtherColour
//    for those in it (a mask of 0: one colour for all), its stored samples stale;
//    or it is split (kSplitPixel), its samples current in the samples. A pixel of
//    two colours never has every one of its samples in its mask, so no mask of two
//    colours is kSplitPixel (every sample of 16). A triangle that covers every
//    sample of a pixel, or just the samples of one of its colours, merges once per
//    colour; a pixel of one or two colours resolves without reading its samples.
//    So a frame of large triangles costs about what it costs without
//    multisampling, and a tiny one that covers one sample of a pixel costs one more
//    colour, not the pixel's samples.
// Those are the invariants of the class. A tile's form and a pixel's colours change
// only through its methods, which keep them; whatever reads or writes a tile's
// samples directly makes it whole first (MaterialiseTile), or splits the pixel.
//
// This file clears and keeps the forms; it does not draw, blend or resolve.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

constexpr uint32_t kTargetTile = 32;

enum class TileForm : uint8_t { Whole, Uniform, ByPixel };

// The OtherMask of a split pixel.
constexpr uint16_t kSplitPixel = 0xffff;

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

class RenderTarget {
public:
    // An empty target: no pixels.
    RenderTarget() = default;

    // Makes this a target of the given size and format; samples 0 means one sample.
    // Its contents start black (alpha 0 where the format has alpha), every tile
    // whole. Throws std::bad_alloc when the memory is not there.
    void Allocate(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t samples() const { return samples_; }
    D3DFORMAT format() const { return format_; }
    uint32_t tilesX() const { return tilesX_; }
    uint32_t tilesY() const { return tilesY_; }

    // ---- Reading the forms

    TileForm Form(uint32_t tx, uint32_t ty) const { return form_[size_t(ty) * tilesX_ + tx]; }
    // The form of the tile that holds pixel (x, y).
    TileForm FormAt(uint32_t x, uint32_t y) const { return Form(x / kTargetTile, y / kTargetTile); }
    // The colour of a uniform tile.
    Colour TileColour(uint32_t tx, uint32_t ty) const { return fill_[size_t(ty) * tilesX_ + tx]; }
    // Pixel (x, y)'s samples; its tile must be whole, or kept by pixel with the pixel
    // split. The samples of a row's pixels follow one another.
    Colour* Pixel(uint32_t x, uint32_t y) { return &data_[(size_t(y) * width_ + x) * samples_]; }
    const Colour* Pixel(uint32_t x, uint32_t y) const { return &data_[(size_t(y) * width_ + x) * samples_]; }
    // A pixel of a tile kept by pixel, by its index y * width + x: the samples of
    // its second colour (kSplitPixel when split), and its two colours. The masks and
    // first colours of a row's pixels follow one another.
    const uint16_t* OtherMasks(size_t p) const { return &otherMask_[p]; }
    uint32_t OtherMask(size_t p) const { return otherMask_[p]; }
    const Colour* PixelColours(size_t p) const { return &pixelColour_[p]; }
    Colour PixelColour(size_t p) const { return pixelColour_[p]; }
    Colour OtherColour(size_t p) const { return otherColour_[p]; }

    // ---- Changing the forms

    // Writes a tile's colours into its samples; the tile is then whole.
    // Different tiles may be made whole on different threads at once.
    void MaterialiseTile(uint32_t tx, uint32_t ty);
    // The same for every tile.
    void MaterialiseAll();
    // Makes a uniform tile of a multisampled target kept by pixel, each pixel holding
    // the tile's colour; any other tile is left as it is. Returns true when the tile
    // is then kept by pixel. Different tiles may be changed on different threads at
    // once.
    bool KeepTileByPixel(uint32_t tx, uint32_t ty);
    // Splits pixel (x, y) of a tile kept by pixel: writes its colours into its samples.
    void SplitPixel(uint32_t x, uint32_t y) {
        const size_t p = size_t(y) * width_ + x;
        const uint32_t mask = otherMask_[p];
        if (mask == kSplitPixel) return;
        otherMask_[p] = kSplitPixel;
        Colour* s = Pixel(x, y);
        for (uint32_t i = 0; i < samples_; ++i) s[i] = (mask >> i) & 1 ? otherColour_[p] : pixelColour_[p];
    }

    // Sets every sample of the pixels in [x0, x1) x [y0, y1) to `colour`, reduced to
    // the target's precision by rounding (clears do not dither). The rectangle must
    // lie inside. Tiles it covers whole become uniform.
    void Clear(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, D3DCOLOR colour);

    // ---- Merging into a pixel kept by colour (its tile kept by pixel)

    // Merges a fragment covering the samples `mask` (not 0; `every` is the mask of
    // all of them) into pixel (x, y) by its colours, each colour's new value being
    // merge(old value): when the fragment covers every sample, or the samples of one
    // colour, or some samples of a pixel of one colour. Otherwise, or when the pixel
    // is split, splits it and returns false: the caller merges into its samples.
    template <typename Merge>
    bool MergeByColour(uint32_t x, uint32_t y, uint32_t mask, uint32_t every, Merge merge) {
        const size_t p = size_t(y) * width_ + x;
        uint16_t& other = otherMask_[p];
        if (other == kSplitPixel) return false;
        Colour& a = pixelColour_[p];
        Colour& b = otherColour_[p];
        if (mask == every) {
            a = merge(a);
            if (other != 0) b = merge(b);
        } else if (other == 0) {
            b = merge(a);
            other = uint16_t(mask);
        } else if (mask == other) {
            b = merge(b);
        } else if (mask == (every & ~uint32_t(other))) {
            a = merge(a);
        } else {
            SplitPixel(x, y);
            return false;
        }
        if (other != 0 && a == b) other = 0;
        return true;
    }
    // Every sample of pixel (x, y) takes colour c, when the pixel is kept by colour;
    // false (and nothing changed) when it is split.
    bool SetOneColour(uint32_t x, uint32_t y, Colour c) {
        const size_t p = size_t(y) * width_ + x;
        if (otherMask_[p] == kSplitPixel) return false;
        pixelColour_[p] = c;
        otherMask_[p] = 0;
        return true;
    }

private:
    // Writes `value` into every sample of [x0, x1) x [y0, y1).
    void Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Colour value);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t samples_ = 1;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    std::vector<Colour> data_;  // (y * width + x) * samples + sample

    uint32_t tilesX_ = 0, tilesY_ = 0;
    std::vector<TileForm> form_;  // per tile, row by row
    std::vector<Colour> fill_;    // per tile: the colour of a uniform tile
    // Per pixel (y * width + x), for tiles kept by pixel; empty with one sample.
    std::vector<Colour> pixelColour_;  // the colour of the samples outside otherMask_
    std::vector<Colour> otherColour_;  // the colour of the samples in otherMask_
    std::vector<uint16_t> otherMask_;  // kSplitPixel when the pixel's samples are current
};

}  // namespace platform::d3d8::ref
