// A stand-in device for the report: a real reference device seen through a wrapper
// that moves one sample of one pattern by a known amount. Coverage of that sample is
// drawn with the geometry shifted the other way, so the sample covers as if it sat
// `offset` from its standard place; the wrapper reports the moved position
// (`honest`) or the standard one.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/factory.h"

namespace report_test {

struct MovedSample {
    UINT samples = 4;     // the pattern whose sample moves
    UINT index = 2;       // the sample that moves
    float dx = 0, dy = 0; // pixels
    bool honest = true;   // the device reports the moved position
};

// A Direct3D object over the real one whose devices move `moved` as above.
platform::d3d8::Direct3DFactory MovedSampleFactory(MovedSample moved);

}  // namespace report_test
