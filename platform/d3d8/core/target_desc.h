// The back buffer a backend makes.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// The core has checked it against the backend's answers.
struct TargetDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
};

}  // namespace platform::d3d8
