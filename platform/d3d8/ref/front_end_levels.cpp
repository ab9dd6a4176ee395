/*
 * Decides which vector kernels the fast path may use by running each candidate against the scalar
 * path on generated input. BestFrontEndLevel walks the levels through ChooseFrontEndLevel, which
 * asks ProcessorOffers first and KernelsAgree second. KernelsAgree feeds one generator through the
 * vertex comparison and then the triangle comparison, and a single differing value rejects the
 * level. A null kernel pointer stands for the scalar path, both in KernelsOf and in the reference
 * runs.
 */
#include "platform/d3d8/ref/front_end_levels.h"

#include <vector>

#include "platform/d3d8/ref/front_end.h"
#include "platform/d3d8/ref/front_end_isa.h"
#include "platform/d3d8/ref/kernel_inputs.h"
#include "platform/d3d8/ref/list_looks.h"

namespace platform::d3d8::ref {
namespace {

constexpr FrontEndKernels kSse2{&FrontEndSse2, &ListLooksSse2};
constexpr FrontEndKernels kAvx2{&FrontEndAvx2, &ListLooksAvx2};
constexpr FrontEndKernels kAvx512{&FrontEndAvx512, &ListLooksAvx512};

// The kernels' tails are every count below two groups of the widest kernel (16
// triangles of a first look); the whole run has several groups.
constexpr uint32_t kMostCount = 70;
constexpr uint32_t kRuns = 16;

bool FrontEndAgrees(const FrontEndKernels& kernels, KernelInputs& in) {
    FrontEndVertices want, got;
    want.Reserve(kMostCount);
    got.Reserve(kMostCount);
    for (uint32_t run = 0; run < kRuns; ++run) {
        const VertexRun r = in.Vertices(kMostCount);
        const FrontEndSetup setup{&r.layout, &r.transform, &r.clip};
        // Steps by 1 up to 34 and then by 36, so the counts are 1, 2, ... 34 and finally 70.
        for (uint32_t count = 1; count <= kMostCount; count += count < 34 ? 1 : 36) {
            RunFrontEndWith(nullptr, setup, r.data.data(), r.stride, count, &want, 0);
            RunFrontEndWith(&kernels, setup, r.data.data(), r.stride, count, &got, 0);
            for (uint32_t i = 0; i < count; ++i)
                if (got.code[i] != want.code[i] || got.snapX[i] != want.snapX[i] || got.snapY[i] != want.snapY[i])
                    return false;
        }
    }
    return true;
}

bool ListLooksAgree(const FrontEndKernels& kernels, KernelInputs& in) {
    FrontEndVertices v;
    v.Reserve(3 * kMostCount);
    std::vector<uint32_t> want(kMostCount), got(kMostCount);
    for (const RasterConfig& config : KernelInputs::Patterns()) {
        const SampleBoxTest box(config);
        const TilePattern pattern(config);
        for (D3DCULL cull : {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}) {
            in.Triangles(kMostCount, &v);
            for (uint32_t count = 1; count <= kMostCount; count += count < 34 ? 1 : 36) {
                const uint32_t n = ListLooksWith(nullptr, v, count, pattern, box, cull, want.data());
                // A different number of looks is already a disagreement; with equal n the entries
                // must also match in order.
                if (ListLooksWith(&kernels, v, count, pattern, box, cull, got.data()) != n) return false;
                for (uint32_t i = 0; i < n; ++i)
                    if (got[i] != want[i]) return false;
            }
        }
    }
    return true;
}

}  // namespace

const char* FrontEndLevelName(FrontEndLevel level) {
    switch (level) {
    case FrontEndLevel::Scalar: return "scalar";
    case FrontEndLevel::Sse2: return "SSE2";
    case FrontEndLevel::Avx2: return "AVX2";
    case FrontEndLevel::Avx512: return "AVX-512";
    }
    return "unknown";
}

bool ProcessorOffers(FrontEndLevel level) {
    switch (level) {
    case FrontEndLevel::Scalar:
    case FrontEndLevel::Sse2: return true;
    case FrontEndLevel::Avx2: return __builtin_cpu_supports("avx2");
    case FrontEndLevel::Avx512: return __builtin_cpu_supports("avx512f");
    }
    return false;
}

const FrontEndKernels* KernelsOf(FrontEndLevel level) {
    switch (level) {
    case FrontEndLevel::Sse2: return &kSse2;
    case FrontEndLevel::Avx2: return &kAvx2;
    case FrontEndLevel::Avx512: return &kAvx512;
    default: return nullptr;
    }
}

bool KernelsAgree(const FrontEndKernels& kernels) {
    // The fixed seed gives each level the same vertices. The triangles continue from the state the
    // vertex check left, so changing how many numbers that check draws changes them too.
    KernelInputs in(2463534242u);
    return FrontEndAgrees(kernels, in) && ListLooksAgree(kernels, in);
}

FrontEndLevel BestFrontEndLevel() {
    // The initializer runs on the first call, and other threads arriving meanwhile wait for it.
    // The dereference relies on ChooseFrontEndLevel asking only about Avx512, Avx2 and Sse2, for
    // which KernelsOf is not null.
    static const FrontEndLevel best =
        ChooseFrontEndLevel(ProcessorOffers, [](FrontEndLevel level) { return KernelsAgree(*KernelsOf(level)); });
    return best;
}

}  // namespace platform::d3d8::ref
