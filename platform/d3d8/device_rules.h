// What a device says about how it rasterises and samples textures, asked through the
// device interface whatever the device is: the grid it snaps vertex positions to and
// how it rounds onto it, which edges own a sample lying exactly on them, where point
// sampling takes its texel and how finely linear filtering weighs two texels. Each
// is absent where the device does not say (an OpenGL driver tells its sub-pixel bits
// and nothing else of these).
//
// Positions are in pixels from the pixel centre, +x right, +y down.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/sample_positions.h"

namespace platform::d3d8 {

// How a position between two points of the vertex grid is snapped onto it.
enum class SnapRounding {
    NearestEven,  // to the nearer point; halfway to the one whose grid index is even
    NearestUp,    // to the nearer point; halfway to the greater
    NearestDown,  // to the nearer point; halfway to the lesser
    Truncate,     // to the point towards zero
};

// The edges of a shape that own a sample lying exactly on them.
struct TieOwners {
    bool top = false;
    bool left = false;
    bool bottom = false;
    bool right = false;
    bool operator==(const TieOwners&) const = default;
};

struct DeviceRules {
    std::optional<uint32_t> subpixelBits;  // the vertex grid is 2^-bits pixel
    std::optional<SnapRounding> rounding;
    std::optional<TieOwners> tieOwners;
    // The point, from the pixel centre, whose texel point sampling takes.
    std::optional<SamplePosition> textureSample;
    // The bits of the weight linear filtering gives each of two texels; absent when
    // the device does not say, or when it weighs exactly (`filterExact`).
    std::optional<uint32_t> filterWeightBits;
    bool filterExact = false;
};

// What a device that is not one of ours (a wrapper around another device) implements
// to answer GetDeviceRules.
class DeviceRulesSource {
public:
    virtual HRESULT ReportDeviceRules(DeviceRules* rules) = 0;

protected:
    ~DeviceRulesSource() = default;
};

// The rules `device` reports; what it does not say stays absent. D3DERR_INVALIDCALL
// for null arguments; D3DERR_NOTAVAILABLE for a device that cannot be asked (a
// wrapper that is no DeviceRulesSource), with `rules` empty.
HRESULT GetDeviceRules(IDirect3DDevice8* device, DeviceRules* rules);

}  // namespace platform::d3d8
