// A device set up for measuring: a small windowed back buffer presented into a
// headless window, drawn white on black with pre-transformed triangles, and read
// back from what the window was shown. Everything goes through the device
// interface, so it measures any device the Direct3D object makes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace report {

// One vertex as the device takes it: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct Vertex {
    float x = 0, y = 0, z = 0.5f, rhw = 1;
    D3DCOLOR diffuse = 0xffffffff;
    float u = 0, v = 0;
};
constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The back buffer's side in pixels, and the pixel whose samples are measured.
constexpr uint32_t kTargetSize = 32;

class Rig {
public:
    // `device` renders windowed into `window`, whose client area and back buffer are
    // kTargetSize square. The rig holds a reference to the device.
    Rig(IDirect3DDevice8* device, HWND window);
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Sets the states every measurement starts from: no culling, blending, alpha
    // test or dither; multisampling on; the diffuse colour through stage 0.
    bool Prepare();

    // Clears to black, draws the triangle list white with only the samples of `mask`
    // and presents; `frame` is what the window shows.
    bool DrawCoverage(std::span<const Vertex> triangles, DWORD mask, platform::display::Image* frame);
    // True when pixel (x, y) of a DrawCoverage frame shows any of the triangles.
    static bool Lit(const platform::display::Image& frame, uint32_t x, uint32_t y);

    // Clears to black, draws the triangle list with `texture` on stage 0 (colour and
    // alpha from the texture) with `filter`, and presents.
    bool DrawTextured(std::span<const Vertex> triangles, IDirect3DTexture8* texture, D3DTEXTUREFILTERTYPE filter,
                      platform::display::Image* frame);

    IDirect3DDevice8* Device() const { return device_; }
    // Why the last call failed: the device call and its result.
    const std::string& Error() const { return error_; }

private:
    bool Check(HRESULT hr, const char* what);
    bool DrawAndPresent(std::span<const Vertex> triangles, platform::display::Image* frame);

    IDirect3DDevice8* device_;
    HWND window_;
    std::string error_;
};

// A readable name for a result code ("D3DERR_INVALIDCALL", else hex).
std::string ResultName(HRESULT hr);

}  // namespace report
