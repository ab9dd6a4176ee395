// Shared set-up for the reference device's tests: a minimal Direct3D object that
// counts its references, window services whose focus and minimised state a test
// sets (and which record what was presented and which windows went fullscreen),
// and calls that draw screen-space triangles and read samples back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/inspect.h"
#include "platform/d3d8/ref/window_services.h"

namespace reftest {

using platform::d3d8::ref::CreateDeviceWithServices;
using platform::display::Image;

class CountingDirect3D final : public IDirect3D8 {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_NOTAVAILABLE; }
    UINT GetAdapterModeCount(UINT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
        return D3DERR_NOTAVAILABLE;
    }

    ULONG refs = 1;
};

struct FullscreenCall {
    HWND window;
    bool fullscreen;
    uint32_t width, height;
};

class TestWindows final : public platform::d3d8::ref::WindowServices {
public:
    bool IsMinimised(HWND) override { return minimised; }
    bool HasFocus(HWND) override { return focused; }
    void SetFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height) override {
        fullscreenCalls.push_back({window, fullscreen, width, height});
    }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        if (window != knownWindow) return false;
        *width = clientWidth;
        *height = clientHeight;
        return true;
    }
    void Present(HWND window, const Image& image) override {
        presentedTo.push_back(window);
        lastImage = image;
    }
    bool DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0) return false;
        *mode = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
        return true;
    }

    bool minimised = false;
    bool focused = true;
    HWND knownWindow = reinterpret_cast<HWND>(0x10);
    uint32_t clientWidth = 320, clientHeight = 200;
    std::vector<FullscreenCall> fullscreenCalls;
    std::vector<HWND> presentedTo;
    Image lastImage;
};

// Vertex layouts: screen-space with colour (0x044), with colour and texture (0x144),
// and untransformed position only (0x002).
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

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
    uint32_t Pixel(uint32_t x, uint32_t y);
    // Number of pixels whose resolved colour is not black.
    int LitPixels();

    CountingDirect3D d3d;
    TestWindows windows;
    IDirect3DDevice8* device = nullptr;
};

}  // namespace reftest
