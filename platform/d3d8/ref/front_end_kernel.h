// The vector kernel of the front end, W vertices at a time, written once with the
// compiler's vector types and compiled once per instruction set (front_end_*.cpp,
// each with its own flags). Include it only inside an unnamed namespace: every
// function here must stay private to the file that compiles it, so that no code
// built for a wider instruction set can stand in for another file's.
//
// It performs the scalar stages' operations in their order, lane by lane:
// ProcessPosition's products and sums, the reciprocal and the screen mapping of x
// and y, ComputeOutcode's comparisons, and SnapCoordinate's round half to even (here by
// adding 1.5 * 2^52, which rounds the same way for the values that are snapped).
// Floating-point contraction is off for these files, so every operation rounds on
// its own as in the scalar code; where a version leaves out an operation (products
// with a transform's zeros, Run), the comments there show why no result changes.
// Vertex positions are read with whole-vector loads and shuffles for the common
// strides (LoadBlock), else float by float.
//
// It calls no function from outside (no standard library, no inline function of
// another header): such functions would be shared between files built for
// different instruction sets. The draw's constants come worked out (FrontEndConstants).
// The including file first defines `FrontEndConvert`, whose Widen (floats to
// doubles) and Narrow (64-bit lanes to their low 32 bits) give what
// __builtin_convertvector gives, by the instructions that do it at once where the
// compiler splits the conversion.

// The vector types of each width: doubles, their comparison masks, int32 lanes,
// floats, and floats twice as many (VF2, a block of vertex data).
template <int W>
struct FrontEndVectors;
template <>
struct FrontEndVectors<2> {
    typedef double VD __attribute__((vector_size(16)));
    typedef int VI __attribute__((vector_size(8)));
    typedef float VF __attribute__((vector_size(8)));
    typedef float VF2 __attribute__((vector_size(16)));
};
template <>
struct FrontEndVectors<4> {
    typedef double VD __attribute__((vector_size(32)));
    typedef int VI __attribute__((vector_size(16)));
    typedef float VF __attribute__((vector_size(16)));
    typedef float VF2 __attribute__((vector_size(32)));
};
template <>
struct FrontEndVectors<8> {
    typedef double VD __attribute__((vector_size(64)));
    typedef int VI __attribute__((vector_size(32)));
    typedef float VF __attribute__((vector_size(32)));
    typedef float VF2 __attribute__((vector_size(64)));
};

template <int W>
struct FrontEndKernel {
    typedef typename FrontEndVectors<W>::VD VD;
    typedef decltype(VD{} < VD{}) VL;
    typedef typename FrontEndVectors<W>::VI VI;
    typedef typename FrontEndVectors<W>::VF VF;
    typedef typename FrontEndVectors<W>::VF2 VF2;

    static VD Splat(double v) {
        VD r;
        for (int k = 0; k < W; ++k) r[k] = v;
        return r;
    }

    static VL SplatL(long long v) {
        VL r;
        for (int k = 0; k < W; ++k) r[k] = v;
        return r;
    }

    // All ones in lanes whose value is finite.
    static VL Finite(VD v) {
        VL bits;
        __builtin_memcpy(&bits, &v, sizeof bits);
        return (bits & SplatL(0x7fffffffffffffffLL)) < SplatL(0x7ff0000000000000LL);
    }

    static VD Select(VL mask, VD a, VD b) {
        VL x, y;
        __builtin_memcpy(&x, &a, sizeof x);
        __builtin_memcpy(&y, &b, sizeof y);
        const VL r = (x & mask) | (y & ~mask);
        VD d;
        __builtin_memcpy(&d, &r, sizeof d);
        return d;
    }

    // The float at `data` of each of the W vertices there, `stride` bytes apart.
    static VD Load(const uint8_t* data, uint32_t stride) {
        VF f;
        for (int k = 0; k < W; ++k) __builtin_memcpy(&f[k], data + size_t(k) * stride, sizeof(float));
        return FrontEndConvert::Widen<VD>(f);  // exact
    }

