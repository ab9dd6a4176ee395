// ProbeApp: the sample-pattern probe. It extends GraphicsApp with the probe's
// settings (grid size, point size, offsets, drawing mode, highlight, inversion),
// turns the menu and keyboard commands into changes of them, builds the probe's
// vertex buffers and textures from them and draws every frame from them.
#pragma once

#include "app/graphics_app.h"
#include "platform/d3d8/d3d8.h"

class OverlayFont;

// What the scene draws.
enum ProbeMode : int32_t {
    Both = 0,
    GeometryOnly = 1,
    TextureOnly = 2,
    ThreeSquare = 3,
};

// The probe's commands (low word of the WM_COMMAND WPARAM).
constexpr WORD CmdGrid32 = 40011;
constexpr WORD CmdGrid64 = 40012;
constexpr WORD CmdGrid96 = 40020;
constexpr WORD CmdGrid128 = 40013;
constexpr WORD CmdPoint8 = 40015;
constexpr WORD CmdPoint16 = 40016;
constexpr WORD CmdPoint32 = 40017;
constexpr WORD CmdPoint64 = 40018;
constexpr WORD CmdGeoUp = 40022;
constexpr WORD CmdGeoDown = 40023;
constexpr WORD CmdGeoLeft = 40024;
constexpr WORD CmdGeoRight = 40025;
constexpr WORD CmdTexLeft = 40026;
constexpr WORD CmdTexRight = 40027;
constexpr WORD CmdTexUp = 40028;
constexpr WORD CmdTexDown = 40029;
constexpr WORD CmdToggleHighlight = 40019;
constexpr WORD CmdInvertColours = 40021;
constexpr WORD CmdNextMode = 40030;
constexpr WORD CmdModeGeometryOnly = 40031;
constexpr WORD CmdModeTextureOnly = 40032;
constexpr WORD CmdModeBoth = 40033;
constexpr WORD CmdModeThreeSquare = 40034;

// One corner of a probe square or of the highlight frame, in tile pixels.
struct ProbeVertex {
    float x;
    float y;
    float z;
};
static_assert(sizeof(ProbeVertex) == 12);
constexpr DWORD ProbeVertexFormat = D3DFVF_XYZ;

// One corner of the textured quad.
struct TexQuadVertex {
    float x;
    float y;
    float z;
    float u;
    float v;
};
static_assert(sizeof(TexQuadVertex) == 20);
constexpr DWORD TexQuadVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;

// Colours of the scene (0xAARRGGBB).
constexpr D3DCOLOR GeometryColour = 0xFF00FFFF;  // cyan
constexpr D3DCOLOR TextureColour = 0xFFFF00FF;   // magenta

// The step of every offset command: 1/32 pixel.
constexpr float OffsetStep = 0.03125f;

// Bytes of the probe vertex buffer for a grid of `gridSize` cells a side: six
// vertices per cell and the ten of the highlight frame.
constexpr UINT ProbeBufferBytes(int32_t gridSize) {
    return static_cast<UINT>(6 * gridSize * gridSize + 10) * static_cast<UINT>(sizeof(ProbeVertex));
}

class ProbeApp : public GraphicsApp {
public:
    ProbeApp();
    // Frees the font if ShutdownOnce has not run (a scene that was never started).
    ~ProbeApp() override;

    // ---- operation slots ----------------------------------------------------------------
    HRESULT AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format) override;
    HRESULT InitOnce() override;
    HRESULT CreateDeviceResources() override;
    HRESULT RestoreDeviceResources() override;
    HRESULT UpdateFrame() override;
    HRESULT DrawFrame() override;
    HRESULT ReleaseVolatileResources() override;
    HRESULT ReleaseDeviceResources() override;
    HRESULT ShutdownOnce() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- resources -------------------------------------------------------------------------
    // Creates what is missing or too small and fills all four resources from the
    // current settings. S_OK, or E_FAIL when a creation or a lock fails (what was
    // made before stays and is reused by the next call).
    HRESULT BuildProbeResources();

    // ---- drawing (inside a scene) ----------------------------------------------------------
    // The tiled pattern of modes Both, GeometryOnly and TextureOnly.
    HRESULT DrawProbeTiles();
    // Three tiles side by side: geometry only, both, texture only.
    HRESULT DrawThreeSquares();
    // The frame lines and the four strips along the viewport's edges; stores where
    // the status text starts.
    HRESULT DrawScreenOverlay(float* textX, float* textY);

    // ---- settings and resources, in declared order ---------------------------------------
    OverlayFont* font = nullptr;  // owned; null if it could not be allocated
    ProbeMode mode = ThreeSquare;
    int32_t gridSize = 64;             // N: probe cells along each edge of a tile
    UINT probeVertexBufferBytes = 0;   // length of probeVertexBuffer
    float pointSize = 0.125f;          // edge of one probe square in pixels
    BOOL showHighlight = 1;
    BOOL invertColours = 0;
    IDirect3DVertexBuffer8* probeVertexBuffer = nullptr;    // owned
    IDirect3DVertexBuffer8* texQuadVertexBuffer = nullptr;  // owned
    IDirect3DTexture8* pointTexture = nullptr;              // owned
    IDirect3DTexture8* overlayTexture = nullptr;            // owned
    float texOffsetX = 0.0f;
    float texOffsetY = 0.0f;
    float geoOffsetX = 0.0f;
    float geoOffsetY = 0.0f;
    // The last BuildProbeResources completed: all four resources exist and hold the
    // current settings. A failed rebuild clears it; its fatal report runs a modal
    // loop in which a paint can still ask for a frame.
    BOOL probeResourcesReady = 0;

private:
    // Applies a probe command; false when `command` is not one of the probe's.
    bool ApplyCommand(WORD command);
    // Asks for a frame and rebuilds the resources from the changed settings.
    void Rebuild();
};
