// The instruction sets the front end (front_end.h) and a list's first look
// (list_looks.h) have kernels for, and which of them the fast path trusts.
//
// A kernel level decides pictures only after it has shown, on the machine that
// runs it, that it gives the scalar path's values: the first time the fast path
// asks for its level, each level the processor offers is run, widest first, over a
// built-in set of vertices and triangles (positions that reach every branch of the
// kernels: NaN, infinities, huge values, 1/w of zero and below, the guard band,
// snapping ties; triangles tiny and wide, flat, culled and clipped, under each
// sample pattern; every count up to a few vector groups, so the tails run too)
// and compared value by value with the scalar path. The first level that agrees
// is used; one that does not is passed over for the next, down to the scalar path.
#pragma once

#include <initializer_list>

namespace platform::d3d8::ref {

struct FrontEndKernels;

// The scalar stages one vertex at a time, and vector kernels for SSE2 (every x86-64
// processor), AVX2 and AVX-512.
enum class FrontEndLevel { Scalar, Sse2, Avx2, Avx512 };

// "scalar", "SSE2", "AVX2", "AVX-512".
const char* FrontEndLevelName(FrontEndLevel level);

// Whether the processor runs `level`'s instructions (Scalar and Sse2 always).
bool ProcessorOffers(FrontEndLevel level);

// The kernels of `level`; null for Scalar.
const FrontEndKernels* KernelsOf(FrontEndLevel level);

// Whether `kernels` give the scalar path's outcodes, snapped positions and first
// looks on the built-in set.
bool KernelsAgree(const FrontEndKernels& kernels);

// The widest level that `offers(level)` and then `agrees(level)` accept, trying
// AVX-512, AVX2 and SSE2 in turn; Scalar when none does. `agrees` is asked only of
// a level `offers` accepts, so that no kernel runs on a processor without its
// instructions.
template <typename Offers, typename Agrees>
FrontEndLevel ChooseFrontEndLevel(Offers offers, Agrees agrees) {
    for (FrontEndLevel level : {FrontEndLevel::Avx512, FrontEndLevel::Avx2, FrontEndLevel::Sse2})
        if (offers(level) && agrees(level)) return level;
    return FrontEndLevel::Scalar;
}

// The level the fast path uses: ChooseFrontEndLevel with the processor's offer and
// KernelsAgree, decided once per process.
FrontEndLevel BestFrontEndLevel();

}  // namespace platform::d3d8::ref
