// Present parameters for tests: one back buffer with the discard swap effect, the
// fields that tests vary as arguments, everything else zero.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace tessary::testing {

inline D3DPRESENT_PARAMETERS PresentParams(BOOL windowed, UINT width, UINT height,
                                           D3DFORMAT format = D3DFMT_X8R8G8B8,
                                           D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE,
                                           HWND window = nullptr) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = format;
    params.BackBufferCount = 1;
    params.MultiSampleType = samples;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = windowed;
    return params;
}

}  // namespace tessary::testing
