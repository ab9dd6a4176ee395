// The pure stages of the reference device over all their inputs, against plain
// references written from their definitions in real arithmetic (doubles): the
// output merger's factors and operations for every source and destination channel
// value, the texture stages' operations for every pair of channel values and every
// argument with its modifiers, and the reduction to 16-bit targets for every value,
// with and without each threshold of the dither, and the resolve's average of a
// pixel's samples. The fast path's pixel code is
// these functions with its state fixed, so this is its reference too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/ref/output_merger.h"
#include "platform/d3d8/ref/resolve.h"
#include "platform/d3d8/ref/texture_stages.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

int Clamp255(double v) { return int(std::clamp(v, 0.0, 255.0)); }
int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// A blend factor as a fraction of one, for a colour channel or the alpha channel.
double FactorOf(DWORD f, double s, double d, double sa, double da, bool alpha) {
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 1;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 1 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 1 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 1 - da;
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return 1 - d;
    default: return alpha ? 1 : std::min(sa, 1 - da);  // SRCALPHASAT
    }
}

// One blended channel, 0..255: source and destination times their factors,
// combined, rounded to nearest, saturated.
int BlendReference(DWORD src, DWORD dst, DWORD op, int s, int d, int sa, int da, bool alpha) {
    const double S = s / 255.0, D = d / 255.0, SA = sa / 255.0, DA = da / 255.0;
    const double fs = FactorOf(src, S, D, SA, DA, alpha), fd = FactorOf(dst, S, D, SA, DA, alpha);
    double v;
    switch (op) {
    case 2: v = S * fs - D * fd; break;
    case 3: v = D * fd - S * fs; break;
    case 4: return std::min(s, d);
    case 5: return std::max(s, d);
    default: v = S * fs + D * fd; break;
    }
    return Clamp255(RoundHalfUp(v * 255));
}

TEST(PureStages, BlendingEveryFactorAndOperationOverEveryChannelValue) {
    // Each channel value of source and destination; the alphas of the colour
    // channels run through the extremes and a middle value.
    const int alphas[][2] = {{0, 255}, {255, 0}, {128, 77}};
    for (DWORD op = 1; op <= 5; ++op) {
        for (DWORD src = D3DBLEND_ZERO; src <= D3DBLEND_SRCALPHASAT; ++src) {
            for (DWORD dst = D3DBLEND_ZERO; dst <= D3DBLEND_SRCALPHASAT; ++dst) {
                MergeState st;
                st.blend = true;
                st.source = D3DBLEND(src);
                st.destination = D3DBLEND(dst);
                st.operation = op;
                st.format = D3DFMT_A8R8G8B8;
                for (int s = 0; s < 256; ++s) {
                    for (int d = 0; d < 256; ++d) {
                        // The alpha channel with its own values as alphas.
                        const Colour a = MergeSample(st, Colour{0, 0, 0, uint8_t(s)}, Colour{0, 0, 0, uint8_t(d)}, 0, 0);
                        ASSERT_EQ(a.a, BlendReference(src, dst, op, s, d, s, d, true))
                            << "alpha " << s << " onto " << d << ", factors " << src << ", " << dst << ", op " << op;
                        for (const auto& al : alphas) {
                            const Colour c = MergeSample(st, Colour{uint8_t(s), 0, 0, uint8_t(al[0])},
                                                         Colour{uint8_t(d), 0, 0, uint8_t(al[1])}, 0, 0);
                            ASSERT_EQ(c.r, BlendReference(src, dst, op, s, d, al[0], al[1], false))
                                << "colour " << s << " onto " << d << ", alphas " << al[0] << ", " << al[1]
                                << ", factors " << src << ", " << dst << ", op " << op;
                        }
                    }
                }
            }
        }
    }
}

TEST(PureStages, WriteMaskKeepsEveryMaskedChannel) {
    std::mt19937 rng(3);
    for (DWORD mask = 0; mask < 16; ++mask) {
        for (bool blend : {false, true}) {
            MergeState st;
            st.blend = blend;
            st.source = D3DBLEND_ONE;
            st.destination = D3DBLEND_ONE;
            st.writeMask = mask;
            st.format = D3DFMT_A8R8G8B8;
            for (int i = 0; i < 200; ++i) {
                const Colour src = FromD3DColor(rng()), dst = FromD3DColor(rng());
                const Colour c = MergeSample(st, src, dst, 0, 0);
                auto want = [&](uint8_t s, uint8_t d, DWORD bit) {
                    return (mask & bit) ? (blend ? std::min(255, s + d) : s) : d;
                };
                EXPECT_EQ(c.r, want(src.r, dst.r, 1));
                EXPECT_EQ(c.g, want(src.g, dst.g, 2));
                EXPECT_EQ(c.b, want(src.b, dst.b, 4));
                EXPECT_EQ(c.a, want(src.a, dst.a, 8));
            }
        }
    }
}

