/*
 * Creates a device over the fixture's own Direct3D object and window services, draws
 * pretransformed vertices with it and reads back whole frames or single samples. Create must come
 * first, since the state, drawing and reading calls all use the device it stores. It leaves a
 * scene open, so tests can draw at once.
 */
#include "ref_fixture.h"
#include "tests/support/present_params.h"
#include "tests/support/release_device.h"

namespace reftest {

using namespace platform::d3d8::ref;

D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples) {
    return tessary::testing::PresentParams(TRUE, width, height, format, samples);
}

void RefDeviceTest::TearDown() {
    tessary::testing::ReleaseTestDevice(&device, d3d);
}

// The parameters are taken by value, so whatever creation writes into them does not reach the
// caller.
HRESULT RefDeviceTest::CreateWith(HWND focus, D3DPRESENT_PARAMETERS params, IDirect3DDevice8** out) {
    return CreateDeviceWithServices(&d3d, 0, focus, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, windows, out);
}

void RefDeviceTest::Create(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples) {
    ASSERT_EQ(CreateWith(nullptr, WindowedParams(width, height, format, samples), &device), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

void RefDeviceTest::UseVertexColour() { tessary::testing::UseVertexColour(device); }

void RefDeviceTest::UseAdditiveVertexColour() {
    // This comes first because it turns blending off; the states below then switch it on.
    UseVertexColour();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

void RefDeviceTest::DrawScreen(D3DPRIMITIVETYPE type, const std::vector<ScreenVertex>& v) {
    ASSERT_EQ(device->SetVertexShader(kScreenFvf), D3D_OK);
    // Six vertices make 2 triangles as a list, but 4 as a strip or fan, which need at least three
    // vertices. Other types leave the count at 0.
    UINT count = 0;
    if (type == D3DPT_TRIANGLELIST) count = UINT(v.size() / 3);
    if (type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN) count = UINT(v.size() - 2);
    ASSERT_EQ(device->DrawPrimitiveUP(type, count, v.data(), sizeof(ScreenVertex)), D3D_OK);
}

void RefDeviceTest::DrawTriangles(const std::vector<Point>& points, D3DCOLOR colour) {
    std::vector<ScreenVertex> v;
    // Coordinates narrow from double to float here, so edge tests need positions that a float
    // holds exactly.
    for (const Point& p : points) v.push_back({float(p.x), float(p.y), 0.5f, 1.0f, colour});
    DrawScreen(D3DPT_TRIANGLELIST, v);
}

void RefDeviceTest::Clear(D3DCOLOR colour) { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1, 0), D3D_OK); }

Image RefDeviceTest::Frame() {
    Image image;
    EXPECT_EQ(ReadBackBuffer(device, &image), D3D_OK);
    return image;
}

std::vector<D3DCOLOR> RefDeviceTest::Samples(uint32_t x, uint32_t y) {
    PixelSamples s;
    EXPECT_EQ(ReadPixelSamples(device, x, y, &s), D3D_OK);
    return s.colours;
}

std::vector<D3DCOLOR> RefDeviceTest::AllSamples(uint32_t width, uint32_t height) {
    std::vector<D3DCOLOR> all;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const std::vector<D3DCOLOR> s = Samples(x, y);
            // With n samples a pixel, sample s of (x, y) lands at (y * width + x) * n + s: for
            // width 4 and n = 4, pixel (1, 2) starts at 36.
            all.insert(all.end(), s.begin(), s.end());
        }
    return all;
}

uint32_t RefDeviceTest::Pixel(uint32_t x, uint32_t y) {
    // Each call reads the whole frame back, and x and y must lie inside it.
    const Image image = Frame();
    return image.pixels[size_t(y) * image.width + x];
}

int RefDeviceTest::LitPixels() {
    int lit = 0;
    for (uint32_t p : Frame().pixels) lit += p != 0;
    return lit;
}

}  // namespace reftest
