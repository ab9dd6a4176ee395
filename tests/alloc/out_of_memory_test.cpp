// A reference device whose allocations fail answers as a device out of memory does,
// and comes back after a Reset: device creation and Reset answer
// D3DERR_OUTOFVIDEOMEMORY for a back buffer they cannot allocate; a draw, a clear
// or a present that cannot allocate answers E_OUTOFMEMORY and leaves the device
// lost until a Reset. Nothing throws out of a device call, whichever thread of the
// device the allocation failed on.
#include <gtest/gtest.h>

#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/window_services.h"
#include "tests/alloc/allocation_hooks.h"
#include "tests/alloc/frame.h"
#include "tests/support/present_params.h"
#include "tests/support/test_windows.h"

namespace {

using platform::d3d8::ref::RasterPath;
using tessary::testing::CountingDirect3D;
using tessary::testing::FailingAllocations;
using tessary::testing::Frame;
using tessary::testing::KeepingWindows;
using tessary::testing::PresentParams;
using tessary::testing::ScreenVertex;

constexpr size_t kEveryAllocation = 1;
constexpr size_t kLargeAllocations = 1 << 20;

struct Rig {
    CountingDirect3D d3d;
    KeepingWindows windows;
    IDirect3DDevice8* device = nullptr;

    HRESULT Create(D3DPRESENT_PARAMETERS params) {
        return platform::d3d8::ref::CreateDeviceWithServices(&d3d, 0, KeepingWindows::kWindow,
                                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, windows,
                                                             &device);
    }
    ~Rig() {
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "references left on the device";
        }
        EXPECT_EQ(d3d.refs, 1u) << "references left on the Direct3D object";
    }
};

D3DPRESENT_PARAMETERS Small() { return PresentParams(TRUE, 320, 200, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES); }

// The picture of one frame on a device that never ran out of memory.
platform::display::Image GoodFrame() {
    Rig rig;
    EXPECT_EQ(rig.Create(Small()), D3D_OK);
    Frame(rig.device).Draw();
    return rig.windows.last;
}

// After a failure: the device waits for a Reset, and once reset draws as if nothing
// had happened.
void ExpectLostThenMended(Rig& rig, const platform::display::Image& good) {
    EXPECT_EQ(rig.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(rig.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS params = Small();
    ASSERT_EQ(rig.device->Reset(&params), D3D_OK);
    EXPECT_EQ(rig.device->TestCooperativeLevel(), D3D_OK);
    Frame(rig.device).Draw();
    EXPECT_EQ(rig.windows.last.pixels, good.pixels) << "the frame after the Reset differs";
}

TEST(OutOfMemory, DeviceCreationWithoutRoomForTheBackBuffer) {
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_16_SAMPLES}) {
        SCOPED_TRACE(samples);
        Rig rig;
        HRESULT hr;
        {
            FailingAllocations failing(kLargeAllocations);
            hr = rig.Create(PresentParams(TRUE, 1920, 1080, D3DFMT_X8R8G8B8, samples));
        }
        EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(rig.device, nullptr);
        // Every allocation failing fails the device object as well.
        {
            FailingAllocations failing(kEveryAllocation);
            hr = rig.Create(Small());
        }
        EXPECT_TRUE(hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY) << std::hex << hr;
        EXPECT_EQ(rig.device, nullptr);
    }
}

TEST(OutOfMemory, ResetWithoutRoomForTheBackBuffer) {
    const platform::display::Image good = GoodFrame();
    Rig rig;
    ASSERT_EQ(rig.Create(Small()), D3D_OK);
    D3DPRESENT_PARAMETERS large = PresentParams(TRUE, 1920, 1080, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_16_SAMPLES);
    HRESULT hr;
    {
        FailingAllocations failing(kLargeAllocations);
        hr = rig.device->Reset(&large);
    }
    EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
    ExpectLostThenMended(rig, good);
}

TEST(OutOfMemory, CallsThatCannotAllocateLoseTheDeviceUntilAReset) {
    const platform::display::Image good = GoodFrame();
    const ScreenVertex triangle[3] = {{10, 10, 0.5f, 1, 0xffff0000}, {300, 20, 0.5f, 1, 0xff00ff00},
                                      {40, 190, 0.5f, 1, 0xff0000ff}};
    struct Case {
        const char* call;
        RasterPath path;
    };
    for (const Case c : {Case{"DrawPrimitiveUP", RasterPath::Fast}, Case{"DrawPrimitiveUP", RasterPath::Scalar},
                         Case{"Present", RasterPath::Fast}, Case{"Clear", RasterPath::Fast}}) {
        SCOPED_TRACE(testing::Message() << c.call << (c.path == RasterPath::Fast ? ", fast path" : ", scalar path"));
        platform::d3d8::ref::SetRasterPath(c.path);
        Rig rig;
        ASSERT_EQ(rig.Create(Small()), D3D_OK);
        // A clear before, so that what fails below is the backend's work.
        ASSERT_EQ(rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
        ASSERT_EQ(rig.device->BeginScene(), D3D_OK);
        tessary::testing::UseVertexColour(rig.device);
        rig.device->SetVertexShader(tessary::testing::kScreenFvf);
        const std::string call = c.call;
        HRESULT hr = D3D_OK;
        if (call == "DrawPrimitiveUP") {
            FailingAllocations failing(kEveryAllocation);
            hr = rig.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]);
        } else {
            // The draw is queued; the call that draws it cannot allocate.
            ASSERT_EQ(rig.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]), D3D_OK);
            ASSERT_EQ(rig.device->EndScene(), D3D_OK);
            FailingAllocations failing(kEveryAllocation);
            hr = call == "Present" ? rig.device->Present(nullptr, nullptr, nullptr, nullptr)
                                   : rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff808080, 1, 0);
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        if (call == "DrawPrimitiveUP") rig.device->EndScene();
        ExpectLostThenMended(rig, good);
    }
    platform::d3d8::ref::SetRasterPath(RasterPath::Fast);
}

TEST(OutOfMemory, OnTheDevicesOwnThreads) {
    const platform::display::Image good = GoodFrame();
    platform::d3d8::ref::SetThreadCount(4);
    // A fresh device's first frame grows the front end's storage on whichever thread
    // takes each batch; the pool's threads cannot.
    Rig rig;
    ASSERT_EQ(rig.Create(Small()), D3D_OK);
    const uint64_t failedBefore = FailingAllocations::Failed();
    HRESULT hr = D3D_OK;
    {
        Frame frame(rig.device);
        FailingAllocations failing(kEveryAllocation, true);
        for (int attempt = 0; attempt < 20 && SUCCEEDED(hr); ++attempt) {
            rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
            rig.device->BeginScene();
            tessary::testing::UseVertexColour(rig.device);
            rig.device->SetVertexShader(tessary::testing::kScreenFvf);
            std::vector<ScreenVertex> many;
            for (int i = 0; i < 30000; ++i) {
                const float x = float(i % 300), y = float((i / 300) % 190);
                for (const auto& p : {std::pair{x, y}, {x + 8, y}, {x, y + 8}})
                    many.push_back({p.first, p.second, 0.5f, 1, 0xff000000u | uint32_t(i)});
            }
            rig.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 30000, many.data(), sizeof many[0]);
            rig.device->EndScene();
            hr = rig.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    ASSERT_GT(FailingAllocations::Failed(), failedBefore) << "no allocation of a pool thread was made to fail";
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    ExpectLostThenMended(rig, good);
    platform::d3d8::ref::SetThreadCount(0);
}

}  // namespace
