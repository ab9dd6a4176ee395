// The vector kernel of the first look at a triangle list (list_looks.h), T
// triangles at a time, written once with the compiler's vector types and compiled
// once per instruction set (front_end_*.cpp). As front_end_kernel.h, include it only
// inside an unnamed namespace; it calls no function from outside. The including
// file first defines `ListLookIsa`: the lane count T, the vector type VT (T int32
// lanes), and the two operations the vector types do not offer:
//   VT Gather(const uint32_t* table, VT index): lane k is table[index[k]];
//   uint32_t Mask(VT flags): bit k is set when lane k is all ones (lanes are all
//   ones or zero).
//
// Per triangle it works out what the scalar first look works out (list_looks.cpp),
// in int32 lanes: snapped coordinates lie in the guard band (or are 0), far inside
// int32, so negating and shifting them gives the values the scalar int64 code gives.
// The area and edge values are only used for boxes that span less than 16 lattice
// steps (256 snapped units) each way, where every difference of coordinates is
// below 512 and so every product and sum is exact in int32; elsewhere they wrap
// (unsigned arithmetic) and are not used.

// The kernel's vectors: T int32 lanes, and two vectors of T lanes (the window of 4T
// entries that 3T are picked from, for T up to 8).
template <int T>
struct ListLookVectors;
template <>
struct ListLookVectors<4> {
    typedef int VT __attribute__((vector_size(16)));
    typedef int VT2 __attribute__((vector_size(32)));
};
template <>
struct ListLookVectors<8> {
    typedef int VT __attribute__((vector_size(32)));
    typedef int VT2 __attribute__((vector_size(64)));
};
template <>
struct ListLookVectors<16> {
    typedef int VT __attribute__((vector_size(64)));
    typedef int VT2 __attribute__((vector_size(128)));  // not used: 16 lanes pick from two windows of two VT
};

template <int T>
struct ListLooksKernel {
    typedef typename ListLookVectors<T>::VT VT;
    typedef typename ListLookVectors<T>::VT2 VT2;

    typedef unsigned VU __attribute__((vector_size(sizeof(VT))));

    static VT Splat(int v) {
        VT r{};
        for (int k = 0; k < T; ++k) r[k] = v;
        return r;
    }

    // a * b - c * d, wrapping.
    static VT Cross(VT a, VT b, VT c, VT d) { return VT(VU(a) * VU(b) - VU(c) * VU(d)); }

