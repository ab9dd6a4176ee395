// One headless run of the probe: start-up, the device choice, the keys and menu
// commands of the command line, each followed by its frame, then the close box.
#pragma once

#include <string>
#include <vector>

#include "app/graphics_app.h"
#include "options.h"
#include "platform/display/headless_display.h"

namespace capture {

struct CaptureResult {
    enum Outcome { Rendered, UsageError, Failed } outcome = Failed;
    std::string error;                  // why, for UsageError and Failed
    std::vector<std::string> notices;   // warnings the program showed (the reference-device notice)
    platform::display::Image image;     // the last frame the window presented
};

// Runs `app` through its entry point on `display`, which must be the current
// display. Message boxes are answered OK; warnings are kept as notices, error boxes
// make the run fail. The dialog opened for the device choice is answered by
// ChooseInDialog, every later one is cancelled.
CaptureResult RunCapture(GraphicsApp& app, platform::display::HeadlessDisplay& display, const Options& options);

// A message box text on one line.
std::string OneLine(const std::string& text);

}  // namespace capture
