/*
 * Tells where samples lie within a pixel, either by asking a device, first through its Backend and
 * then as a SamplePositionSource, or from fixed tables.
 */
#include "platform/d3d8/sample_positions.h"

#include "platform/d3d8/inspect.h"

namespace platform::d3d8 {
namespace {

// Offsets in these tables run from -8 to 7 sixteenths, so each sample stays within half a pixel of
// the centre.
constexpr SampleOffset kOne[] = {{0, 0}};
constexpr SampleOffset kTwo[] = {{4, 4}, {-4, -4}};
constexpr SampleOffset kFour[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr SampleOffset kEight[] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};
constexpr SampleOffset kSixteen[] = {{1, 1},   {-1, -3}, {-3, 2}, {4, -1}, {-5, -2}, {2, 5},  {5, 3},  {3, -5},
                                     {-2, 6},  {0, -7},  {-4, -6}, {-6, 4}, {-8, 0}, {7, -4}, {6, 7}, {-7, -8}};

}  // namespace

std::span<const SampleOffset> StandardSampleOffsets(uint32_t samples) {
    switch (samples) {
    case 1: return kOne;
    case 2: return kTwo;
    case 4: return kFour;
    case 8: return kEight;
    case 16: return kSixteen;
    default: return {};
    }
}

HRESULT GetSamplePositions(IDirect3DDevice8* device, std::vector<SamplePosition>* positions) {
    if (!device || !positions) return D3DERR_INVALIDCALL;
    // Emptied first, so that old entries cannot pass the empty() test below.
    positions->clear();
    if (Backend* backend = BackendOf(device)) {
        return backend->SamplePositions(positions) && !positions->empty() ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Reached only when BackendOf gives null; the source's own result code is passed on unchanged.
    if (auto* source = dynamic_cast<SamplePositionSource*>(device)) return source->ReportSamplePositions(positions);
    return D3DERR_NOTAVAILABLE;
}

std::vector<SamplePosition> StandardSamplePositions(uint32_t samples) {
    std::vector<SamplePosition> positions;
    for (const SampleOffset& offset : StandardSampleOffsets(samples)) {
        // Sixteenths are exact in a float: {-2, -6} becomes (-0.125, -0.375).
        positions.push_back({float(offset.x) / 16, float(offset.y) / 16});
    }
    return positions;
}

}  // namespace platform::d3d8