// A channel of `bits` bits from 8: rounded to nearest, or truncated after adding
// (t + 1/2) / 16 of a step; then widened again by bit replication.
int ReduceReference(int v, int bits, bool dither, int t) {
    const int max = (1 << bits) - 1;
    const double steps = v * max / 255.0;
    const int k = dither ? int(std::floor(steps + (t + 0.5) / 16)) : RoundHalfUp(steps);
    int wide = 0;  // bit replication: the bits repeated from the top
    for (int shift = 8 - bits; shift > -bits; shift -= bits) wide |= shift >= 0 ? k << shift : k >> -shift;
    return wide & 255;
}

TEST(PureStages, SixteenBitTargetsReduceEveryValueWithEveryThreshold) {
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    struct Format {
        D3DFORMAT format;
        int red, green, blue;
    };
    for (const Format f : {Format{D3DFMT_R5G6B5, 5, 6, 5}, Format{D3DFMT_X1R5G5B5, 5, 5, 5}}) {
        for (bool dither : {false, true}) {
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    for (int v = 0; v < 256; ++v) {
                        const uint8_t c = uint8_t(v);
                        // Every pixel position of the pattern and one further on, which repeats it.
                        for (uint32_t at : {0u, 4u}) {
                            const Colour q = QuantiseForTarget(f.format, Colour{c, c, c, 0}, dither, x + at, y + at);
                            const int t = kBayer[y][x];
                            ASSERT_EQ(q.r, ReduceReference(v, f.red, dither, t)) << v << " dither " << dither;
                            ASSERT_EQ(q.g, ReduceReference(v, f.green, dither, t)) << v << " dither " << dither;
                            ASSERT_EQ(q.b, ReduceReference(v, f.blue, dither, t)) << v << " dither " << dither;
                            ASSERT_EQ(q.a, 255);
                        }
                    }
                }
            }
        }
    }
    // Eight-bit targets keep every value; without alpha they store 255.
    for (int v = 0; v < 256; ++v) {
        const Colour c{uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v)};
        EXPECT_EQ(QuantiseForTarget(D3DFMT_A8R8G8B8, c, true, 1, 2), c);
        EXPECT_EQ(QuantiseForTarget(D3DFMT_X8R8G8B8, c, true, 1, 2), (Colour{c.r, c.g, c.b, 255}));
    }
}

// One channel of a texture stage operation on arguments a and b, 0..255.
int CombineReference(D3DTEXTUREOP op, int a, int b) {
    switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return RoundHalfUp(a * b / 255.0);
    case D3DTOP_MODULATE2X: return Clamp255(RoundHalfUp(2 * a * b / 255.0));
    case D3DTOP_MODULATE4X: return Clamp255(RoundHalfUp(4 * a * b / 255.0));
    case D3DTOP_ADD: return Clamp255(a + b);
    case D3DTOP_ADDSIGNED: return Clamp255(RoundHalfUp(a + b - 127.5));
    case D3DTOP_ADDSIGNED2X: return Clamp255(2 * (a + b - 127.5));
    case D3DTOP_SUBTRACT: return Clamp255(a - b);
    default: return Clamp255(a + b - RoundHalfUp(a * b / 255.0));  // ADDSMOOTH: a + b - ab
    }
}

TEST(PureStages, EveryStageOperationOverEveryPairOfChannelValues) {
    // Stage 0 with argument 1 the texture and argument 2 the texture factor, for
    // colour and alpha alike.
    for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_ADDSMOOTH; ++op) {
        StageSetup stage;
        stage.colourOp = stage.alphaOp = D3DTEXTUREOP(op);
        stage.colourArg1 = stage.alphaArg1 = D3DTA_TEXTURE;
        stage.colourArg2 = stage.alphaArg2 = D3DTA_TFACTOR;
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                const Colour texel{uint8_t(a), uint8_t(a), uint8_t(a), uint8_t(a)};
                StageInputs in;
                in.factor = Colour{uint8_t(b), uint8_t(b), uint8_t(b), uint8_t(b)};
                in.texture = &texel;
                const Colour c = RunStages(&stage, 1, in);
                const int want = CombineReference(D3DTEXTUREOP(op), a, b);
                ASSERT_EQ(c.r, want) << "op " << op << " on " << a << ", " << b;
                ASSERT_EQ(c.a, want) << "op " << op << " on " << a << ", " << b;
            }
        }
    }
}

