#include "platform/d3d8/ref/resolve.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3d8::ref {

namespace {

// The sums of each channel of n colours. With SSE2 (every x86-64 processor) four
// colours are added at once in 16-bit lanes, which hold up to 257 samples' worth.
void SumChannels(const Colour* s, uint32_t n, uint32_t sums[4]) {
    uint32_t i = 0;
    sums[0] = sums[1] = sums[2] = sums[3] = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i zero = _mm_setzero_si128();
        __m128i acc = zero;  // r g b a r g b a, of even and odd colours
        for (; i + 4 <= n; i += 4) {
            __m128i v;
            std::memcpy(&v, s + i, sizeof v);
            acc = _mm_add_epi16(acc, _mm_unpacklo_epi8(v, zero));
            acc = _mm_add_epi16(acc, _mm_unpackhi_epi8(v, zero));
        }
        acc = _mm_add_epi16(acc, _mm_srli_si128(acc, 8));
        uint16_t lanes[8];
        std::memcpy(lanes, &acc, sizeof lanes);
        for (int c = 0; c < 4; ++c) sums[c] = lanes[c];
    }
#endif
    for (; i < n; ++i) {
        sums[0] += s[i].r;
        sums[1] += s[i].g;
        sums[2] += s[i].b;
        sums[3] += s[i].a;
    }
}

// The resolved colour of n samples whose channels add up to `sum`.
Colour ResolveSums(const uint32_t sum[4], uint32_t n, D3DFORMAT format) {
    // Rounded to nearest, halves up; a shift when n is a power of two.
    const uint32_t half = n / 2;
    uint8_t average[4];
    if ((n & (n - 1)) == 0) {
        const uint32_t shift = uint32_t(__builtin_ctz(n));
        for (int c = 0; c < 4; ++c) average[c] = uint8_t((sum[c] + half) >> shift);
    } else {
        for (int c = 0; c < 4; ++c) average[c] = uint8_t((sum[c] + half) / n);
    }
    // The resolved buffer has the target's format too; without dither the position
    // does not matter.
    return QuantiseForTarget(format, Colour{average[0], average[1], average[2], average[3]}, false, 0, 0);
}

}  // namespace

Colour ResolveSamples(const Colour* s, uint32_t n, D3DFORMAT format) {
    if (n == 1) return s[0];
    uint32_t sum[4];
    SumChannels(s, n, sum);
    return ResolveSums(sum, n, format);
}

Colour ResolveOneColour(Colour c, uint32_t n, D3DFORMAT format) {
    // The average of n equal values is the value: (n c + n / 2) / n = c.
    return n == 1 ? c : QuantiseForTarget(format, c, false, 0, 0);
}

Colour ResolvePixel(const RenderTarget& target, uint32_t x, uint32_t y) {
    return ResolveSamples(target.Pixel(x, y), target.samples(), target.format());
}

namespace {

// The colour bits of the picture: the resolved colour without alpha.
uint32_t PictureBits(Colour c) { return ToD3DColor(c) & 0x00ffffffu; }

// PictureBits of four colours at once.
void PictureBits4(const Colour* in, uint32_t* out) {
#if defined(__SSE2__)
    // Bytes r g b a of each colour to the bits 0x00RRGGBB.
    __m128i v;
    std::memcpy(&v, in, sizeof v);
    const __m128i low = _mm_set1_epi32(0xff), middle = _mm_set1_epi32(0xff00);
    const __m128i bits = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16), _mm_and_si128(v, middle)),
                                      _mm_and_si128(_mm_srli_epi32(v, 16), low));
    std::memcpy(out, &bits, sizeof bits);
#else
    for (int i = 0; i < 4; ++i) out[i] = PictureBits(in[i]);
#endif
}

// The number of bits set in a pixel's mask of samples. (The built-in count is a
// call into the compiler's library on processors the binary cannot assume have a
// counting instruction; two-colour pixels count theirs in every resolve.)
uint32_t SamplesInMask(uint32_t mask) {
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0f0fu;
    return (mask + (mask >> 8)) & 0x1fu;
}

