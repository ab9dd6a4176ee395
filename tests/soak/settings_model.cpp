// The expected settings: each command moves one setting; the offsets step by 1/32 and
// wrap past either end of the pixel.
#include "tests/soak/settings_model.h"

#include <cstdio>

#include "probe/probe_app.h"

namespace soak {
namespace {

// Offsets kept as whole 32nds, so the model itself never rounds.
float Step(float value, int direction) {
    // With value 0.5 and direction +1, steps is 17, wraps to -15 and gives -0.46875; going down
    // from -0.5, -17 becomes 15. Both 16 and -16 are kept as they are, so a wrap skips the
    // opposite end. Multiples of 1/32 in this range are exact in a float, so the cast drops
    // nothing.
    int steps = static_cast<int>(value * 32.0f) + direction;
    if (steps > 16) steps -= 32;
    if (steps < -16) steps += 32;
    return static_cast<float>(steps) / 32.0f;
}

}  // namespace

void ExpectedSettings::Apply(WORD command) {
    switch (command) {
    case CmdGrid32: gridSize = 32; break;
    case CmdGrid64: gridSize = 64; break;
    case CmdGrid96: gridSize = 96; break;
    case CmdGrid128: gridSize = 128; break;
    case CmdPoint8: pointSize = 1.0f / 8; break;
    case CmdPoint16: pointSize = 1.0f / 16; break;
    case CmdPoint32: pointSize = 1.0f / 32; break;
    case CmdPoint64: pointSize = 1.0f / 64; break;
    // Left and up add to a geometry offset but subtract from a texture offset.
    case CmdGeoUp: geoOffsetY = Step(geoOffsetY, +1); break;
    case CmdGeoDown: geoOffsetY = Step(geoOffsetY, -1); break;
    case CmdGeoLeft: geoOffsetX = Step(geoOffsetX, +1); break;
    case CmdGeoRight: geoOffsetX = Step(geoOffsetX, -1); break;
    case CmdTexLeft: texOffsetX = Step(texOffsetX, -1); break;
    case CmdTexRight: texOffsetX = Step(texOffsetX, +1); break;
    case CmdTexUp: texOffsetY = Step(texOffsetY, -1); break;
    case CmdTexDown: texOffsetY = Step(texOffsetY, +1); break;
    case CmdToggleHighlight: showHighlight = !showHighlight; break;
    case CmdInvertColours: invertColours = !invertColours; break;
    // Cycles 0, 1, 2, 3 and back to 0, so from the starting mode 3 the first step gives 0.
    case CmdNextMode: mode = (mode + 1) % 4; break;
    case CmdModeGeometryOnly: mode = 1; break;
    case CmdModeTextureOnly: mode = 2; break;
    case CmdModeBoth: mode = 0; break;
    case CmdModeThreeSquare: mode = 3; break;
    default: break;
    }
}

std::string CompareSettings(const ExpectedSettings& e, const ProbeApp& app) {
    std::string diff;
    // Equality is exact, with no tolerance: the model's values are integers, flags or binary
    // fractions that convert to double unchanged. Mismatches are appended one after another, so
    // the result lists them all.
    auto differs = [&](const char* name, double want, double got) {
        if (want == got) return;
        char line[128];
        std::snprintf(line, sizeof line, "%s is %g, expected %g; ", name, got, want);
        diff += line;
    };
    differs("mode", e.mode, app.mode);
    differs("gridSize", e.gridSize, app.gridSize);
    differs("pointSize", e.pointSize, app.pointSize);
    // The program's flag is reduced to 0 or 1 first, so any nonzero value counts as true.
    differs("showHighlight", e.showHighlight, app.showHighlight != 0);
    differs("invertColours", e.invertColours, app.invertColours != 0);
    differs("geoOffsetX", e.geoOffsetX, app.geoOffsetX);
    differs("geoOffsetY", e.geoOffsetY, app.geoOffsetY);
    differs("texOffsetX", e.texOffsetX, app.texOffsetX);
    differs("texOffsetY", e.texOffsetY, app.texOffsetY);
    return diff;
}

}  // namespace soak