    // Lane i is float i * K + O - S of the 4W floats a, b (lanes whose float lies
    // outside them are left undefined).
    template <int K, int O, int S>
    static VF Pick(VF2 a, VF2 b) {
        constexpr auto ix = [](int i) { return i * K + O - S >= 0 && i * K + O - S < 4 * W ? i * K + O - S : -1; };
        if constexpr (W == 2) {
            return __builtin_shufflevector(a, b, ix(0), ix(1));
        } else if constexpr (W == 4) {
            return __builtin_shufflevector(a, b, ix(0), ix(1), ix(2), ix(3));
        } else {
            return __builtin_shufflevector(a, b, ix(0), ix(1), ix(2), ix(3), ix(4), ix(5), ix(6), ix(7));
        }
    }

    // The first W / 2 lanes of p and the others of q.
    static VF Join(VF p, VF q) {
        if constexpr (W == 2) {
            return __builtin_shufflevector(p, q, 0, 3);
        } else if constexpr (W == 4) {
            return __builtin_shufflevector(p, q, 0, 1, 6, 7);
        } else {
            return __builtin_shufflevector(p, q, 0, 1, 2, 3, 12, 13, 14, 15);
        }
    }

    // For vertices K floats apart: the 4W floats from float S of the block at `data`.
    template <int S>
    static void Window(const uint8_t* data, VF2* a, VF2* b) {
        __builtin_memcpy(a, data + 4 * S, sizeof *a);
        __builtin_memcpy(b, data + 4 * (S + 2 * W), sizeof *b);
    }

    // Whether the vertices' first four floats fit one window (else the first and the
    // second half of the lanes take a window each).
    template <int K>
    static constexpr bool OneWindow = (W - 1) * K + 3 < 4 * W;
    // The floats past a block's first vertex that the loads below read.
    template <int K>
    static constexpr uint32_t Reach = OneWindow<K> ? 4 * W : (W / 2) * K + 4 * W;

    // Float O of each of the W vertices at `data`, K floats apart, as Load gives it:
    // whole vectors of the block, then shuffles that pick each vertex's float.
    template <int K, int O>
    static VD LoadBlock(const uint8_t* data) {
        VF2 a, b;
        Window<0>(data, &a, &b);
        VF f = Pick<K, O, 0>(a, b);
        if constexpr (!OneWindow<K>) {
            constexpr int S = (W / 2) * K;
            VF2 c, d;
            Window<S>(data, &c, &d);
            f = Join(f, Pick<K, O, S>(c, d));
        }
        return FrontEndConvert::Widen<VD>(f);  // exact
    }

    // Float O of the W vertices: by blocks for strides of K floats (K > 0).
    template <int K, int O>
    static VD LoadFloat(const uint8_t* data, uint32_t stride) {
        if constexpr (K == 0) {
            return Load(data + 4 * O, stride);
        } else {
            return LoadBlock<K, O>(data);
        }
    }

    // SnapCoordinate: the nearest 1/256 pixel, ties to even. For |v * 256| < 2^51,
    // adding 1.5 * 2^52 rounds it to a whole number (doubles there are 1 apart, and
    // the addition rounds ties to even) held in the sum's low bits: the low 32 bits
    // of the sum's pattern are that number as an int32. The values snapped lie in
    // the guard band, far inside.
    static VI Snap(VD v) {
        const VD sum = v * Splat(256.0) + Splat(6755399441055744.0);  // 1.5 * 2^52
        VL bits;
        __builtin_memcpy(&bits, &sum, sizeof bits);
        return FrontEndConvert::Narrow<VI>(bits);  // the low 32 bits of each lane
    }

    // How a draw's positions become clip coordinates, each with a version of Run.
    enum class Mode {
        PreTransformed,  // screen positions with 1 / w
        Projective,      // any transform
        Affine,          // a transform that keeps w = 1: its last column is (0, 0, 0, 1)
        Scaled,          // an affine transform that only scales and moves each axis on its own
    };

    struct Constants {
        VD m[4][4];
        VD xScale, xOffset, yScale, yOffset;
        VD xLow, xHigh, yLow, yHigh;
        VD left, right, top, bottom;
        VD minW;
        bool clipDepth;
        Mode mode;
    };

