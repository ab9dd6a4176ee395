// The device catalogue as text, for --list-devices.
#pragma once

#include <string>

#include "app/graphics_app.h"

namespace capture {

// Adapters with their desktop mode, their devices with vertex processing, each
// device's fullscreen modes in catalogue order and the multisample types it offers
// in a window. `app` holds a built catalogue and its Direct3D object.
std::string ListDevices(GraphicsApp& app);

}  // namespace capture
