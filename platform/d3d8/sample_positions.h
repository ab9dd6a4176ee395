// Where a device says it takes the samples of a pixel, asked through the device
// interface whatever the device is.
//
// Positions are in pixels from the pixel centre, +x right, +y down, in sample order:
// index i is the sample that bit i of D3DRS_MULTISAMPLEMASK selects. Without
// multisampling there is one position.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

struct SamplePosition {
    float x = 0;  // pixels, +x right
    float y = 0;  // pixels, +y down
    bool operator==(const SamplePosition&) const = default;
};

// What a device that is not one of ours (a wrapper around another device) implements
// to answer GetSamplePositions.
class SamplePositionSource {
public:
    // The positions of the samples of the device's back buffer as it stands.
    virtual HRESULT ReportSamplePositions(std::vector<SamplePosition>* positions) = 0;

protected:
    ~SamplePositionSource() = default;
};

// The positions `device` reports for the samples of its back buffer's pixels.
// D3DERR_INVALIDCALL for null arguments; D3DERR_NOTAVAILABLE when the device cannot
// tell.
HRESULT GetSamplePositions(IDirect3DDevice8* device, std::vector<SamplePosition>* positions);

// A sample position of the standard patterns, in 1/16 pixel from the pixel centre.
struct SampleOffset {
    int32_t x;  // 1/16 pixel
    int32_t y;
};

// The standard pattern for `samples` samples (1, 2, 4, 8 or 16; 1 is the pixel
// centre) in its standard order, which is also the order of a pixel's samples and
// the bit order of D3DRS_MULTISAMPLEMASK; an empty span for other counts.
std::span<const SampleOffset> StandardSampleOffsets(uint32_t samples);

// The standard positions for `samples` samples per pixel (1, 2, 4, 8 or 16; 1 is the
// pixel centre) in their standard order; empty for counts without a standard pattern.
std::vector<SamplePosition> StandardSamplePositions(uint32_t samples);

}  // namespace platform::d3d8
