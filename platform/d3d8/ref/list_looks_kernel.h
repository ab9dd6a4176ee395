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

// Two vectors of T lanes: the window of 4T entries the triangles' 3T are picked from.
template <int T>
struct ListLookWindow;
template <>
struct ListLookWindow<4> {
    typedef int VT2 __attribute__((vector_size(32)));
};
template <>
struct ListLookWindow<8> {
    typedef int VT2 __attribute__((vector_size(64)));
};

struct ListLooksKernel {
    static constexpr int T = ListLookIsa::T;
    typedef ListLookIsa::VT VT;
    typedef ListLookWindow<T>::VT2 VT2;

    static VT Splat(int v) {
        VT r;
        for (int k = 0; k < T; ++k) r[k] = v;
        return r;
    }

    // Lane k is entry 3k + J of the 3T entries from `p` (which reads 4T).
    template <int J>
    static VT Corner(const void* p) {
        VT2 a, b;
        __builtin_memcpy(&a, p, sizeof a);
        __builtin_memcpy(&b, static_cast<const uint8_t*>(p) + sizeof a, sizeof b);
        if constexpr (T == 4) {
            return __builtin_shufflevector(a, b, J, 3 + J, 6 + J, 9 + J);
        } else {
            return __builtin_shufflevector(a, b, J, 3 + J, 6 + J, 9 + J, 12 + J, 15 + J, 18 + J, 21 + J);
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

    static uint32_t Run(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
        const VT notSnapped = Splat(int(kClipPlaneBits | kNotFiniteBit)), zero = Splat(0);
        const VT keep = Splat(int(in.keep));
        uint32_t n = 0, t = 0;
        for (; t + T <= in.count && 3 * size_t(t) + 4 * T <= in.room; t += T) {
            const size_t i = 3 * size_t(t);
            const VT c0 = Corner<0>(in.code + i), c1 = Corner<1>(in.code + i), c2 = Corner<2>(in.code + i);
            const VT x0 = Corner<0>(in.snapX + i), x1 = Corner<1>(in.snapX + i), x2 = Corner<2>(in.snapX + i);
            const VT y0 = Corner<0>(in.snapY + i), y1 = Corner<1>(in.snapY + i), y2 = Corner<2>(in.snapY + i);
            const VT clip = ((c0 | c1 | c2) & notSnapped) != zero;
            const VT outside = (c0 & c1 & c2) != zero;
            VT spanX, spanY;
            const VT mx = Axis(in.byColumn, Min(Min(x0, x1), x2), Max(Max(x0, x1), x2), &spanX);
            const VT my = Axis(in.byRow, Min(Min(y0, y1), y2), Max(Max(y0, y1), y2), &spanY);
            const VT empty = (spanX | spanY) >> 31;  // all ones when a span is empty
            const VT covers = (mx & my & ~empty & keep) != zero;
            for (uint32_t m = ListLookIsa::Mask(clip | (~outside & covers)); m != 0; m &= m - 1)
                look[n++] = t + uint32_t(__builtin_ctz(m));
        }
        *looks = n;
        return t;
    }
};