// Every argument (source, complement, alpha replicate) of both slots of a stage,
// for colour and alpha, with distinct inputs in every channel.
TEST(PureStages, EveryArgumentSelectsItsInputWithItsModifiers) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        StageInputs in;
        in.diffuse = FromD3DColor(rng());
        in.specular = FromD3DColor(rng());
        in.factor = FromD3DColor(rng());
        const Colour texels[2] = {FromD3DColor(rng()), FromD3DColor(rng())};
        in.texture = texels;
        for (DWORD source = D3DTA_DIFFUSE; source <= D3DTA_TEMP; ++source) {
            for (DWORD modifiers : {0u, D3DTA_COMPLEMENT, D3DTA_ALPHAREPLICATE, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE}) {
                const DWORD arg = source | modifiers;
                // Stage 0 writes the texture factor to TEMP; stage 1 selects the argument.
                StageSetup stages[2];
                stages[0].colourOp = stages[0].alphaOp = D3DTOP_SELECTARG1;
                stages[0].colourArg1 = stages[0].alphaArg1 = D3DTA_TFACTOR | D3DTA_COMPLEMENT;
                stages[0].resultArg = D3DTA_TEMP;
                stages[1].colourOp = stages[1].alphaOp = D3DTOP_SELECTARG1;
                stages[1].colourArg1 = stages[1].alphaArg1 = arg;
                Colour want;
                switch (source) {
                case D3DTA_DIFFUSE: want = in.diffuse; break;
                case D3DTA_CURRENT: want = in.diffuse; break;  // stage 0 left CURRENT alone
                case D3DTA_TEXTURE: want = texels[1]; break;
                case D3DTA_TFACTOR: want = in.factor; break;
                case D3DTA_SPECULAR: want = in.specular; break;
                default:
                    want = Colour{uint8_t(255 - in.factor.r), uint8_t(255 - in.factor.g), uint8_t(255 - in.factor.b),
                                  uint8_t(255 - in.factor.a)};
                    break;
                }
                if (modifiers & D3DTA_COMPLEMENT)
                    want = Colour{uint8_t(255 - want.r), uint8_t(255 - want.g), uint8_t(255 - want.b),
                                  uint8_t(255 - want.a)};
                if (modifiers & D3DTA_ALPHAREPLICATE) want = Colour{want.a, want.a, want.a, want.a};
                EXPECT_EQ(RunStages(stages, 2, in), want) << "argument " << std::hex << arg;
                // As argument 2 of SELECTARG2 the same.
                stages[1].colourOp = stages[1].alphaOp = D3DTOP_SELECTARG2;
                stages[1].colourArg1 = stages[1].alphaArg1 = D3DTA_DIFFUSE;
                stages[1].colourArg2 = stages[1].alphaArg2 = arg;
                EXPECT_EQ(RunStages(stages, 2, in), want) << "argument 2 " << std::hex << arg;
            }
        }
    }
}

// An alpha operation DISABLE passes the current alpha on while colour goes on.
TEST(PureStages, DisabledAlphaPassesTheCurrentAlphaOn) {
    StageInputs in;
    in.diffuse = Colour{10, 20, 30, 40};
    in.factor = Colour{1, 2, 3, 200};
    StageSetup stage;
    stage.colourOp = D3DTOP_SELECTARG1;
    stage.colourArg1 = D3DTA_TFACTOR;
    stage.alphaOp = D3DTOP_DISABLE;
    EXPECT_EQ(RunStages(&stage, 1, in), (Colour{1, 2, 3, 40}));
}

// The resolve: each channel the mean of the samples, rounded to nearest with halves
// up, then reduced to the target's precision. Every sample count, random samples
// and every value alone, each channel on its own.
TEST(PureStages, ResolveAveragesEveryChannelOfEveryCount) {
    std::mt19937 rng(7);
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        for (uint32_t n = 1; n <= 16; ++n) {
            for (int trial = 0; trial < 2000; ++trial) {
                std::vector<Colour> s(n);
                for (Colour& c : s) {
                    // Extremes often, so that the largest sums and the halves come up.
                    auto channel = [&] { return uint8_t(rng() % 3 == 0 ? (rng() % 2 ? 255 : 0) : rng() % 256); };
                    c = Colour{channel(), channel(), channel(), channel()};
                }
                if (trial < 256) std::fill(s.begin(), s.end(), Colour{uint8_t(trial), 0, uint8_t(255 - trial), 255});
                double sum[4] = {0, 0, 0, 0};
                for (const Colour& c : s) {
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
                Colour mean{uint8_t(RoundHalfUp(sum[0] / n)), uint8_t(RoundHalfUp(sum[1] / n)),
                            uint8_t(RoundHalfUp(sum[2] / n)), uint8_t(RoundHalfUp(sum[3] / n))};
                if (n == 1) mean = s[0];
                const Colour expected = n == 1 ? mean : QuantiseForTarget(format, mean, false, 0, 0);
                ASSERT_EQ(ResolveSamples(s.data(), n, format), expected) << n << " samples, format " << format;
            }
        }
    }
}

}  // namespace
}  // namespace reftest
