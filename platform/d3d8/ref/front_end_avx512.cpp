// The front end's vector kernels built for AVX-512: 8 vertices, or 16 triangles of a
// list's first look, at a time.
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/front_end_isa.h"

namespace platform::d3d8::ref {
namespace {
// The conversions (front_end_kernel.h) by one instruction each, where the compiler
// would split them in halves.
struct FrontEndConvert {
    typedef double VD __attribute__((vector_size(64)));
    typedef float VF __attribute__((vector_size(32)));
    typedef long long VL __attribute__((vector_size(64)));
    typedef int VI __attribute__((vector_size(32)));
    template <typename To>
    static To Widen(VF f) {
        return __builtin_ia32_cvtps2pd512_mask(f, VD{}, 0xff, 4);  // the current rounding (exact here)
    }
    template <typename To, typename From>
    static To Narrow(From v) {
        return __builtin_ia32_pmovqd512_mask(VL(v), VI{}, 0xff);
    }
};
#include "platform/d3d8/ref/front_end_kernel.h"

// The first look's lanes: 16 triangles at a time, with AVX-512's gather and masks.
struct ListLookIsa {
    static constexpr int T = 16;
    typedef int VT __attribute__((vector_size(64)));
    static VT Gather(const uint32_t* table, VT index) {
        return __builtin_ia32_gathersiv16si(VT{}, table, index, 0xffff, 4);
    }
    static uint32_t Mask(VT flags) { return __builtin_ia32_ptestmd512(flags, flags, 0xffff); }
};
#include "platform/d3d8/ref/list_looks_kernel.h"
}  // namespace

uint32_t FrontEndAvx512(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                    const FrontEndOutput& out) {
    return FrontEndKernel<8>::RunAll(constants, data, stride, count, out);
}

uint32_t ListLooksAvx512(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
    return ListLooksKernel<ListLookIsa::T>::Run(in, look, looks);
}

}  // namespace platform::d3d8::ref
