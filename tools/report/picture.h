// The report as a picture: one magnified pixel per sample count, the reported
// positions as rings and the measured ones as dots, each labelled with its index.
#pragma once

#include "platform/display/display.h"
#include "report.h"

namespace report {

// The picture of `report`'s patterns side by side (0x00RRGGBB pixels); false when
// the text layer cannot draw (no font).
bool DrawPicture(const DeviceReport& report, platform::display::Image* image);

}  // namespace report
