// The probe's commands: each changes one setting, then either rebuilds the
// resources that depend on it or only asks for a frame.
#include "probe/probe_app.h"

namespace {

// One step up; past +0.5 the offset wraps to the other end of the pixel.
void StepUp(float& value) {
    value += OffsetStep;
    if (value > 0.5f) value -= 1.0f;
}

// One step down; past -0.5 the offset wraps to the other end of the pixel.
void StepDown(float& value) {
    value -= OffsetStep;
    if (value < -0.5f) value += 1.0f;
}

}  // namespace

void ProbeApp::Rebuild() {
    redrawWanted = 1;
    // Without a device the new setting is simply used by the next device's resources.
    if (device == nullptr) return;
    if (FAILED(BuildProbeResources())) ReportError(AppErrResourcesFailed, NoticeFatal);
}

bool ProbeApp::ApplyCommand(WORD command) {
    bool rebuild = true;
    switch (command) {
        case CmdGrid32: gridSize = 32; break;
        case CmdGrid64: gridSize = 64; break;
        case CmdGrid96: gridSize = 96; break;
        case CmdGrid128: gridSize = 128; break;
        case CmdPoint8: pointSize = 0.125f; break;
        case CmdPoint16: pointSize = 0.0625f; break;
        case CmdPoint32: pointSize = 0.03125f; break;
        case CmdPoint64: pointSize = 0.015625f; break;
        case CmdGeoUp: StepUp(geoOffsetY); break;
        case CmdGeoDown: StepDown(geoOffsetY); break;
        case CmdGeoLeft: StepUp(geoOffsetX); break;
        case CmdGeoRight: StepDown(geoOffsetX); break;
        case CmdTexLeft: StepDown(texOffsetX); break;
        case CmdTexRight: StepUp(texOffsetX); break;
        case CmdTexUp: StepDown(texOffsetY); break;
        case CmdTexDown: StepUp(texOffsetY); break;
        default: rebuild = false; break;
    }
    if (rebuild) {
        Rebuild();
        return true;
    }
    switch (command) {
        case CmdToggleHighlight: showHighlight = !showHighlight; break;
        case CmdInvertColours: invertColours = !invertColours; break;
        case CmdNextMode: mode = static_cast<ProbeMode>((mode + 1) % 4); break;
        case CmdModeGeometryOnly: mode = GeometryOnly; break;
        case CmdModeTextureOnly: mode = TextureOnly; break;
        case CmdModeBoth: mode = Both; break;
        case CmdModeThreeSquare: mode = ThreeSquare; break;
        default: return false;
    }
    redrawWanted = 1;
    return true;
}

LRESULT ProbeApp::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) ApplyCommand(LOWORD(wParam));
    return GraphicsApp::HandleMessage(window, message, wParam, lParam);
}
