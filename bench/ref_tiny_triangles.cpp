// The reference device drawing the probe's geometry: 99 tiles of 64 x 64 squares of
// edge 1/8 pixel (8192 triangles each) into a 512 x 384 back buffer, added in one
// colour, then resolved. Reports triangles per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/inspect.h"
#include "platform/d3d8/ref/window_services.h"

namespace {

using namespace platform::d3d8::ref;

// No window system: the device presents nowhere and is never lost.
class NoWindows final : public WindowServices {
public:
    bool IsMinimised(HWND) override { return false; }
    bool HasFocus(HWND) override { return true; }
    bool SetFullscreen(HWND, bool, UINT, const D3DDISPLAYMODE&) override { return true; }
    // False means there is no client area, and both outputs stay unwritten; the benchmark gives
    // the device an explicit back buffer size instead.
    bool ClientSize(HWND, uint32_t*, uint32_t*) override { return false; }
    void Present(HWND, const platform::display::Image&) override {}
    bool DesktopMode(UINT, D3DDISPLAYMODE*) override { return false; }
    void WaitForRefresh(UINT) override {}
};

constexpr UINT kWidth = 512, kHeight = 384;
constexpr int kGrid = 64;
constexpr UINT kTriangles = 2 * kGrid * kGrid;

D3DMATRIX OrthoOffCenter(float left, float right, float bottom, float top) {
    D3DMATRIX m{};
    const float a = 1 / (right - left), c = 1 / (top - bottom);
    m._11 = 2 * a;
    m._22 = 2 * c;
    m._33 = 1;
    m._41 = -(left + right) * a;
    m._42 = -(top + bottom) * c;
    m._44 = 1;
    return m;
}

// Vertices are built and uploaded once, outside the timed loop; an iteration covers the clear, the
// state calls, the 99 draws and the read back.
void BM_RefTinyTriangles(benchmark::State& state) {
    NoWindows windows;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    // The benchmark argument is used directly as the enum value: 0 is no multisampling, 4 and 16
    // are the sample counts. Direct3D 8 allows multisampling only with the discard swap effect set
    // below.
    p.MultiSampleType = D3DMULTISAMPLE_TYPE(state.range(0));
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(CreateDeviceWithServices(nullptr, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, windows,
                                        &device))) {
        state.SkipWithError("device creation failed");
        return;
    }

    // The probe's squares: centred at i + i/64 + 0.53125, j + j/64 + 0.53125, edge 1/8.
    struct Position {
        float x, y, z;
    };
    std::vector<Position> squares;
    const float h = 1.0f / 16;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            // Neighbouring centres are 65/64 pixel apart, so their position within a pixel shifts
            // by 1/64 per square: i = 0 gives 0.53125, i = 1 gives 1.546875, and i = 30 gives
            // exactly 31.
            const float cx = float(i + double(i) / kGrid + 0.53125), cy = float(j + double(j) / kGrid + 0.53125);
            const Position quad[6] = {{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx - h, cy + h, 0},
                                      {cx + h, cy + h, 0}, {cx - h, cy + h, 0}, {cx + h, cy - h, 0}};
            squares.insert(squares.end(), quad, quad + 6);
        }
    }
    IDirect3DVertexBuffer8* vb = nullptr;
    const UINT bytes = UINT(squares.size() * sizeof(Position));
    device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb);
    BYTE* data = nullptr;
    // A size of 0 locks the whole buffer: 24576 vertices of 12 bytes, 294912 bytes.
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, squares.data(), bytes);
    vb->Unlock();

    const int hw = kWidth / 2, hh = kHeight / 2, n = kGrid / 2, pitch = kGrid + 1;
    platform::display::Image image;
    for (auto _ : state) {
        // Only the target is cleared, since the present parameters ask for no depth buffer. Black
        // matters because the draws add to what is there.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ffff);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        device->SetVertexShader(D3DFVF_XYZ);
        device->SetStreamSource(0, vb, sizeof(Position));
        // The tile lattice of the probe: 11 columns by 9 rows at a pitch of 65 pixels.
        for (int cy = -n - 4 * pitch; cy <= hh + kGrid; cy += pitch) {
            for (int cx = -n - 5 * pitch; cx <= hw + kGrid; cx += pitch) {
                // The tile moves by its projection alone; the vertices stay the same. World point
                // (cx, cy) lands at the screen's centre, so world x appears at pixel x - cx + 256.
                // With cx = -32 the grid starts at pixel 288; with cx = -357 it starts at 613,
                // wholly off the right edge.
                const D3DMATRIX proj = OrthoOffCenter(float(cx - hw), float(cx + hw), float(cy + hh), float(cy - hh));
                device->SetTransform(D3DTS_PROJECTION, &proj);
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTriangles);
            }
        }
        // Unbinding drops the device's reference to the buffer, so that the Release at the end is
        // not left waiting on it.
        device->SetStreamSource(0, nullptr, 0);
        device->EndScene();
        ReadBackBuffer(device, &image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // Counts triangles submitted, 99 * 8192 = 811008 an iteration, including those of tiles
    // outside the target. The 99 is written out and must follow the bounds of the lattice loops.
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(state.iterations()) * 99 * kTriangles, benchmark::Counter::kIsRate);
    vb->Release();
    device->Release();
}

BENCHMARK(BM_RefTinyTriangles)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
