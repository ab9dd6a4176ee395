// The draw calls: argument checks, then the pipeline.
#include "platform/d3d8/ref/device.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {
namespace {

// Most primitives one draw call may ask for.
constexpr UINT kMaxPrimitives = 0xfffff;

}  // namespace

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* data, uint64_t available,
                     UINT stride) {
    if (!inScene_) return D3DERR_INVALIDCALL;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDCALL;  // points and lines are not drawn
    if (primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    DrawSetup setup;
    const HRESULT hr = BuildDrawSetup(state_, target_, &setup);
    if (FAILED(hr)) return hr;
    if (stride < setup.layout.size) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3D_OK;
    const uint64_t vertices = VertexCountFor(type, primitiveCount);
    // The last vertex must end inside the data.
    if ((vertices - 1) * stride + setup.layout.size > available) return D3DERR_INVALIDCALL;
    RunDraw(setup, type, primitiveCount, data, stride, &target_, &scratch_);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!inScene_) return D3DERR_INVALIDCALL;
    VertexBuffer* buffer = state_.stream;
    if (!buffer) return D3DERR_INVALIDCALL;
    const std::vector<uint8_t>& bytes = buffer->Data();
    const uint64_t start = uint64_t(startVertex) * state_.streamStride;
    if (start > bytes.size()) return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, bytes.data() + start, bytes.size() - start, state_.streamStride);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                UINT vertexStride) {
    if (!vertexData) return D3DERR_INVALIDCALL;
    // The caller's memory has no known end; it must hold what it asks to draw.
    const HRESULT hr = Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), UINT64_MAX, vertexStride);
    if (FAILED(hr)) return hr;
    // Drawing from user memory leaves stream 0 unset, as callers of this interface expect.
    Rebind(&state_.stream, nullptr);
    state_.streamStride = 0;
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
