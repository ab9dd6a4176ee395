// Shared set-up for the reference device's tests: a device over a counting
// Direct3D object and test window services (tests/support/test_windows.h), and
// calls that draw screen-space triangles and read samples back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/inspect.h"
#include "platform/d3d8/ref/window_services.h"
#include "tests/support/device_calls.h"
#include "tests/support/test_windows.h"

namespace reftest {

using platform::d3d8::ref::CreateDeviceWithServices;
using platform::display::Image;
using tessary::testing::CountingDirect3D;
using tessary::testing::FullscreenCall;
using tessary::testing::TestWindows;

using tessary::testing::kScreenFvf;
using tessary::testing::kTexturedFvf;
using tessary::testing::ScreenVertex;
using tessary::testing::TexturedVertex;

struct Point {
    double x, y;
};

D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8,
                                     D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE);

class RefDeviceTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates a windowed device without a window (it presents nowhere) and opens a scene.
    void Create(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8,
                D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE);
    HRESULT CreateWith(HWND focus, D3DPRESENT_PARAMETERS params, IDirect3DDevice8** out);

    // Colour from the vertices, written as they are (no blending, no culling).
    void UseVertexColour();
    // Additive blending (ONE/ONE) of the vertex colour, no culling.
    void UseAdditiveVertexColour();

    void DrawScreen(D3DPRIMITIVETYPE type, const std::vector<ScreenVertex>& vertices);
    // One triangle per three points, in the given colour, drawn as a list.
    void DrawTriangles(const std::vector<Point>& points, D3DCOLOR colour);
    void Clear(D3DCOLOR colour);

    Image Frame();
    std::vector<D3DCOLOR> Samples(uint32_t x, uint32_t y);
    // Every sample of every pixel of the top left width x height, row by row.
    std::vector<D3DCOLOR> AllSamples(uint32_t width, uint32_t height);
    uint32_t Pixel(uint32_t x, uint32_t y);
    // Number of pixels whose resolved colour is not black.
    int LitPixels();

    CountingDirect3D d3d;
    TestWindows windows;
    IDirect3DDevice8* device = nullptr;
};

}  // namespace reftest
