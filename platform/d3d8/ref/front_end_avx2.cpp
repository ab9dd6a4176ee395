// The front end's vector kernels built for AVX2: 4 vertices, or 8 triangles of a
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

// The first look's lanes: 8 triangles at a time, with AVX2's gather.
struct ListLookIsa {
    static constexpr int T = 8;
    typedef int VT __attribute__((vector_size(32)));
    static VT Gather(const uint32_t* table, VT index) {
        const VT all = {-1, -1, -1, -1, -1, -1, -1, -1};
        return __builtin_ia32_gathersiv8si(VT{}, reinterpret_cast<const int*>(table), index, all, 4);
    }
    static uint32_t Mask(VT flags) {
        typedef float VF __attribute__((vector_size(32)));
        return uint32_t(__builtin_ia32_movmskps256(VF(flags)));
    }
};
#include "platform/d3d8/ref/list_looks_kernel.h"
}  // namespace

uint32_t FrontEndAvx2(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                    const FrontEndOutput& out) {
    return FrontEndKernel<4>::RunAll(constants, data, stride, count, out);
}

uint32_t ListLooksAvx2(const ListLookInput& in, uint32_t* look, uint32_t* looks) {
    return ListLooksKernel<ListLookIsa::T>::Run(in, look, looks);
}

}  // namespace platform::d3d8::ref