    // Lane k is entry 3k + J of the 3T entries from `p` (which reads 4T).
    template <int J>
    static VT Corner(const void* p) {
        if constexpr (T == 16) {
            // Lanes 0-7 from entries [0, 32), lanes 8-15 from entries [24, 56).
            const uint8_t* bytes = static_cast<const uint8_t*>(p);
            VT a, b, c, d;
            __builtin_memcpy(&a, bytes, sizeof a);
            __builtin_memcpy(&b, bytes + 64, sizeof b);
            __builtin_memcpy(&c, bytes + 96, sizeof c);
            __builtin_memcpy(&d, bytes + 160, sizeof d);
            const VT low = __builtin_shufflevector(a, b, J, 3 + J, 6 + J, 9 + J, 12 + J, 15 + J, 18 + J, 21 + J, -1, -1,
                                                   -1, -1, -1, -1, -1, -1);
            const VT high = __builtin_shufflevector(c, d, -1, -1, -1, -1, -1, -1, -1, -1, J, 3 + J, 6 + J, 9 + J,
                                                    12 + J, 15 + J, 18 + J, 21 + J);
            return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, 28, 29, 30, 31);
        } else {
            VT2 a, b;
            __builtin_memcpy(&a, p, sizeof a);
            __builtin_memcpy(&b, static_cast<const uint8_t*>(p) + sizeof a, sizeof b);
            if constexpr (T == 4) {
                return __builtin_shufflevector(a, b, J, 3 + J, 6 + J, 9 + J);
            } else {
                return __builtin_shufflevector(a, b, J, 3 + J, 6 + J, 9 + J, 12 + J, 15 + J, 18 + J, 21 + J);
            }
        }
    }

    // 16 int32 entries, held in vectors, and lane k of Lookup(t, s) is entry s[k]
    // (each < 16) of t.
    struct Table16 {
        VT part[16 / T];
    };
    static Table16 Table(const int32_t* entries) {
        Table16 t;
        __builtin_memcpy(t.part, entries, sizeof t.part);
        return t;
    }
    static VT Lookup(const Table16& t, VT s) {
        // __builtin_shuffle takes each index modulo 2T.
        if constexpr (T == 16) {
            return __builtin_shuffle(t.part[0], s);
        } else if constexpr (T == 8) {
            return __builtin_shuffle(t.part[0], t.part[1], s);
        } else {
            const VT low = __builtin_shuffle(t.part[0], t.part[1], s);
            const VT high = __builtin_shuffle(t.part[2], t.part[3], s);
            return s < Splat(8) ? low : high;
        }
    }

    static VT Min(VT a, VT b) { return a < b ? a : b; }
    static VT Max(VT a, VT b) { return a > b ? a : b; }

    // The candidates of one axis (SampleBoxTest::Candidates): `low` and `high` are
    // the box's least and greatest snapped coordinate; `span` is set to its span of
    // the 1/16 pixel lattice.
    static VT Axis(const uint32_t* table, VT low, VT high, VT* span) {
        const VT q0 = -((-low) >> 4), q1 = high >> 4;
        *span = q1 - q0;
        const VT clamped = Min(Max(*span, Splat(0)), Splat(15));
        return ListLookIsa::Gather(table, ((q0 & Splat(15)) << 4) | clamped);
    }

    // Whether each triangle (corners x, y, clockwise) covers one of the kept
    // candidates `cands` of its box, as MayCoverSample decides it for a box whose
    // least lattice point is (qx0, qy0).
    static VT Covers(const ListLookInput& in, const Table16& oxs, const Table16& oys, const VT (&x)[3],
                     const VT (&y)[3], VT cands, VT qx0, VT qy0) {
        const VT zero = Splat(0);
        VT dx[3], dy[3], bias[3];
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            dx[i] = x[k] - x[j];
            dy[i] = y[k] - y[j];
            bias[i] = ~(((dy[i] == zero) & (dx[i] > zero)) | (dy[i] < zero));  // 0 or -1
        }
        // Whether the lanes' sample s (each < 16) is covered: the one lattice point in
        // the box at the sample's offset within a pixel, against the three edges.
        auto covered = [&](VT s) {
            const VT ox = Lookup(oxs, s), oy = Lookup(oys, s);
            const VT px = (qx0 + ((ox - qx0) & Splat(15))) * Splat(16);
            const VT py = (qy0 + ((oy - qy0) & Splat(15))) * Splat(16);
            VT inside = Splat(-1);
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                inside &= Cross(dx[i], py - y[j], dy[i], px - x[j]) + bias[i] >= zero;
            }
            return inside;
        };
        // Most boxes have one or two candidates: each lane tests its lowest two (a
        // lane without one tests sample 0 and drops the outcome). The sample of a
        // lone bit is the exponent of the bit as a float.
        typedef float VTF __attribute__((vector_size(sizeof(VT))));
        VT covered2 = zero, rest = cands;
        for (int n = 0; n < 2; ++n) {
            const VT low = rest & -rest;
            const VTF f = __builtin_convertvector(low, VTF);
            VT bits;
            __builtin_memcpy(&bits, &f, sizeof bits);
            const VT s = ((bits >> 23) - Splat(127)) & Splat(15);
            covered2 |= (low != zero) & covered(s);
            rest &= ~low;
        }
        // The lanes with more candidates, sample by sample.
        if (ListLookIsa::Mask(rest != zero) != 0) {
            for (uint32_t b = in.keep & 0xffff; b != 0; b &= b - 1) {
                const int s = __builtin_ctz(b);
                const VT has = (rest & Splat(1 << s)) != zero;
                if (ListLookIsa::Mask(has) != 0) covered2 |= has & covered(Splat(s));
            }
        }
        return covered2;
    }

    static uint32_t Run(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
        const VT notSnapped = Splat(int(kClipPlaneBits | kNotFiniteBit)), zero = Splat(0);
        const VT keep = Splat(int(in.keep));
        const VT cullNegative = Splat(in.cull == 1 ? -1 : 0), cullPositive = Splat(in.cull == 2 ? -1 : 0);
        const Table16 oxs = Table(in.ox), oys = Table(in.oy);
        uint32_t n = 0, t = 0;
        for (; t + T <= in.count && 3 * size_t(t) + 4 * T <= in.room; t += T) {
            const size_t i = 3 * size_t(t);
            const VT c0 = Corner<0>(in.code + i), c1 = Corner<1>(in.code + i), c2 = Corner<2>(in.code + i);
            const VT x0 = Corner<0>(in.snapX + i), x1 = Corner<1>(in.snapX + i), x2 = Corner<2>(in.snapX + i);
            const VT y0 = Corner<0>(in.snapY + i), y1 = Corner<1>(in.snapY + i), y2 = Corner<2>(in.snapY + i);
            const VT clip = ((c0 | c1 | c2) & notSnapped) != zero;
            const VT outside = (c0 & c1 & c2) != zero;
            VT spanX, spanY;
            const VT xMin = Min(Min(x0, x1), x2), yMin = Min(Min(y0, y1), y2);
            const VT mx = Axis(in.byColumn, xMin, Max(Max(x0, x1), x2), &spanX);
            const VT my = Axis(in.byRow, yMin, Max(Max(y0, y1), y2), &spanY);
            const VT empty = (spanX | spanY) >> 31;  // all ones when a span is empty
            const VT cands = mx & my & ~empty & keep;
            VT closer = clip | (~outside & (cands != zero));
            // Of those inside the clip planes with small boxes, the flat, the culled
            // and those that cover no sample are left out.
            const VT small = (spanX < Splat(15)) & (spanY < Splat(15)) & ~clip;
            if (ListLookIsa::Mask(closer & small) != 0) {
                // OrderSnappedTriangle: corners 1 and 2 swap where the area is below 0.
                const VT area = Cross(x1 - x0, y2 - y0, y1 - y0, x2 - x0);
                const VT flip = area < zero;
                const VT x[3] = {x0, flip ? x2 : x1, flip ? x1 : x2};
                const VT y[3] = {y0, flip ? y2 : y1, flip ? y1 : y2};
                const VT kept = (area != zero) & ~(cullNegative & flip) & ~(cullPositive & (area > zero));
                const VT qx0 = -((-xMin) >> 4), qy0 = -((-yMin) >> 4);
                closer &= ~small | (kept & Covers(in, oxs, oys, x, y, cands, qx0, qy0));
            }
            for (uint32_t m = ListLookIsa::Mask(closer); m != 0; m &= m - 1) look[n++] = t + uint32_t(__builtin_ctz(m));
        }
        *looks = n;
        return t;
    }
};