// Pixels [x0, x1) x [y0, y1) of a tile kept by pixel. With 8 bits a channel
// (`EightBit`) the target's quantisation keeps every colour channel, so a pixel of
// one colour resolves to it, and runs of four such pixels are converted at once.
template <bool EightBit>
void ResolveByPixel(const RenderTarget& target, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                    display::Image* image) {
    const uint32_t n = target.samples();
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1;) {
            const size_t p = size_t(y) * target.width() + x;
            if (EightBit && x + 4 <= x1) {
                uint64_t masks;
                std::memcpy(&masks, target.OtherMasks(p), sizeof masks);
                if (masks == 0) {
                    PictureBits4(target.PixelColours(p), &image->pixels[p]);
                    x += 4;
                    continue;
                }
            }
            const uint32_t mask = target.OtherMask(p);
            Colour c;
            if (mask == kSplitPixel) {
                c = ResolvePixel(target, x, y);
            } else if (mask == 0) {
                c = EightBit ? target.PixelColour(p) : ResolveOneColour(target.PixelColour(p), n, target.format());
            } else {
                // Two colours: each counted as often as samples hold it.
                const Colour a = target.PixelColour(p), b = target.OtherColour(p);
                const uint32_t nb = SamplesInMask(mask), na = n - nb;
                const uint32_t sum[4] = {na * a.r + nb * b.r, na * a.g + nb * b.g, na * a.b + nb * b.b,
                                         na * a.a + nb * b.a};
                c = ResolveSums(sum, n, EightBit ? D3DFMT_A8R8G8B8 : target.format());
            }
            image->pixels[p] = PictureBits(c);
            ++x;
        }
    }
}

}  // namespace

void PrepareImage(const RenderTarget& target, display::Image* image) {
    image->width = target.width();
    image->height = target.height();
    image->pixels.resize(size_t(target.width()) * target.height());
}

void ResolveTile(const RenderTarget& target, uint32_t tx, uint32_t ty, display::Image* image) {
    const uint32_t x0 = tx * kTargetTile, y0 = ty * kTargetTile;
    const uint32_t x1 = std::min(x0 + kTargetTile, target.width()), y1 = std::min(y0 + kTargetTile, target.height());
    const TileForm form = target.Form(tx, ty);
    if (form == TileForm::Uniform) {
        const uint32_t value = PictureBits(ResolveOneColour(target.TileColour(tx, ty), target.samples(), target.format()));
        for (uint32_t y = y0; y < y1; ++y) {
            uint32_t* row = &image->pixels[size_t(y) * target.width()];
            std::fill(row + x0, row + x1, value);
        }
        return;
    }
    if (form == TileForm::ByPixel) {
        if (target.format() == D3DFMT_X8R8G8B8 || target.format() == D3DFMT_A8R8G8B8) {
            ResolveByPixel<true>(target, x0, y0, x1, y1, image);
        } else {
            ResolveByPixel<false>(target, x0, y0, x1, y1, image);
        }
        return;
    }
    if (target.samples() == 1) {
        // One sample is its own resolve: the stored colour without alpha, row by row.
        for (uint32_t y = y0; y < y1; ++y) {
            const Colour* in = target.Pixel(x0, y);
            uint32_t* out = &image->pixels[size_t(y) * target.width() + x0];
            uint32_t i = 0;
            for (; i + 4 <= x1 - x0; i += 4) PictureBits4(in + i, out + i);
            for (; i < x1 - x0; ++i) out[i] = PictureBits(in[i]);
        }
        return;
    }
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            image->pixels[size_t(y) * target.width() + x] = PictureBits(ResolvePixel(target, x, y));
}

void ResolveTarget(const RenderTarget& target, display::Image* image) {
    PrepareImage(target, image);
    for (uint32_t ty = 0; ty < target.tilesY(); ++ty)
        for (uint32_t tx = 0; tx < target.tilesX(); ++tx) ResolveTile(target, tx, ty, image);
}

}  // namespace platform::d3d8::ref
