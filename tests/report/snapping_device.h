// A stand-in device for the report: a real device (the reference device, or the
// hardware device) seen through a wrapper that snaps the screen position (x, y) of
// every pre-transformed vertex it draws from the caller's memory (DrawPrimitiveUP,
// the report's only draw) onto a grid of 2^-bits pixel by a chosen rounding, as a
// driver with that grid would, before the real device sees it. For 8 bits or fewer
// the snapped positions lie on the grid of 1/256 pixel that the reference device and
// this machine's driver snap to, which keeps them as they are.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/d3d8/factory.h"

namespace report_test {

enum class Snap {
    NearestEven,
    NearestUp,
    NearestDown,
    Truncate,
    Ceiling,  // up to the next grid point: a rounding no driver uses
};

struct SnappingGrid {
    uint32_t bits = 4;
    Snap rounding = Snap::NearestEven;
    // The device reports this grid and rounding; otherwise it reports the reference
    // device's rules, as a driver that says less than the truth would.
    bool tells = true;
    // y rounds by `rounding` too unless this says otherwise; a device that rounds the
    // axes apart reports no rounding.
    std::optional<Snap> roundingY;
};

// A Direct3D object over the real one whose devices snap as `grid` says.
platform::d3d8::Direct3DFactory SnappingFactory(SnappingGrid grid);

}  // namespace report_test
