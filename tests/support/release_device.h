// The end of a device test: the device released and every reference accounted for.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d8/d3d8.h"
#include "tests/support/test_windows.h"

namespace tessary::testing {

// Ends any open scene on `*device` and releases it, expecting that the test left no
// other references to it, then that the device gave back its reference to `d3d`.
// `*device` is null afterwards; nothing is released when it already was.
inline void ReleaseTestDevice(IDirect3DDevice8** device, const CountingDirect3D& d3d) {
    if (*device) {
        (*device)->EndScene();  // ignored when no scene is open
        EXPECT_EQ((*device)->Release(), 0u) << "the test left references to the device";
        *device = nullptr;
    }
    EXPECT_EQ(d3d.refs, 1u) << "the device did not give back its Direct3D reference";
}

}  // namespace tessary::testing
