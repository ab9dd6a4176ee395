// Once warm, a frame on the reference device allocates nothing: the same draws
// into the same back buffer, cleared, drawn on the fast path's threads, resolved and
// presented, reuse the memory of the frames before. The allocation functions of this
// program count the calls made while a frame runs.
#include <gtest/gtest.h>

#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/window_services.h"
#include "tests/alloc/allocation_hooks.h"
#include "tests/alloc/frame.h"
#include "tests/support/present_params.h"
#include "tests/support/test_windows.h"

namespace {

using tessary::testing::CountingDirect3D;
using tessary::testing::Frame;
using tessary::testing::KeepingWindows;

TEST(WarmFrame, AllocatesNothing) {
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_16_SAMPLES}) {
        for (uint32_t threads : {1u, 3u}) {
            platform::d3d8::ref::SetThreadCount(threads);
            CountingDirect3D d3d;
            KeepingWindows windows;
            D3DPRESENT_PARAMETERS params = tessary::testing::PresentParams(TRUE, 320, 200, D3DFMT_X8R8G8B8, samples);
            IDirect3DDevice8* device = nullptr;
            ASSERT_EQ(platform::d3d8::ref::CreateDeviceWithServices(&d3d, 0, KeepingWindows::kWindow,
                                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                                                   windows, &device),
                      D3D_OK);
            {
                Frame frame(device);
                frame.Draw();
                frame.Draw();  // warm
                tessary::testing::CountAllocations(true);
                frame.Draw();
                tessary::testing::CountAllocations(false);
                EXPECT_EQ(tessary::testing::CountedAllocations(), 0u) << samples << " samples on " << threads << " threads";
                EXPECT_EQ(windows.presents, 3);
            }
            EXPECT_EQ(device->Release(), 0u);
        }
    }
    platform::d3d8::ref::SetThreadCount(0);
}

}  // namespace
