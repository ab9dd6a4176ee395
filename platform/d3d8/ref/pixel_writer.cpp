#include "platform/d3d8/ref/pixel_writer.h"

namespace platform::d3d8::ref {
namespace {

struct RuntimeMerge {
    static constexpr bool kIgnoresTarget = false;
    static Colour Merge(const MergeState& state, Colour src, Colour dst, uint32_t x, uint32_t y) {
        return MergeSample(state, src, dst, x, y);
    }
};

template <D3DFORMAT Format, bool Blend, D3DBLEND Source, D3DBLEND Destination>
struct FixedMerge {
    static constexpr MergeState kState{Blend, Source, Destination, 1, 0xf, false, Format};
    // Without blending or dither, with every channel written, the result is the
    // source's alone.
    static constexpr bool kIgnoresTarget = !Blend;
    static Colour Merge(const MergeState&, Colour src, Colour dst, uint32_t x, uint32_t y) {
        return MergeSample(kState, src, dst, x, y);
    }
};

// Every call inside Put and PutRun is inlined, so that a fixed state reaches
// MergeSample's code.
template <class Merger>
struct Writer {
    [[gnu::flatten]] static void Put(const MergeState& m, const TileTarget& tile, Colour colour, int32_t x, int32_t y, uint32_t mask) {
        RenderTarget* target = tile.target;
        // A pixel kept by colour merges once per colour, unless the fragment needs
        // more colours than it has.
        if (tile.byPixel && target->MergeByColour(uint32_t(x), uint32_t(y), mask, tile.every, [&](Colour dst) {
                return Merger::Merge(m, colour, dst, uint32_t(x), uint32_t(y));
            }))
            return;
        Colour* samples = target->Pixel(uint32_t(x), uint32_t(y));
        for (; mask != 0; mask &= mask - 1) {
            Colour& sample = samples[__builtin_ctz(mask)];
            sample = Merger::Merge(m, colour, sample, uint32_t(x), uint32_t(y));
        }
    }

    // Pixels [x0, x1] of row y take the merged colour c, which does not depend on
    // the target.
    static void FillRun(const TileTarget& tile, int32_t x0, int32_t x1, int32_t y, uint32_t mask, Colour c) {
        RenderTarget* target = tile.target;
        if (!tile.byPixel && mask == tile.every) {
            // Every sample of every pixel of the run: one stretch of the samples.
            FillColours(target->Pixel(uint32_t(x0), uint32_t(y)), size_t(x1 - x0 + 1) * target->samples(), c);
            return;
        }
        for (int32_t x = x0; x <= x1; ++x) {
            // As MergeByColour with every sample (which a tile kept by pixel is
            // given here): both colours become c, so the pixel has one.
            if (tile.byPixel && target->SetOneColour(uint32_t(x), uint32_t(y), c)) continue;
            Colour* samples = target->Pixel(uint32_t(x), uint32_t(y));
            for (uint32_t k = mask; k != 0; k &= k - 1) samples[__builtin_ctz(k)] = c;
        }
    }

    [[gnu::flatten]] static void PutRun(const MergeState& m, const TileTarget& tile, Colour colour, int32_t x0, int32_t x1, int32_t y,
                       uint32_t mask) {
        // A merge that ignores the target gives every pixel one value.
        if (Merger::kIgnoresTarget && (!tile.byPixel || mask == tile.every)) {
            FillRun(tile, x0, x1, y, mask, Merger::Merge(m, colour, Colour{}, uint32_t(x0), uint32_t(y)));
            return;
        }
        PutEach(m, tile, colour, x0, x1, y, mask);
    }

    // PutRun a pixel at a time.
    static void PutEach(const MergeState& m, const TileTarget& tile, Colour colour, int32_t x0, int32_t x1, int32_t y,
                        uint32_t mask) {
        for (int32_t x = x0; x <= x1; ++x) Put(m, tile, colour, x, y, mask);
    }

    // With the filledRuns shortcut, and without.
    static constexpr PixelWriter kWriters[2] = {{&Put, &PutRun}, {&Put, &PutEach}};
};

template <bool Blend, D3DBLEND Source, D3DBLEND Destination>
const PixelWriter* ChooseFormat(D3DFORMAT format, bool dither) {
    switch (format) {
    case D3DFMT_X8R8G8B8: return Writer<FixedMerge<D3DFMT_X8R8G8B8, Blend, Source, Destination>>::kWriters;
    case D3DFMT_A8R8G8B8: return Writer<FixedMerge<D3DFMT_A8R8G8B8, Blend, Source, Destination>>::kWriters;
    case D3DFMT_R5G6B5:
        if (dither) return Writer<RuntimeMerge>::kWriters;
        return Writer<FixedMerge<D3DFMT_R5G6B5, Blend, Source, Destination>>::kWriters;
    case D3DFMT_X1R5G5B5:
        if (dither) return Writer<RuntimeMerge>::kWriters;
        return Writer<FixedMerge<D3DFMT_X1R5G5B5, Blend, Source, Destination>>::kWriters;
    default: return Writer<RuntimeMerge>::kWriters;
    }
}

// The writers of a merge state, with filled runs and without.
const PixelWriter* ChooseWriters(const MergeState& m) {
    if (m.writeMask != 0xf || (m.blend && m.operation != 1)) return Writer<RuntimeMerge>::kWriters;
    if (!m.blend) return ChooseFormat<false, D3DBLEND_ONE, D3DBLEND_ZERO>(m.format, m.dither);
    if (m.source == D3DBLEND_ONE && m.destination == D3DBLEND_ONE)
        return ChooseFormat<true, D3DBLEND_ONE, D3DBLEND_ONE>(m.format, m.dither);
    if (m.source == D3DBLEND_ZERO && m.destination == D3DBLEND_INVSRCCOLOR)
        return ChooseFormat<true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR>(m.format, m.dither);
    if (m.source == D3DBLEND_SRCALPHA && m.destination == D3DBLEND_INVSRCALPHA)
        return ChooseFormat<true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA>(m.format, m.dither);
    return Writer<RuntimeMerge>::kWriters;
}

}  // namespace

const PixelWriter& ChoosePixelWriter(const MergeState& m, const Shortcuts& shortcuts) {
    const PixelWriter* writers = shortcuts.fixedMerges ? ChooseWriters(m) : Writer<RuntimeMerge>::kWriters;
    return writers[shortcuts.filledRuns ? 0 : 1];
}

}  // namespace platform::d3d8::ref
