#include "platform/d3d8/sample_positions.h"

#include "platform/d3d8/ref/inspect.h"
#include "platform/d3d8/ref/sample_positions.h"

namespace platform::d3d8 {
namespace {

// The reference device uses the standard positions, in 1/16 pixel.
std::vector<SamplePosition> FromSixteenths(std::span<const ref::SampleOffset> pattern) {
    std::vector<SamplePosition> positions;
    for (const ref::SampleOffset& offset : pattern) positions.push_back({offset.x / 16.0f, offset.y / 16.0f});
    return positions;
}

uint32_t SamplesOf(D3DMULTISAMPLE_TYPE type) { return type == D3DMULTISAMPLE_NONE ? 1 : uint32_t(type); }

}  // namespace

HRESULT GetSamplePositions(IDirect3DDevice8* device, std::vector<SamplePosition>* positions) {
    if (!device || !positions) return D3DERR_INVALIDCALL;
    if (auto* source = dynamic_cast<SamplePositionSource*>(device)) return source->ReportSamplePositions(positions);
    if (!ref::IsReferenceDevice(device)) return D3DERR_NOTAVAILABLE;
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return D3DERR_NOTAVAILABLE;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = backBuffer->GetDesc(&desc);
    backBuffer->Release();
    if (FAILED(hr)) return D3DERR_NOTAVAILABLE;
    *positions = FromSixteenths(ref::SamplePattern(SamplesOf(desc.MultiSampleType)));
    return positions->empty() ? D3DERR_NOTAVAILABLE : D3D_OK;
}

std::vector<SamplePosition> StandardSamplePositions(uint32_t samples) {
    return FromSixteenths(ref::SamplePattern(samples));
}

}  // namespace platform::d3d8
