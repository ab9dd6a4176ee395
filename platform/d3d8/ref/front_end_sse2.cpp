// The front end's vector kernels built for SSE2: 2 vertices, or 4 triangles of a
// list's first look, at a time.
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/front_end_isa.h"

namespace platform::d3d8::ref {
namespace {
// The conversions as the compiler writes them (front_end_kernel.h).
struct FrontEndConvert {
    template <typename To, typename From>
    static To Widen(From f) {
        return __builtin_convertvector(f, To);
    }
    template <typename To, typename From>
    static To Narrow(From v) {
        return __builtin_convertvector(v, To);
    }
};
#include "platform/d3d8/ref/front_end_kernel.h"

// The first look's lanes: 4 triangles at a time; SSE2 has no gather.
struct ListLookIsa {
    static constexpr int T = 4;
    typedef int VT __attribute__((vector_size(16)));
    static VT Gather(const uint32_t* table, VT index) {
        VT r;
        for (int k = 0; k < T; ++k) r[k] = int(table[index[k]]);
        return r;
    }
    static uint32_t Mask(VT flags) {
        typedef float VF __attribute__((vector_size(16)));
        return uint32_t(__builtin_ia32_movmskps(VF(flags)));
    }
};
#include "platform/d3d8/ref/list_looks_kernel.h"
}  // namespace

uint32_t FrontEndSse2(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                    const FrontEndOutput& out) {
    return FrontEndKernel<2>::RunAll(constants, data, stride, count, out);
}

uint32_t ListLooksSse2(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
    return ListLooksKernel<ListLookIsa::T>::Run(in, look, looks);
}

}  // namespace platform::d3d8::ref