    static Mode ModeOf(const FrontEndConstants& s) {
        if (s.preTransformed) return Mode::PreTransformed;
        const auto& m = s.m;
        if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1) return Mode::Projective;
        // Scaled needs the terms it keeps finite and small enough that no product or
        // sum of a finite position overflows (float positions are below 2^128).
        auto small = [](double v) { return v >= -1e250 && v <= 1e250; };
        const bool scaled = m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 && m[1][2] == 0 && m[2][0] == 0 &&
                            m[2][1] == 0 && small(m[0][0]) && small(m[1][1]) && small(m[2][2]) && small(m[3][0]) &&
                            small(m[3][1]) && small(m[3][2]);
        return scaled ? Mode::Scaled : Mode::Affine;
    }

    static Constants Prepare(const FrontEndConstants& s) {
        Constants c;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) c.m[i][j] = Splat(s.m[i][j]);
        c.xScale = Splat(s.xScale), c.xOffset = Splat(s.xOffset);
        c.yScale = Splat(s.yScale), c.yOffset = Splat(s.yOffset);
        c.xLow = Splat(s.xLow), c.xHigh = Splat(s.xHigh);
        c.yLow = Splat(s.yLow), c.yHigh = Splat(s.yHigh);
        c.left = Splat(s.left), c.right = Splat(s.right);
        c.top = Splat(s.top), c.bottom = Splat(s.bottom);
        c.minW = Splat(s.minW);
        c.clipDepth = s.clipDepth;
        c.mode = ModeOf(s);
        return c;
    }

    // Vertices [0, W) at `data` into entries [at, at + W) of `out`, vertices K floats
    // apart (any stride with K = 0).
    //
    // Affine: w is 1 for every finite position: x * 0 is a zero, zeros sum to a zero
    // and a zero plus 1 is 1, and so 1 / w is 1 and x * (1 / w) is x. A position that
    // is not finite makes x, y and z not finite as well, whatever w is, so it is
    // found the same way.
    //
    // Scaled leaves out the products with the transform's zeros. Each such product of
    // a finite coordinate is a zero, and adding a zero to a sum changes at most the
    // sign of a zero result; so x * m00 + m30 is the scalar ((x * m00 + y * m10) +
    // z * m20) + m30 but for the sign of a zero. That sign reaches no result: the
    // clip coordinates are only compared (a zero of either sign is below, above or
    // equal to the same values) and scaled to a screen position, where a zero snaps
    // to 0 either way. A coordinate that is not finite makes every scalar clip
    // coordinate not finite (its products are infinite or NaN, and adding to those
    // gives no finite value), and with the kept terms bounded a finite position
    // gives finite ones; so the position is finite when x, y and z are.
    template <Mode M, int K>
    __attribute__((always_inline)) static void Run(const Constants& c, const uint8_t* data, uint32_t stride,
                                                   const FrontEndOutput& out, size_t at) {
        const VD zero = Splat(0.0);
        VD cx, cy, cz, cw, sx, sy;
        VL finite;
        const VD x = LoadFloat<K, 0>(data, stride), y = LoadFloat<K, 1>(data, stride);
        const VD z = LoadFloat<K, 2>(data, stride);
        if constexpr (M == Mode::PreTransformed) {
            const VD rhw = LoadFloat<K, 3>(data, stride);
            const VD w = Splat(1.0) / rhw;
            cx = x * w, cy = y * w, cz = z * w, cw = w;
            sx = x, sy = y;
            finite = Finite(x) & Finite(y) & Finite(z) & Finite(w) & (rhw > zero);
        } else if constexpr (M == Mode::Scaled) {
            cx = x * c.m[0][0] + c.m[3][0];
            cy = y * c.m[1][1] + c.m[3][1];
            cz = z * c.m[2][2] + c.m[3][2];
            cw = Splat(1.0);
            finite = Finite(x) & Finite(y) & Finite(z);
            sx = c.xOffset + c.xScale * cx;
            sy = c.yOffset + c.yScale * cy;
        } else {
            cx = x * c.m[0][0] + y * c.m[1][0] + z * c.m[2][0] + c.m[3][0];
            cy = x * c.m[0][1] + y * c.m[1][1] + z * c.m[2][1] + c.m[3][1];
            cz = x * c.m[0][2] + y * c.m[1][2] + z * c.m[2][2] + c.m[3][2];
            if constexpr (M == Mode::Affine) {
                cw = Splat(1.0);
                finite = Finite(cx) & Finite(cy) & Finite(cz);
                sx = c.xOffset + c.xScale * cx;
                sy = c.yOffset + c.yScale * cy;
            } else {
                cw = x * c.m[0][3] + y * c.m[1][3] + z * c.m[2][3] + c.m[3][3];
                finite = Finite(cx) & Finite(cy) & Finite(cz) & Finite(cw);
                const VL ahead = cw > zero;
                const VD rhw = Splat(1.0) / cw;
                sx = Select(ahead, c.xOffset + c.xScale * (cx * rhw), zero);
                sy = Select(ahead, c.yOffset + c.yScale * (cy * rhw), zero);
            }
        }

        // ComputeOutcode, plane by plane.
        VL code = (cw - c.minW < zero) & SplatL(0x01);
        if (c.clipDepth) {
            code |= (cz < zero) & SplatL(0x02);
            code |= (cw - cz < zero) & SplatL(0x04);
        }
        code |= (c.xScale * cx + c.xLow * cw < zero) & SplatL(0x08);
        code |= (c.xHigh * cw - c.xScale * cx < zero) & SplatL(0x10);
        code |= (c.yScale * cy + c.yLow * cw < zero) & SplatL(0x20);
        code |= (c.yHigh * cw - c.yScale * cy < zero) & SplatL(0x40);
        VL screen = (sx < c.left) & SplatL(0x080);
        screen |= (sx > c.right) & SplatL(0x100);
        screen |= (sy < c.top) & SplatL(0x200);
        screen |= (sy > c.bottom) & SplatL(0x400);
        code |= screen & (cw > zero);
        code = (finite & code) | (~finite & SplatL(kNotFiniteBit));
        const VL snapped = (code & SplatL(kClipPlaneBits | kNotFiniteBit)) == SplatL(0);
        const VI snapX = Snap(Select(snapped, sx, zero)), snapY = Snap(Select(snapped, sy, zero));
        const VI codes = FrontEndConvert::Narrow<VI>(code);
        __builtin_memcpy(out.code + at, &codes, sizeof codes);
        __builtin_memcpy(out.snapX + at, &snapX, sizeof snapX);
        __builtin_memcpy(out.snapY + at, &snapY, sizeof snapY);
    }

    // The whole groups of W vertices, vertices K floats apart (or any stride with
    // K = 0). The loads by blocks read past a group's last vertex, so they are used
    // only where what they read lies within the vertices given: (count - 1) strides
    // and the last vertex's position.
    template <Mode M, int K>
    static uint32_t RunGroups(const Constants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                              const FrontEndOutput& out) {
        // A copy of its own, which the stores to `out` cannot touch: the constants
        // then stay in registers through the loops.
        const Constants c = constants;
        uint32_t i = 0;
        if constexpr (K > 0) {
            const size_t held = size_t(count - 1) * stride + (M == Mode::PreTransformed ? 16 : 12);
            for (; i + W <= count && size_t(i) * stride + 4 * Reach<K> <= held; i += W)
                Run<M, K>(c, data + size_t(i) * stride, stride, out, i);
        }
        for (; i + W <= count; i += W) Run<M, 0>(c, data + size_t(i) * stride, stride, out, i);
        return i;
    }

    template <Mode M>
    static uint32_t RunStride(const Constants& c, const uint8_t* data, uint32_t stride, uint32_t count,
                              const FrontEndOutput& out) {
        switch (stride % 4 == 0 ? stride / 4 : 0) {
        case 3: return RunGroups<M, 3>(c, data, stride, count, out);
        case 4: return RunGroups<M, 4>(c, data, stride, count, out);
        case 5: return RunGroups<M, 5>(c, data, stride, count, out);
        case 6: return RunGroups<M, 6>(c, data, stride, count, out);
        default: return RunGroups<M, 0>(c, data, stride, count, out);
        }
    }

    // Every whole group of W vertices; returns how many vertices it processed.
    static uint32_t RunAll(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                           const FrontEndOutput& out) {
        if (count < W) return 0;
        const Constants c = Prepare(constants);
        switch (c.mode) {
        case Mode::PreTransformed: return RunStride<Mode::PreTransformed>(c, data, stride, count, out);
        case Mode::Projective: return RunStride<Mode::Projective>(c, data, stride, count, out);
        case Mode::Affine: return RunStride<Mode::Affine>(c, data, stride, count, out);
        case Mode::Scaled: return RunStride<Mode::Scaled>(c, data, stride, count, out);
        }
        return 0;
    }
};
