// The draw calls: every check of their arguments and of the state they draw with,
// then the backend.
#include "platform/d3d8/core/device.h"
#include "platform/d3d8/core/out_of_memory.h"
#include "platform/d3d8/core/present_parameters.h"
#include "platform/d3d8/core/vertex_format.h"

namespace platform::d3d8 {
namespace {

// Most primitives one draw call may ask for.
constexpr UINT kMaxPrimitives = 0xfffff;

}  // namespace

HRESULT Device::Draw(const char* call, D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* data,
                     uint64_t available, UINT stride, const VertexBuffer* buffer, UINT startVertex) {
    if (!inScene_) return Refuse(Refusal::NoScene, call);
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return Refuse(Refusal::PrimitiveType, call);  // points and lines are not drawn
    if (primitiveCount > kMaxPrimitives) return Refuse(Refusal::PrimitiveCount, call);
    VertexLayout layout;
    if (!DecodeVertexFormat(state_.vertexShader, &layout)) return Refuse(Refusal::DrawVertexFormat, call);
    if (state_.render[D3DRS_FILLMODE] != D3DFILL_SOLID) return Refuse(Refusal::FillMode, call);
    if (stride < layout.size) return Refuse(Refusal::StrideTooSmall, call);
    if (primitiveCount == 0) return D3D_OK;
    const uint64_t vertices = VertexCountFor(type, primitiveCount);
    // The last vertex must end inside the data.
    if ((vertices - 1) * stride + layout.size > available) return Refuse(Refusal::VerticesPastEnd, call);
    // A lost backend draws nothing; the call still succeeds, as drawing calls do.
    if (backendLost_) return D3D_OK;
    DecodeDraw(state_, layout, TargetFor(params_), &transformProducts_, &decoded_);
    DrawCall draw;
    draw.state = &state_;
    draw.decoded = &decoded_;
    draw.layout = &layout;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertexCount = uint32_t(vertices);
    draw.vertices = data;
    draw.stride = stride;
    draw.buffer = buffer;
    draw.startVertex = startVertex;
    HRESULT hr = D3D_OK;
    if (RanOutOfMemory([&] { hr = backend_->Draw(draw); })) return LoseToMemory(call);
    if (FAILED(hr)) return Refuse(Refusal::BackendDraw, call, hr);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    constexpr const char* kCall = "DrawPrimitive";
    if (!inScene_) return Refuse(Refusal::NoScene, kCall);
    VertexBuffer* buffer = state_.stream;
    if (!buffer) return Refuse(Refusal::NoStreamSource, kCall);
    const std::vector<uint8_t>& bytes = buffer->Data();
    const uint64_t start = uint64_t(startVertex) * state_.streamStride;
    if (start > bytes.size()) return Refuse(Refusal::StartPastEnd, kCall);
    return Draw(kCall, type, primitiveCount, bytes.data() + start, bytes.size() - start, state_.streamStride, buffer,
                startVertex);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                UINT vertexStride) {
    constexpr const char* kCall = "DrawPrimitiveUP";
    if (!vertexData) return Refuse(Refusal::NullArgument, kCall);
    // The caller's memory has no known end; it must hold what it asks to draw.
    const HRESULT hr = Draw(kCall, type, primitiveCount, static_cast<const uint8_t*>(vertexData), UINT64_MAX,
                            vertexStride, nullptr, 0);
    if (FAILED(hr)) return hr;
    // Drawing from user memory leaves stream 0 unset, as callers of this interface expect.
    Rebind(&state_.stream, nullptr);
    state_.streamStride = 0;
    return D3D_OK;
}

}  // namespace platform::d3d8
