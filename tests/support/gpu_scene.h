// Scenes a GPU device draws beside the reference device's pipeline, at the level of
// the backend: a state, a target and triangles, decoded as the device core decodes
// them, drawn by the reference device and compared pixel for pixel. The OpenGL and
// the Vulkan device's tests share the scenes and their allowances.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace tessary::testing::gpu_scene {

struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
};
struct WorldVertex {
    float x, y, z;
    DWORD colour;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct Scene {
    uint32_t width = 61, height = 47;  // odd sizes: no power-of-two luck in the mapping
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
    D3DCOLOR clear = 0xff203040;
    platform::d3d8::DeviceState state;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitives = 0;
    DWORD fvf = kScreenFvf;
    std::vector<uint8_t> vertices;
    uint32_t stride = sizeof(ScreenVertex);
    // Draws made first, in order, on the same target: only their state, type,
    // primitives and vertices count.
    std::vector<Scene> under;
};

// A scene of the default state, without culling, on a target of `samples`.
Scene NewScene(D3DMULTISAMPLE_TYPE samples);

template <typename V>
void SetVertices(Scene* s, const std::vector<V>& v, DWORD fvf) {
    s->vertices.resize(v.size() * sizeof(V));
    std::memcpy(s->vertices.data(), v.data(), s->vertices.size());
    s->stride = sizeof(V);
    s->fvf = fvf;
    s->state.vertexShader = fvf;
}

// The draw as the device core decodes it.
platform::d3d8::DecodedDraw Decoded(const Scene& s);

platform::display::Image DrawOnReference(const Scene& s);

// Compares and names the first pixels that differ by more than `levels` in a
// channel; `device` names the actual picture's device in the message.
::testing::AssertionResult SamePicture(const platform::display::Image& expected,
                                       const platform::display::Image& actual, int levels, const char* device);

// Coordinates on a grid of whole, half or sixteenth pixels put many edges exactly
// through pixel centres and sample positions: the fill rule decides those, and both
// devices must decide alike. The triangles stay inside the target: on edges of
// triangles that cross the target's border Mesa's software driver decides ties its
// own way (the probe draws nothing across the border).
std::vector<ScreenVertex> RandomTriangles(std::mt19937* random, int count, float step);

// Three scenes of 40 flat random triangles on grids of whole, half and sixteenth pixels.
std::vector<Scene> GridOfTiesScenes(D3DMULTISAMPLE_TYPE samples);

// A fan whose triangles share edges, added with ONE/ONE: a sample covered twice or
// missed shows as a different sum.
Scene SharedEdgesScene(D3DMULTISAMPLE_TYPE samples);

struct StateCase {
    const char* name;
    void (*apply)(Scene*);
    int levels = 0;  // smooth colours interpolate in float on the driver, in double on the reference
};

// The states every GPU device draws as the reference device does.
const std::vector<StateCase>& StateCases();
// The scene of a state case: 24 flat triangles of random colour and alpha on a grid
// of quarter pixels (20 for strips and fans), with the case applied.
Scene StateScene(const StateCase& c, D3DMULTISAMPLE_TYPE samples);

struct NamedScene {
    std::string name;
    Scene scene;
    int levels = 0;  // as StateCase's
};

// Antialiasing off on a multisampled target: coverage at the pixel centre, written to
// the samples the sample mask keeps, each blended against its own value. The draws of
// random alpha overlap one another and lie over an antialiased draw, so that the
// samples of many pixels differ before they are blended. A table of masks (one sample,
// some, all, none, bits only past the target's samples) by blends (none, SRCALPHA /
// INVSRCALPHA, ONE / ONE), and the mask with a write mask, a viewport inside the target
// and a dithered 16-bit target.
std::vector<NamedScene> AntialiasingOffScenes(D3DMULTISAMPLE_TYPE samples);

// Triangles of world positions under a perspective projection (near 1, far 100)
// that cross the near plane, in a viewport inside the target.
Scene PerspectiveScene(D3DMULTISAMPLE_TYPE samples);

}  // namespace tessary::testing::gpu_scene
