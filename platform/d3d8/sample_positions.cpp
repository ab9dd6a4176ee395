/*
 * Answers from the device's Backend if it has one, otherwise from its SamplePositionSource
 * interface, and builds the standard patterns from the reference table.
 */
#include "platform/d3d8/sample_positions.h"

#include "platform/d3d8/inspect.h"
#include "platform/d3d8/ref/sample_positions.h"

namespace platform::d3d8 {

HRESULT GetSamplePositions(IDirect3DDevice8* device, std::vector<SamplePosition>* positions) {
    if (!device || !positions) return D3DERR_INVALIDCALL;
    // Emptied first so that old entries cannot satisfy the non-empty check below.
    positions->clear();
    if (Backend* backend = BackendOf(device)) {
        return backend->SamplePositions(positions) && !positions->empty() ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (auto* source = dynamic_cast<SamplePositionSource*>(device)) return source->ReportSamplePositions(positions);
    return D3DERR_NOTAVAILABLE;
}

std::vector<SamplePosition> StandardSamplePositions(uint32_t samples) {
    // The reference device's table is the standard one (its header says which).
    std::vector<SamplePosition> positions;
    for (const ref::SampleOffset& offset : ref::SamplePattern(samples)) {
        // Offsets count sixteenths of a pixel: 4 becomes 0.25, exactly representable in a float.
        positions.push_back({float(offset.x) / 16, float(offset.y) / 16});
    }
    return positions;
}

}  // namespace platform::d3d8
