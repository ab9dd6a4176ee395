// The vector kernel of the front end, W vertices at a time, written once with the
// compiler's vector types and compiled once per instruction set (front_end_*.cpp,
// each with its own flags). Include it only inside an unnamed namespace: every
// function here must stay private to the file that compiles it, so that no code
// built for a wider instruction set can stand in for another file's.
//
// It performs the scalar stages' operations in their order, lane by lane:
// ProcessPosition's products and sums, the reciprocal and the screen mapping,
// ComputeOutcode's comparisons, and SnapCoordinate's round half to even (here by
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
};
template <>
struct FrontEndVectors<4> {
    typedef double VD __attribute__((vector_size(32)));
    typedef int VI __attribute__((vector_size(16)));
};
template <>
struct FrontEndVectors<8> {
    typedef double VD __attribute__((vector_size(64)));
    typedef int VI __attribute__((vector_size(32)));
};

template <int W>
struct FrontEndKernel {
    typedef typename FrontEndVectors<W>::VD VD;
    typedef decltype(VD{} < VD{}) VL;
    typedef typename FrontEndVectors<W>::VI VI;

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
        VD r;
        for (int k = 0; k < W; ++k) {
            float f;
            __builtin_memcpy(&f, data + size_t(k) * stride + offset, sizeof f);
            r[k] = double(f);
        }
        return r;
    }

    static void Store(double* out, VD v) { __builtin_memcpy(out, &v, sizeof v); }

    // SnapCoordinate: the nearest 1/256 pixel, ties to even.
    static VI Snap(VD v) {
        const VD magic = Splat(6755399441055744.0);  // 1.5 * 2^52
        const VD scaled = v * Splat(256.0);
        const VD rounded = (scaled + magic) - magic;
        return __builtin_convertvector(rounded, VI);
    }

    struct Constants {
        VD m[4][4];
        VD xScale, xOffset, yScale, yOffset, zScale, zOffset;
        VD xLow, xHigh, yLow, yHigh;
        VD left, right, top, bottom;
        VD minW;
        bool clipDepth, preTransformed;
    };

    static Constants Prepare(const FrontEndConstants& s) {
        Constants c;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) c.m[i][j] = Splat(s.m[i][j]);
        c.xScale = Splat(s.xScale), c.xOffset = Splat(s.xOffset);
        c.yScale = Splat(s.yScale), c.yOffset = Splat(s.yOffset);
        c.zScale = Splat(s.zScale), c.zOffset = Splat(s.zOffset);
        c.xLow = Splat(s.xLow), c.xHigh = Splat(s.xHigh);
        c.yLow = Splat(s.yLow), c.yHigh = Splat(s.yHigh);
        c.left = Splat(s.left), c.right = Splat(s.right);
        c.top = Splat(s.top), c.bottom = Splat(s.bottom);
        c.minW = Splat(s.minW);
        c.clipDepth = s.clipDepth;
        c.preTransformed = s.preTransformed;
        return c;
    }

    // Vertices [0, W) at `data` into entries [at, at + W) of `out`.
    static void Run(const Constants& c, const uint8_t* data, uint32_t stride, const FrontEndOutput& out, size_t at) {
        const VD zero = Splat(0.0);
        VD cx, cy, cz, cw, sx, sy, sz, srhw;
        VL finite;
        const VD x = Load(data, stride, 0), y = Load(data, stride, 4), z = Load(data, stride, 8);
        if (c.preTransformed) {
            const VD rhw = Load(data, stride, 12);
            const VD w = Splat(1.0) / rhw;
            cx = x * w, cy = y * w, cz = z * w, cw = w;
            sx = x, sy = y, sz = z, srhw = rhw;
            finite = Finite(x) & Finite(y) & Finite(z) & Finite(w) & (rhw > zero);
        } else {
            cx = x * c.m[0][0] + y * c.m[1][0] + z * c.m[2][0] + c.m[3][0];
            cy = x * c.m[0][1] + y * c.m[1][1] + z * c.m[2][1] + c.m[3][1];
            cz = x * c.m[0][2] + y * c.m[1][2] + z * c.m[2][2] + c.m[3][2];
            cw = x * c.m[0][3] + y * c.m[1][3] + z * c.m[2][3] + c.m[3][3];
            finite = Finite(cx) & Finite(cy) & Finite(cz) & Finite(cw);
            const VL ahead = cw > zero;
            const VD rhw = Splat(1.0) / cw;
            sx = Select(ahead, c.xOffset + c.xScale * (cx * rhw), zero);
            sy = Select(ahead, c.yOffset + c.yScale * (cy * rhw), zero);
            sz = Select(ahead, c.zOffset + c.zScale * (cz * rhw), zero);
            srhw = Select(ahead, rhw, zero);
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

        Store(out.clip[0] + at, cx);
        Store(out.clip[1] + at, cy);
        Store(out.clip[2] + at, cz);
        Store(out.clip[3] + at, cw);
        Store(out.screen[0] + at, sx);
        Store(out.screen[1] + at, sy);
        Store(out.screen[2] + at, sz);
        Store(out.screen[3] + at, srhw);
        const VI snapX = Snap(Select(snapped, sx, zero)), snapY = Snap(Select(snapped, sy, zero));
        for (int k = 0; k < W; ++k) {
            out.code[at + k] = uint32_t(code[k]);
            out.snapX[at + k] = snapX[k];
            out.snapY[at + k] = snapY[k];
        }
    }

    // Every whole group of W vertices; returns how many vertices it processed.
    static uint32_t RunAll(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                           const FrontEndOutput& out) {
        const Constants c = Prepare(constants);
        uint32_t i = 0;
        for (; i + W <= count; i += W) Run(c, data + size_t(i) * stride, stride, out, i);
        return i;
    }
};
