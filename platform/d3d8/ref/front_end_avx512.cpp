// The front end's vector kernel built for AVX-512, 8 vertices at a time.
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/front_end_isa.h"

namespace platform::d3d8::ref {
namespace {
#include "platform/d3d8/ref/front_end_kernel.h"
}  // namespace

uint32_t FrontEndAvx512(const FrontEndConstants& constants, const uint8_t* data, uint32_t stride, uint32_t count,
                    const FrontEndOutput& out) {
    return FrontEndKernel<8>::RunAll(constants, data, stride, count, out);
}

}  // namespace platform::d3d8::ref
