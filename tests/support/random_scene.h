// Seeded random scenes played onto a device through its interface, for the tests
// that draw one scene on two devices, or on two paths of one device, and compare.
//
// A scene is a random back buffer (size, format, sample count) and a run of draws
// with random states (culling, shading, multisampling and its mask, every blend
// factor and operation, write mask, dither, alpha test with every function, up to
// three texture stages with every operation and argument and their modifiers,
// textures of every format, filters, every addressing mode with its border colour,
// viewports), the states the system itself uses, clears of rectangles between
// draws, and textures and vertex buffers rewritten between draws. Triangles run
// from 1/1024 pixel to 100 pixels; their corners sit on sample positions, on pixel
// edges, half-way between snapping steps and next to all of these, so that every
// tie of snapping and of the fill rule comes up. Pre-transformed vertices take rhw
// from 0.1 to 10 now and then; transformed ones go through a world and a view
// transform that are not the identity (most of the time) and a perspective or
// orthographic projection, and cross the near and far planes and the eye.
//
// The same seed and choices play the same calls on any device.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/support/unstable_pixels.h"

namespace tessary::testing {

struct SceneTarget {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
};

// What a scene may pick its back buffer from.
struct SceneChoices {
    std::vector<D3DFORMAT> targetFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    std::vector<D3DMULTISAMPLE_TYPE> sampleTypes = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                    D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
                                                    D3DMULTISAMPLE_16_SAMPLES};
    // Every stage magnifies with the filter it minifies with, so that which of the
    // two a pixel takes does not change its value.
    bool oneFilter = false;
    // Texture coordinates lie on a plane over each draw's pixels, with whole steps of
    // 1/64 per pixel, instead of each vertex taking its own: their gradients stay
    // small however small the triangle.
    bool planeTexCoords = false;
    // Vertex colours lie on planes over each draw's pixels, changing by up to 8
    // levels a pixel, instead of each vertex taking its own: a triangle smaller than
    // a pixel then has nearly one colour, where corners of random colours make its
    // colour at a pixel centre outside it swing over the whole range with the
    // smallest move of a corner.
    bool planeColours = false;
};

// A change of a scene too small to change anything but a tie: every position moved
// by (x, y) pixels and its depth by z, and each of its two coordinates by +-jitter
// pixels more (the sign chosen per vertex and coordinate from `seed`); every texture
// coordinate by (u, v); every alpha reference by alphaRef levels. The scene's random
// choices stay the same.
struct SceneNudge {
    double x = 0, y = 0, z = 0;
    double u = 0, v = 0;
    int32_t alphaRef = 0;
    double jitter = 0;
    uint32_t seed = 0;
    // Each triangle's texture coordinates moved by +-texelTie on their own, the
    // draws played as lists of their triangles: pattern 1 to 4 signs u (1, 2) or v
    // (3, 4) by the parity of the triangle's index, those from 5 on random signs for both.
    double texelTie = 0;
    uint32_t tiePattern = 0;
    // Instead of its colours the scene draws how many blends reach each pixel since
    // it was last written unblended or cleared, one level of green (and red and
    // blue) each; played onto an 8-bit target.
    bool countBlends = false;
    // The play also marks the pixels where a triangle has no one colour (Unstable()).
    bool markUnstable = false;
};

// What a played scene did that a comparison between devices may need to know.
struct SceneFacts {
    uint32_t draws = 0;
    uint32_t blendedDraws = 0;   // draws with alpha blending on
    uint32_t filteredDraws = 0;  // draws with a stage that reads a texture through a linear or anisotropic filter
};

// The number in environment variable `name` (how many scenes, which seed first), or
// `fallback` when it is unset or empty.
uint32_t EnvironmentCount(const char* name, uint32_t fallback);

class RandomScene {
public:
    RandomScene(uint32_t seed, const SceneChoices& choices = SceneChoices{});

    const SceneTarget& Target() const { return target_; }
    const SceneFacts& Facts() const { return facts_; }

    // Plays the scene's calls onto `device`, whose back buffer is Target(), up to its
    // first `drawLimit` draws; fails the current test on a call that should have
    // succeeded.
    void Play(IDirect3DDevice8* device, uint32_t drawLimit = UINT32_MAX, const SceneNudge& nudge = SceneNudge{});
    // The states, transforms and first vertices of the last draw played, as text.
    const std::string& LastDraw() const { return lastDraw_; }
    // The pixels where a triangle of the draws played has no one colour
    // (tests/support/unstable_pixels.h).
    const UnstablePixels& Unstable() const { return unstable_; }

private:
    struct Layout {
        DWORD fvf;
        bool screen;
        uint32_t texSets;
        UINT stride;
    };

    uint32_t U(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    uint32_t Bits() { return uint32_t(rng_()); }
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    void MakeTextures();
    void FillTexture(IDirect3DTexture8* texture);
    double Jitter(uint32_t k) const;
    double PlaneStep(uint32_t k) const;
    uint32_t PlaneColour(uint32_t k) const;
    DWORD AlphaRef(DWORD value) const;
    void ClearRects();
    void Viewport();
    DWORD StageArg();
    void RandomStates();
    void SystemStates();
    double Tie(int32_t p);
    void Near(double x, double y, double size, double* nx, double* ny);
    void AroundSample(double* xs, double* ys);
    double Size();
    Layout ChooseLayout();
    void Vertex(const Layout& layout, double x, double y, double z, uint8_t* out);
    void RandomPlacement(double scale, double reach, double out[4][4]);
    void Transforms();
    void NoteDraw(const Layout& layout, D3DPRIMITIVETYPE type, uint32_t primitives);
    void CountBlends();
    void OwnTexelTies(const Layout& layout, D3DPRIMITIVETYPE* type, uint32_t* primitives);
    void DrawSomething();

    std::mt19937 rng_;
    bool oneFilter_ = false;
    bool planeTexCoords_ = false;
    bool planeColours_ = false;
    double pixelX_ = 0, pixelY_ = 0;  // the pixel position of the vertex being written
    SceneTarget target_{};
    SceneFacts facts_{};
    SceneNudge nudge_{};
    D3DVIEWPORT8 viewport_{};
    IDirect3DDevice8* d_ = nullptr;
    std::vector<IDirect3DTexture8*> textures_;
    bool oneV_ = false;
    float vForAll_ = 0;
    IDirect3DVertexBuffer8* buffer_ = nullptr;
    std::vector<uint8_t> data_;
    bool transformedPerspective_ = false;
    D3DMATRIX projection_{};
    UnstablePixels unstable_;
    std::string lastDraw_;
    // The inverse of world x view, applied to every transformed vertex so that the
    // whole product still puts it where the scene means it to be.
    double modelFromView_[4][4] = {};
};

}  // namespace tessary::testing
