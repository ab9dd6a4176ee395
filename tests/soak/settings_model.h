// What the probe's settings should be after the commands a user gave: the oracle the
// soak compares the running program with.
#pragma once

#include <string>

#include "platform/win/win.h"

class ProbeApp;

namespace soak {

struct ExpectedSettings {
    int mode = 3;  // ThreeSquare
    int gridSize = 64;
    float pointSize = 0.125f;
    bool showHighlight = true;
    bool invertColours = false;
    float geoOffsetX = 0.0f, geoOffsetY = 0.0f, texOffsetX = 0.0f, texOffsetY = 0.0f;

    // Applies a probe command as a user expects it to act; other ids change nothing.
    void Apply(WORD command);
};

// Empty when the program's settings equal `expected`, else what differs.
std::string CompareSettings(const ExpectedSettings& expected, const ProbeApp& app);

}  // namespace soak
