// The vector kernel of the front end, W vertices at a time, written once with the
// compiler's vector types and compiled once per instruction set (front_end_*.cpp,
// each with its own flags). Include it only inside an unnamed namespace: every
// function here must stay private to the file that compiles it, so that no code
// built for a wider instruction set can stand in for another file's.
//
// It performs the scalar stages' operations in their order, lane by lane:
// ProcessPosition's products and sums, the reciprocal and the screen mapping of x
// and y, ComputeOutcode's comparisons, and SnapCoordinate's round half to even (here by
// adding and taking away 1.5 * 2^52, which rounds the same way for the values that
// are snapped). Floating-point contraction is off for these files, so every
// operation rounds on its own as in the scalar code.
//
// It calls no function from outside (no standard library, no inline function of
// another header): such functions would be shared between files built for
// different instruction sets. The draw's constants come worked out (FrontEndConstants).

// The vector types of each width: doubles, their comparison masks and int32 lanes.
template <int W>
struct FrontEndVectors;
template <>
struct FrontEndVectors<2> {
    typedef double VD __attribute__((vector_size(16)));
    typedef int VI __attribute__((vector_size(8)));
    typedef float VF __attribute__((vector_size(8)));
};
template <>
struct FrontEndVectors<4> {
    typedef double VD __attribute__((vector_size(32)));
    typedef int VI __attribute__((vector_size(16)));
    typedef float VF __attribute__((vector_size(16)));
};
template <>
struct FrontEndVectors<8> {
    typedef double VD __attribute__((vector_size(64)));
    typedef int VI __attribute__((vector_size(32)));
    typedef float VF __attribute__((vector_size(32)));
};

template <int W>
struct FrontEndKernel {
    typedef typename FrontEndVectors<W>::VD VD;
    typedef decltype(VD{} < VD{}) VL;
    typedef typename FrontEndVectors<W>::VI VI;
    typedef typename FrontEndVectors<W>::VF VF;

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

    static VD Load(const uint8_t* data, uint32_t stride, uint32_t offset) {
        VF f;
        for (int k = 0; k < W; ++k) __builtin_memcpy(&f[k], data + size_t(k) * stride + offset, sizeof(float));
        return __builtin_convertvector(f, VD);  // exact
    }

    // SnapCoordinate: the nearest 1/256 pixel, ties to even.
    static VI Snap(VD v) {
        const VD magic = Splat(6755399441055744.0);  // 1.5 * 2^52
        const VD scaled = v * Splat(256.0);
        const VD rounded = (scaled + magic) - magic;
        return __builtin_convertvector(rounded, VI);
    }

    struct Constants {
        VD m[4][4];
        VD xScale, xOffset, yScale, yOffset;
        VD xLow, xHigh, yLow, yHigh;
        VD left, right, top, bottom;
        VD minW;
        bool clipDepth, preTransformed;
        // The transform keeps w = 1: its last column is (0, 0, 0, 1).
        bool affine;
    };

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
        c.preTransformed = s.preTransformed;
        c.affine = s.m[0][3] == 0 && s.m[1][3] == 0 && s.m[2][3] == 0 && s.m[3][3] == 1;
        return c;
    }

    // Vertices [0, W) at `data` into entries [at, at + W) of `out`. With `Affine`
    // (a transform that keeps w = 1) w is 1 for every finite position: x * 0 is a
    // zero, zeros sum to a zero and a zero plus 1 is 1, and so 1 / w is 1 and
    // x * (1 / w) is x. A position that is not finite makes x, y and z not finite
    // as well, whatever w is, so it is found the same way.
    template <bool Affine>
    static void Run(const Constants& c, const uint8_t* data, uint32_t stride, const FrontEndOutput& out, size_t at) {
        const VD zero = Splat(0.0);
        VD cx, cy, cz, cw, sx, sy;
        VL finite;
        const VD x = Load(data, stride, 0), y = Load(data, stride, 4), z = Load(data, stride, 8);
        if (c.preTransformed) {
            const VD rhw = Load(data, stride, 12);
            const VD w = Splat(1.0) / rhw;
            cx = x * w, cy = y * w, cz = z * w, cw = w;
            sx = x, sy = y;
            finite = Finite(x) & Finite(y) & Finite(z) & Finite(w) & (rhw > zero);
        } else {
            cx = x * c.m[0][0] + y * c.m[1][0] + z * c.m[2][0] + c.m[3][0];
            cy = x * c.m[0][1] + y * c.m[1][1] + z * c.m[2][1] + c.m[3][1];
            cz = x * c.m[0][2] + y * c.m[1][2] + z * c.m[2][2] + c.m[3][2];
            if (Affine) {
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
        const VI codes = __builtin_convertvector(code, VI);
        __builtin_memcpy(out.code + at, &codes, sizeof codes);
        __builtin_memcpy(out.snapX + at, &snapX, sizeof snapX);
        __builtin_memcpy(out.snapY + at, &snapY, sizeof snapY);
    }

    // Every whole group of W vertices; returns how many vertices it processed.
    static uint32_t RunAll(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                           const FrontEndOutput& out) {
        const Constants c = Prepare(constants);
        uint32_t i = 0;
        if (c.affine && !c.preTransformed) {
            for (; i + W <= count; i += W) Run<true>(c, data + size_t(i) * stride, stride, out, i);
        } else {
            for (; i + W <= count; i += W) Run<false>(c, data + size_t(i) * stride, stride, out, i);
        }
        return i;
    }
};
