#include "tests/support/random_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <span>
#include <utility>

#include "platform/d3d8/sample_positions.h"

namespace tessary::testing {
namespace {

constexpr DWORD kStages = 8;
constexpr D3DFORMAT kTextureFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4};
constexpr UINT kBufferBytes = 1 << 18;

using Matrix = double[4][4];

D3DMATRIX ToFloat(const Matrix m) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = float(m[i][j]);
    return r;
}

// The matrix as the device will use it: each entry rounded to float.
void Rounded(const Matrix m, Matrix out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = double(float(m[i][j]));
}

void Multiply(const Matrix a, const Matrix b, Matrix out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            out[i][j] = 0;
            for (int k = 0; k < 4; ++k) out[i][j] += a[i][k] * b[k][j];
        }
}

// Gauss-Jordan with partial pivoting; the matrices here are rotations, scales and
// translations, far from singular.
void Invert(const Matrix m, Matrix out) {
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
        const double p = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = a[i][j + 4];
}

void SetIdentity(Matrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1 : 0;
}

// The attributes of a written vertex as unstable_pixels.h measures them; colours
// count only when they are interpolated.
Attributes AttributesOf(DWORD fvf, bool screen, uint32_t texSets, bool flat, const uint8_t* vertex) {
    Attributes attr{};
    size_t at = screen ? 16 : 12, n = 0;
    for (DWORD colour : {DWORD(D3DFVF_DIFFUSE), DWORD(D3DFVF_SPECULAR)}) {
        if (!(fvf & colour)) continue;
        uint32_t c;
        std::memcpy(&c, vertex + at, 4);
        at += 4;
        for (int shift = 0; shift < 32; shift += 8) attr[n++] = flat ? 0 : double((c >> shift) & 0xff) * kColourUnit;
    }
    for (uint32_t k = 0; k < texSets; ++k) {
        float uv[2];
        std::memcpy(uv, vertex + at, 8);
        at += 8;
        attr[n++] = double(uv[0]) * kTexCoordUnit;
        attr[n++] = double(uv[1]) * kTexCoordUnit;
    }
    return attr;
}

}  // namespace

uint32_t EnvironmentCount(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return uint32_t(std::strtoul(text, nullptr, 10));
}

RandomScene::RandomScene(uint32_t seed, const SceneChoices& choices) : rng_(seed), oneFilter_(choices.oneFilter),
      planeTexCoords_(choices.planeTexCoords), planeColours_(choices.planeColours) {
    target_.width = 1 + U(100);
    target_.height = 1 + U(80);
    if (U(4) == 0) {
        // Whole tiles, and a single pixel.
        target_.width = U(2) ? 64 : 1;
        target_.height = U(2) ? 32 : 1;
    }
    target_.format = choices.targetFormats[U(uint32_t(choices.targetFormats.size()))];
    target_.samples = choices.sampleTypes[U(uint32_t(choices.sampleTypes.size()))];
}


void RandomScene::Play(IDirect3DDevice8* device, uint32_t drawLimit, const SceneNudge& nudge) {
    d_ = device;
    nudge_ = nudge;
    // Sometimes every vertex has one v: along a row the texels then stay in one row.
    oneV_ = U(4) == 0;
    unstable_ = {target_.width, target_.height, std::vector<uint32_t>(size_t(target_.width) * target_.height, 0)};
    vForAll_ = U(2) ? float(int32_t(U(257)) - 64) / 64 : float(Real(-2, 3));
    MakeTextures();
    ASSERT_EQ(d_->CreateVertexBuffer(kBufferBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer_), D3D_OK);
    const D3DCOLOR clear = Bits();
    d_->Clear(0, nullptr, D3DCLEAR_TARGET, nudge_.countBlends ? 0 : clear, 1, 0);
    ASSERT_EQ(d_->BeginScene(), D3D_OK);
    const uint32_t draws = 1 + U(12);
    for (uint32_t i = 0; i < draws && facts_.draws < drawLimit; ++i) {
        if (U(5) == 0) ClearRects();
        if (U(8) == 0 && !textures_.empty()) FillTexture(textures_[U(uint32_t(textures_.size()))]);
        if (U(3) == 0) {
            SystemStates();
        } else {
            RandomStates();
        }
        Viewport();
        DrawSomething();
    }
    d_->EndScene();
    for (IDirect3DTexture8* t : textures_) t->Release();
    for (DWORD stage = 0; stage < kStages; ++stage) d_->SetTexture(stage, nullptr);
    d_->SetStreamSource(0, nullptr, 0);
    buffer_->Release();
}


void RandomScene::MakeTextures() {
    const uint32_t count = U(4);
    static constexpr UINT kSides[] = {1, 2, 3, 4, 8, 16, 31, 64};
    for (uint32_t i = 0; i < count; ++i) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(d_->CreateTexture(kSides[U(8)], kSides[U(8)], 1, 0, kTextureFormats[U(4)], D3DPOOL_MANAGED, &t),
                  D3D_OK);
        textures_.push_back(t);
        FillTexture(t);
    }
}

// Random texels; often only the extremes, so that alpha tests and blends hit their ends.
void RandomScene::FillTexture(IDirect3DTexture8* t) {
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const bool extremes = U(2) == 0;
    // Sometimes most rows hold one texel throughout, as the probe's point texture does.
    const bool rows = U(3) == 0;
    auto* bytes = static_cast<uint8_t*>(locked.pBits);
    const UINT texelBytes = desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_A4R4G4B4 ? 2 : 4;
    const UINT rowBytes = desc.Width * texelBytes;
    for (UINT y = 0; y < desc.Height; ++y) {
        uint8_t* row = bytes + size_t(y) * locked.Pitch;
        for (UINT x = 0; x < rowBytes; ++x) row[x] = extremes ? (U(2) ? 0xff : 0) : U(256);
        if (rows && U(4) != 0)
            for (UINT x = texelBytes; x < rowBytes; ++x) row[x] = row[x % texelBytes];
    }
    t->UnlockRect(0);
}

// The nudge's own move of coordinate `k` of the draw's vertices: +-jitter pixels,
// the sign from a hash of the coordinate, the draw and the nudge's seed, so that
// neighbouring vertices move apart.
double RandomScene::Jitter(uint32_t k) const {
    if (nudge_.jitter == 0) return 0;
    uint32_t h = k * 0x9e3779b1u ^ facts_.draws * 0x85ebca77u ^ nudge_.seed * 0xc2b2ae3du;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return (h & 1) ? nudge_.jitter : -nudge_.jitter;
}

// A whole number from -2 to 2 that stays the same for the draw: coefficient `k` of the
// planes of its texture coordinates.
double RandomScene::PlaneStep(uint32_t k) const {
    uint32_t h = (k + 1) * 0x9e3779b1u ^ (facts_.draws + 1) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return double(int32_t(h % 5) - 2);
}

// A colour on planes over the draw's pixels, one per channel, that change by up to
// 8 levels a pixel; coefficients from `k` on.
uint32_t RandomScene::PlaneColour(uint32_t k) const {
    uint32_t c = 0;
    for (uint32_t channel = 0; channel < 4; ++channel) {
        const uint32_t at = 40 + k + 3 * channel;
        const double level = 128 + 60 * PlaneStep(at) + 4 * PlaneStep(at + 1) * pixelX_ + 4 * PlaneStep(at + 2) * pixelY_;
        c |= uint32_t(std::clamp(std::lround(level), 0l, 255l)) << (8 * channel);
    }
    return c;
}

DWORD RandomScene::AlphaRef(DWORD value) const {
    if (nudge_.alphaRef == 0) return value;
    return DWORD(std::clamp(int32_t(value & 0xff) + nudge_.alphaRef, 0, 255));
}

void RandomScene::ClearRects() {
    D3DRECT rects[2];
    const DWORD n = 1 + U(2);
    for (DWORD i = 0; i < n; ++i) {
        const LONG x0 = LONG(U(target_.width + 4)) - 2, y0 = LONG(U(target_.height + 4)) - 2;
        rects[i] = {x0, y0, x0 + LONG(U(target_.width + 1)), y0 + LONG(U(target_.height + 1))};
    }
    const D3DCOLOR colour = Bits();
    d_->Clear(n, rects, D3DCLEAR_TARGET, nudge_.countBlends ? 0 : colour, 1, 0);
}

void RandomScene::Viewport() {
    D3DVIEWPORT8 vp{0, 0, target_.width, target_.height, 0, 1};
    if (U(4) == 0) {
        vp.X = U(target_.width);
        vp.Y = U(target_.height);
        vp.Width = 1 + U(target_.width - vp.X);
        vp.Height = 1 + U(target_.height - vp.Y);
    }
    if (U(6) == 0) {
        vp.MinZ = float(Real(0, 0.5));
        vp.MaxZ = float(Real(0.5, 1));
    }
    d_->SetViewport(&vp);
    viewport_ = vp;
}

DWORD RandomScene::StageArg() {
    DWORD arg = U(6);
    if (U(4) == 0) arg |= D3DTA_COMPLEMENT;
    if (U(4) == 0) arg |= D3DTA_ALPHAREPLICATE;
    return arg;
}

void RandomScene::RandomStates() {
    d_->SetRenderState(D3DRS_CULLMODE, 1 + U(3));
    d_->SetRenderState(D3DRS_SHADEMODE, 1 + U(2));
    d_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, U(4) != 0);
    d_->SetRenderState(D3DRS_MULTISAMPLEMASK, U(3) == 0 ? Bits() : 0xffffffffu);
    d_->SetRenderState(D3DRS_ALPHABLENDENABLE, U(2));
    d_->SetRenderState(D3DRS_SRCBLEND, 1 + U(11));
    d_->SetRenderState(D3DRS_DESTBLEND, 1 + U(11));
    d_->SetRenderState(D3DRS_BLENDOP, 1 + U(5));
    d_->SetRenderState(D3DRS_COLORWRITEENABLE, U(3) == 0 ? U(16) : 0xf);
    d_->SetRenderState(D3DRS_DITHERENABLE, U(2));
    d_->SetRenderState(D3DRS_ALPHATESTENABLE, U(3) == 0);
    d_->SetRenderState(D3DRS_ALPHAFUNC, 1 + U(8));
    d_->SetRenderState(D3DRS_ALPHAREF, AlphaRef(U(4) == 0 ? Bits() : U(256)));
    d_->SetRenderState(D3DRS_TEXTUREFACTOR, Bits());
    const uint32_t stages = 1 + U(3);
    for (DWORD i = 0; i < kStages; ++i) {
        if (i >= stages) {
            d_->SetTextureStageState(i, D3DTSS_COLOROP, D3DTOP_DISABLE);
            continue;
        }
        d_->SetTextureStageState(i, D3DTSS_COLOROP, 2 + U(10));
        d_->SetTextureStageState(i, D3DTSS_COLORARG1, StageArg());
        d_->SetTextureStageState(i, D3DTSS_COLORARG2, StageArg());
        d_->SetTextureStageState(i, D3DTSS_ALPHAOP, U(5) == 0 ? DWORD(D3DTOP_DISABLE) : 2 + U(10));
        d_->SetTextureStageState(i, D3DTSS_ALPHAARG1, StageArg());
        d_->SetTextureStageState(i, D3DTSS_ALPHAARG2, StageArg());
        d_->SetTextureStageState(i, D3DTSS_RESULTARG, U(4) == 0 ? D3DTA_TEMP : D3DTA_CURRENT);
        const DWORD minFilter = 1 + U(3), magFilter = 1 + U(3);
        d_->SetTextureStageState(i, D3DTSS_MINFILTER, minFilter);
        d_->SetTextureStageState(i, D3DTSS_MAGFILTER, oneFilter_ ? minFilter : magFilter);
        d_->SetTextureStageState(i, D3DTSS_ADDRESSU, 1 + U(4));
        d_->SetTextureStageState(i, D3DTSS_ADDRESSV, 1 + U(4));
        d_->SetTextureStageState(i, D3DTSS_BORDERCOLOR, Bits());
        d_->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, U(3));
        d_->SetTexture(i, textures_.empty() || U(4) == 0 ? nullptr : textures_[U(uint32_t(textures_.size()))]);
    }
}

// The state sets of the probe's passes, its overlay and its font, with their colours random.
void RandomScene::SystemStates() {
    auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { d_->SetRenderState(s, v); };
    auto ts = [&](D3DTEXTURESTAGESTATETYPE s, DWORD v) { d_->SetTextureStageState(0, s, v); };
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_MULTISAMPLEMASK, 0xffffffffu);
    rs(D3DRS_COLORWRITEENABLE, 0xf);
    rs(D3DRS_DITHERENABLE, FALSE);
    rs(D3DRS_BLENDOP, 1);  // add
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_TEXTUREFACTOR, Bits());
    d_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    ts(D3DTSS_TEXCOORDINDEX, 0);
    ts(D3DTSS_RESULTARG, D3DTA_CURRENT);
    ts(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    ts(D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d_->SetTexture(0, textures_.empty() ? nullptr : textures_[U(uint32_t(textures_.size()))]);
    const bool inverted = U(2);
    switch (U(4)) {
    case 0:  // the geometry and highlight passes
        rs(D3DRS_CULLMODE, D3DCULL_NONE);
        rs(D3DRS_ALPHATESTENABLE, FALSE);
        rs(D3DRS_ALPHABLENDENABLE, U(4) != 0);
        rs(D3DRS_SRCBLEND, inverted ? D3DBLEND_ZERO : D3DBLEND_ONE);
        rs(D3DRS_DESTBLEND, inverted ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
        ts(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ts(D3DTSS_COLORARG1, D3DTA_TFACTOR);
        ts(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        ts(D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        break;
    case 1:  // the texture pass
        rs(D3DRS_CULLMODE, D3DCULL_NONE);
        rs(D3DRS_ALPHABLENDENABLE, TRUE);
        rs(D3DRS_SRCBLEND, inverted ? D3DBLEND_ZERO : D3DBLEND_ONE);
        rs(D3DRS_DESTBLEND, inverted ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
        rs(D3DRS_ALPHATESTENABLE, TRUE);
        rs(D3DRS_ALPHAREF, AlphaRef(0x80));
        rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        ts(D3DTSS_COLOROP, D3DTOP_MODULATE);
        ts(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        ts(D3DTSS_COLORARG2, D3DTA_TFACTOR);
        ts(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        ts(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        ts(D3DTSS_MINFILTER, D3DTEXF_POINT);
        ts(D3DTSS_MAGFILTER, D3DTEXF_POINT);
        break;
    case 2:  // the overlay's lines and strips
        rs(D3DRS_CULLMODE, D3DCULL_NONE);
        rs(D3DRS_ALPHABLENDENABLE, FALSE);
        rs(D3DRS_ALPHATESTENABLE, FALSE);
        ts(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ts(D3DTSS_COLORARG1, U(2) ? D3DTA_TFACTOR : inverted ? (D3DTA_TEXTURE | D3DTA_COMPLEMENT) : D3DTA_TEXTURE);
        ts(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        ts(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        break;
    default:  // the font
        rs(D3DRS_CULLMODE, D3DCULL_CCW);
        rs(D3DRS_ALPHABLENDENABLE, TRUE);
        rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        rs(D3DRS_ALPHATESTENABLE, TRUE);
        rs(D3DRS_ALPHAREF, AlphaRef(8));
        rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        ts(D3DTSS_COLOROP, D3DTOP_MODULATE);
        ts(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        ts(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        ts(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        ts(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        ts(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        const DWORD minFilter = U(2) ? D3DTEXF_LINEAR : D3DTEXF_POINT, magFilter = U(2) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        ts(D3DTSS_MINFILTER, minFilter);
        ts(D3DTSS_MAGFILTER, oneFilter_ ? minFilter : magFilter);
        break;
    }
}

// A coordinate near pixel p: on a sample position, on a pixel edge, on or half-way
// between snapping steps, anywhere, and sometimes nudged by a step or less.
double RandomScene::Tie(int32_t p) {
    double v;
    switch (U(5)) {
    case 0: v = p + (int32_t(U(16)) - 8) / 16.0; break;
    case 1: v = p - 0.5; break;
    case 2: v = p + (int32_t(U(256)) - 128) / 256.0; break;
    case 3: v = p + Real(-0.5, 0.5); break;
    default: v = p + (int32_t(U(512)) - 256) / 512.0; break;  // often half-way: a tie of snapping
    }
    if (U(3) == 0) {
        static constexpr double kNudges[] = {1 / 256.0, -1 / 256.0, 1 / 512.0, -1 / 512.0, 1 / 1024.0, -1 / 4096.0};
        v += kNudges[U(6)];
    }
    return v;
}

// A corner `size` pixels away from (x, y) in a random direction, often moved onto a tie.
void RandomScene::Near(double x, double y, double size, double* nx, double* ny) {
    const double a = Real(0, 6.283185307179586);
    *nx = x + size * std::cos(a);
    *ny = y + size * std::sin(a);
    if (U(2) == 0) {
        const double step = U(2) ? 16.0 : 256.0;
        *nx = std::round(*nx * step) / step;
        *ny = std::round(*ny * step) / step;
    }
}

// Three corners about a sample position of the target's pattern: around it,
// with an edge through it, or with a corner on it. Offsets on the snapping
// lattice keep those ties exact after snapping.
void RandomScene::AroundSample(double* xs, double* ys) {
    const uint32_t n = target_.samples == D3DMULTISAMPLE_NONE ? 1 : uint32_t(target_.samples);
    const std::vector<platform::d3d8::SamplePosition> pattern = platform::d3d8::StandardSamplePositions(n);
    const platform::d3d8::SamplePosition o = pattern[U(uint32_t(pattern.size()))];
    const double sx = int32_t(U(target_.width + 2)) - 1 + o.x;
    const double sy = int32_t(U(target_.height + 2)) - 1 + o.y;
    const int32_t m = std::max(1, int32_t(std::lround(Size() * 256)));
    auto lattice = [&] {
        int32_t dx = 0, dy = 0;
        while (dx == 0 && dy == 0) {
            dx = int32_t(U(uint32_t(2 * m + 1))) - m;
            dy = U(4) == 0 ? 0 : int32_t(U(uint32_t(2 * m + 1))) - m;  // often level: a top or bottom edge
            if (U(4) == 0) std::swap(dx, dy);
        }
        return std::pair<double, double>(dx / 256.0, dy / 256.0);
    };
    const auto [dx, dy] = lattice();
    switch (U(3)) {
    case 0: {  // around it
        const double a = Real(0, 6.283185307179586), r = m / 256.0;
        for (int i = 0; i < 3; ++i) {
            xs[i] = sx + r * std::cos(a + i * 2.0943951023931957);
            ys[i] = sy + r * std::sin(a + i * 2.0943951023931957);
        }
        break;
    }
    case 1: {  // an edge through it, the third corner on either side
        const double side = U(2) ? 1 : -1;
        xs[0] = sx + dx, ys[0] = sy + dy;
        xs[1] = sx - dx, ys[1] = sy - dy;
        xs[2] = sx - side * dy, ys[2] = sy + side * dx;
        break;
    }
    default: {  // a corner on it
        const auto [ex, ey] = lattice();
        xs[0] = sx, ys[0] = sy;
        xs[1] = sx + dx, ys[1] = sy + dy;
        xs[2] = sx + ex, ys[2] = sy + ey;
        break;
    }
    }
}

double RandomScene::Size() {
    static constexpr double kSizes[] = {1 / 1024.0, 1 / 256.0, 1 / 64.0, 1 / 8.0, 0.5, 2, 10, 100};
    return kSizes[U(8)] * Real(0.5, 1.5);
}

RandomScene::Layout RandomScene::ChooseLayout() {
    Layout l{};
    l.screen = U(3) != 0;
    l.fvf = l.screen ? D3DFVF_XYZRHW : D3DFVF_XYZ;
    l.stride = l.screen ? 16 : 12;
    if (U(3) != 0) {
        l.fvf |= D3DFVF_DIFFUSE;
        l.stride += 4;
    }
    if (U(3) == 0) {
        l.fvf |= D3DFVF_SPECULAR;
        l.stride += 4;
    }
    l.texSets = U(3);
    l.fvf |= l.texSets << D3DFVF_TEXCOUNT_SHIFT;
    l.stride += 8 * l.texSets;
    return l;
}

// Writes one vertex of `layout` at `out`.
void RandomScene::Vertex(const Layout& layout, double x, double y, double z, uint8_t* out) {
    if (!layout.screen) {
        const double p[4] = {x, y, z, 1};
        double q[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) q[j] += p[i] * modelFromView_[i][j];
        x = q[0], y = q[1], z = q[2];
    }
    float f[4] = {float(x), float(y), float(z), 1.0f};
    if (layout.screen && U(5) == 0) f[3] = float(Real(0.1, 10));
    if (U(60) == 0) f[U(4)] = U(2) ? NAN : INFINITY;
    if (layout.screen && U(80) == 0) f[3] = U(2) ? 0.0f : -1.0f;
    std::memcpy(out, f, layout.screen ? 16 : 12);
    size_t at = layout.screen ? 16 : 12;
    if (layout.fvf & D3DFVF_DIFFUSE) {
        uint32_t c = U(3) == 0 ? (U(2) ? 0xffffffffu : 0xff000000u) : Bits();
        if (planeColours_) c = PlaneColour(0);
        std::memcpy(out + at, &c, 4);
        at += 4;
    }
    if (layout.fvf & D3DFVF_SPECULAR) {
        uint32_t c = Bits();
        if (planeColours_) c = PlaneColour(12);
        std::memcpy(out + at, &c, 4);
        at += 4;
    }
    for (uint32_t k = 0; k < layout.texSets; ++k) {
        float uv[2] = {float(U(4) == 0 ? Real(-1e6, 1e6) : Real(-2, 3)), float(Real(-2, 3))};
        // Often on a lattice of 1/64: with corners on pixel centres and edges, pixel
        // centres then land exactly on texel edges.
        if (U(3) == 0) uv[0] = float(int32_t(U(257)) - 64) / 64, uv[1] = float(int32_t(U(257)) - 64) / 64;
        if (oneV_) uv[1] = vForAll_;
        if (planeTexCoords_) {
            // A plane over the draw's pixels, on the lattice of 1/64 at pixel centres in
            // one draw of four (every centre then lies on a texel edge of a 64-texel
            // texture) and half a step off it in the others.
            const double off = PlaneStep(6 * k + 6) == 0 ? 0 : 0.5;
            uv[0] = float((PlaneStep(6 * k) * pixelX_ + PlaneStep(6 * k + 1) * pixelY_ + PlaneStep(6 * k + 2) * 8 + off) / 64);
            uv[1] = float((PlaneStep(6 * k + 3) * pixelX_ + PlaneStep(6 * k + 4) * pixelY_ + PlaneStep(6 * k + 5) * 8 + off) / 64);
        }
        uv[0] += float(nudge_.u), uv[1] += float(nudge_.v);
        std::memcpy(out + at, uv, 8);
        at += 8;
    }
}

// A rotation by random angles about the three axes, scaled by `scale`, then moved by
// up to `reach` along each axis.
void RandomScene::RandomPlacement(double scale, double reach, double out[4][4]) {
    const double a = Real(-3.2, 3.2), b = Real(-3.2, 3.2), c = Real(-3.2, 3.2);
    const Matrix rx = {{1, 0, 0, 0}, {0, std::cos(a), std::sin(a), 0}, {0, -std::sin(a), std::cos(a), 0}, {0, 0, 0, 1}};
    const Matrix ry = {{std::cos(b), 0, -std::sin(b), 0}, {0, 1, 0, 0}, {std::sin(b), 0, std::cos(b), 0}, {0, 0, 0, 1}};
    const Matrix rz = {{std::cos(c), std::sin(c), 0, 0}, {-std::sin(c), std::cos(c), 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Matrix rxy;
    Multiply(rx, ry, rxy);
    Multiply(rxy, rz, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] *= scale;
    for (int j = 0; j < 3; ++j) out[3][j] = Real(-reach, reach);
}

void RandomScene::Transforms() {
    // World and view: most draws place their vertices through both, so that the
    // device's whole world x view x projection product counts; the vertices are
    // written through the inverse of the product of the two (as the device rounds
    // them to float), so they still land where the scene means. Now and then both
    // are the identity, which keeps the exact ties of the orthographic projection.
    Matrix world, view;
    SetIdentity(world);
    SetIdentity(view);
    if (U(4) != 0) {
        RandomPlacement(Real(0.5, 2), 5, world);
        RandomPlacement(1, 5, view);
    }
    Matrix worldRounded, viewRounded, product;
    Rounded(world, worldRounded);
    Rounded(view, viewRounded);
    Multiply(worldRounded, viewRounded, product);
    Invert(product, modelFromView_);
    const D3DMATRIX worldMatrix = ToFloat(world), viewMatrix = ToFloat(view);
    d_->SetTransform(D3DTS_WORLD, &worldMatrix);
    d_->SetTransform(D3DTS_VIEW, &viewMatrix);
    D3DMATRIX proj{};
    if (U(2) == 0) {
        // Perspective: w = z, depth 0 at z = near and 1 at z = far.
        const float n = float(Real(0.1, 1)), f = float(Real(2, 8));
        proj._11 = float(Real(0.5, 2));
        proj._22 = float(Real(0.5, 2));
        proj._33 = f / (f - n);
        proj._34 = 1;
        proj._43 = -n * f / (f - n);
    } else {
        // Orthographic onto the target's pixels, as the probe draws.
        const float w = float(target_.width), h = float(target_.height);
        proj._11 = 2 / w;
        proj._22 = -2 / h;
        proj._33 = 1;
        proj._41 = -1;
        proj._42 = 1;
        proj._44 = 1;
    }
    d_->SetTransform(D3DTS_PROJECTION, &proj);
    transformedPerspective_ = proj._34 != 0;
    projection_ = proj;
}

// Counts the draw about to be made in the scene's facts, and describes it, from the
// device's state.
void RandomScene::NoteDraw(const Layout& layout, D3DPRIMITIVETYPE type, uint32_t primitives) {
    ++facts_.draws;
    std::ostringstream text;
    auto render = [&](D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        d_->GetRenderState(state, &value);
        return value;
    };
    auto stage = [&](DWORD i, D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0;
        d_->GetTextureStageState(i, state, &value);
        return value;
    };
    text << std::hex << "draw " << std::dec << facts_.draws << ": fvf 0x" << std::hex << layout.fvf << std::dec
         << " type " << type << " primitives " << primitives << "; cull " << render(D3DRS_CULLMODE) << " shade "
         << render(D3DRS_SHADEMODE) << " antialias " << render(D3DRS_MULTISAMPLEANTIALIAS) << std::hex << " mask 0x"
         << render(D3DRS_MULTISAMPLEMASK) << std::dec << " blend " << render(D3DRS_ALPHABLENDENABLE) << " ("
         << render(D3DRS_SRCBLEND) << ", " << render(D3DRS_DESTBLEND) << ", op " << render(D3DRS_BLENDOP)
         << ") write 0x" << std::hex << render(D3DRS_COLORWRITEENABLE) << std::dec << " dither "
         << render(D3DRS_DITHERENABLE) << " alpha test " << render(D3DRS_ALPHATESTENABLE) << " (func "
         << render(D3DRS_ALPHAFUNC) << ", ref 0x" << std::hex << render(D3DRS_ALPHAREF) << ") factor 0x"
         << render(D3DRS_TEXTUREFACTOR) << std::dec;
    if (render(D3DRS_ALPHABLENDENABLE)) ++facts_.blendedDraws;
    bool filtered = false;
    for (DWORD i = 0; i < kStages; ++i) {
        if (stage(i, D3DTSS_COLOROP) == D3DTOP_DISABLE) break;
        text << "\n  stage " << i << ": colour op " << stage(i, D3DTSS_COLOROP) << std::hex << " (0x"
             << stage(i, D3DTSS_COLORARG1) << ", 0x" << stage(i, D3DTSS_COLORARG2) << ") alpha op " << std::dec
             << stage(i, D3DTSS_ALPHAOP) << std::hex << " (0x" << stage(i, D3DTSS_ALPHAARG1) << ", 0x"
             << stage(i, D3DTSS_ALPHAARG2) << ") result 0x" << stage(i, D3DTSS_RESULTARG) << std::dec << " filters "
             << stage(i, D3DTSS_MINFILTER) << "/" << stage(i, D3DTSS_MAGFILTER) << " address "
             << stage(i, D3DTSS_ADDRESSU) << "/" << stage(i, D3DTSS_ADDRESSV) << std::hex << " border 0x"
             << stage(i, D3DTSS_BORDERCOLOR) << std::dec << " set " << stage(i, D3DTSS_TEXCOORDINDEX);
        IDirect3DBaseTexture8* base = nullptr;
        d_->GetTexture(i, &base);
        if (!base) continue;
        auto* texture = static_cast<IDirect3DTexture8*>(base);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        text << " texture " << desc.Width << " x " << desc.Height << " format " << desc.Format;
        base->Release();
        if (stage(i, D3DTSS_MINFILTER) != D3DTEXF_POINT || stage(i, D3DTSS_MAGFILTER) != D3DTEXF_POINT) filtered = true;
    }
    if (filtered) ++facts_.filteredDraws;
    D3DVIEWPORT8 vp{};
    d_->GetViewport(&vp);
    text << "\n  viewport " << vp.X << ", " << vp.Y << ", " << vp.Width << " x " << vp.Height << ", z " << vp.MinZ
         << " to " << vp.MaxZ;
    if (!layout.screen) {
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
            D3DMATRIX m{};
            d_->GetTransform(t, &m);
            text << "\n  transform " << t << ":";
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    char number[32];
                    std::snprintf(number, sizeof number, " %.9g", double(m.m[r][c]));
                    text << number;
                }
        }
    }
    const uint32_t shown = std::min<uint32_t>(12, uint32_t(data_.size() / layout.stride));
    for (uint32_t v = 0; v < shown; ++v) {
        text << "\n  vertex " << v << ":";
        const uint8_t* at = data_.data() + size_t(v) * layout.stride;
        // Position, then the colours as hex, then the texture coordinates.
        const uint32_t positionWords = layout.screen ? 4 : 3;
        const uint32_t colourWords = ((layout.fvf & D3DFVF_DIFFUSE) ? 1 : 0) + ((layout.fvf & D3DFVF_SPECULAR) ? 1 : 0);
        for (uint32_t k = 0; 4 * k + 4 <= layout.stride; ++k) {
            char number[32];
            if (k >= positionWords && k < positionWords + colourWords) {
                uint32_t word;
                std::memcpy(&word, at + 4 * k, 4);
                std::snprintf(number, sizeof number, " %08x", word);
            } else {
                float f;
                std::memcpy(&f, at + 4 * k, 4);
                std::snprintf(number, sizeof number, " %.9g", double(f));
            }
            text << number;
        }
    }
    lastDraw_ = text.str();
}

// Rewrites the draw's vertices as a list of its triangles, in their order, with
// each triangle's texture coordinates moved by the nudge's own +-texelTie. The list
// keeps each triangle's corners in the order the device assembles them, so that a
// clipped triangle is split into the same pieces; with flat shading each starts
// with its flat-shading vertex instead, its winding kept.
void RandomScene::OwnTexelTies(const Layout& layout, D3DPRIMITIVETYPE* type, uint32_t* primitives) {
    const size_t stride = layout.stride;
    const size_t tex = stride - 8 * size_t(layout.texSets);
    DWORD shading = D3DSHADE_GOURAUD;
    d_->GetRenderState(D3DRS_SHADEMODE, &shading);
    const bool flat = shading == D3DSHADE_FLAT;
    std::vector<uint8_t> list;
    list.reserve(size_t(*primitives) * 3 * stride);
    for (uint32_t k = 0; k < *primitives; ++k) {
        uint32_t corners[3] = {3 * k, 3 * k + 1, 3 * k + 2};
        if (*type == D3DPT_TRIANGLESTRIP) {
            corners[0] = k, corners[1] = k + 1, corners[2] = k + 2;
            if (k & 1) {
                if (flat) corners[1] = k + 2, corners[2] = k + 1;
                else corners[0] = k + 1, corners[1] = k;
            }
        }
        if (*type == D3DPT_TRIANGLEFAN) {
            if (flat) corners[0] = k + 1, corners[1] = k + 2, corners[2] = 0;
            else corners[0] = 0, corners[1] = k + 1, corners[2] = k + 2;
        }
        double su = 0, sv = 0;
        const double parity = (k & 1) ? -1 : 1;
        switch (nudge_.tiePattern) {
        case 1: su = parity; break;
        case 2: su = -parity; break;
        case 3: sv = parity; break;
        case 4: sv = -parity; break;
        default: {
            uint32_t h = k * 0x9e3779b1u ^ facts_.draws * 0x85ebca77u ^ nudge_.tiePattern * 0xc2b2ae3du;
            h ^= h >> 15;
            h *= 0x2c1b3c6du;
            h ^= h >> 12;
            su = (h & 1) ? 1 : -1;
            sv = (h & 2) ? 1 : -1;
        }
        }
        for (uint32_t c : corners) {
            const size_t at = list.size();
            list.insert(list.end(), data_.begin() + ptrdiff_t(c * stride), data_.begin() + ptrdiff_t((c + 1) * stride));
            for (uint32_t set = 0; set < layout.texSets; ++set) {
                float uv[2];
                std::memcpy(uv, list.data() + at + tex + 8 * set, 8);
                uv[0] += float(su * nudge_.texelTie), uv[1] += float(sv * nudge_.texelTie);
                std::memcpy(list.data() + at + tex + 8 * set, uv, 8);
            }
        }
    }
    data_ = std::move(list);
    *type = D3DPT_TRIANGLELIST;
}

// Turns the draw about to be made into one that counts its blends: where it might
// blend it adds one level to the target (the alpha test and the sample mask set
// aside, so that it never counts fewer); where it writes without blending it sets
// the target to 0 (with its own alpha test and mask, so that it never clears more
// than it writes; a draw that keeps a colour channel clears nothing).
void RandomScene::CountBlends() {
    DWORD blend = 0, mask = 0;
    d_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    d_->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
    d_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d_->SetRenderState(D3DRS_BLENDOP, 1);  // add
    d_->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    if (!blend) {
        d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        d_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        d_->SetRenderState(D3DRS_COLORWRITEENABLE, (mask & 0x7) == 0x7 ? 0xf : 0);
        return;
    }
    d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff010101u);
    d_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    d_->SetRenderState(D3DRS_MULTISAMPLEMASK, 0xffffffffu);
    d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    d_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    d_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void RandomScene::DrawSomething() {
    const Layout layout = ChooseLayout();
    if (!layout.screen) Transforms();
    const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
    const D3DPRIMITIVETYPE type = types[U(3)];
    // Now and then a draw as big as the probe's, so that it spans batches and threads.
    const bool big = U(10) == 0;
    const uint32_t prims = big ? 1000 + U(3000) : 1 + U(40);
    const uint32_t vertices = type == D3DPT_TRIANGLELIST ? 3 * prims : prims + 2;
    if (size_t(vertices) * layout.stride > kBufferBytes) return;
    data_.assign(size_t(vertices) * layout.stride, 0);

    const int32_t w = int32_t(target_.width), h = int32_t(target_.height);
    double x = 0, y = 0;
    auto start = [&] {
        x = Tie(int32_t(U(uint32_t(w + 4))) - 2);
        y = Tie(int32_t(U(uint32_t(h + 4))) - 2);
    };
    start();
    const double size = Size();
    const bool aroundSamples = type == D3DPT_TRIANGLELIST && U(2) == 0;
    double corners[2][3];
    std::vector<ClipCorner> clip;
    std::vector<ScreenCorner> screen;
    DWORD shading = D3DSHADE_GOURAUD;
    d_->GetRenderState(D3DRS_SHADEMODE, &shading);
    for (uint32_t i = 0; i < vertices; ++i) {
        double vx, vy;
        if (type == D3DPT_TRIANGLELIST && i % 3 == 0 && U(big ? 1 : 2) == 0) start();
        if (aroundSamples) {
            if (i % 3 == 0) AroundSample(corners[0], corners[1]);
            vx = corners[0][i % 3], vy = corners[1][i % 3];
        } else if (type == D3DPT_TRIANGLEFAN && i == 0) {
            vx = x, vy = y;
        } else if (U(20) == 0) {
            vx = Tie(int32_t(U(uint32_t(w + 4))) - 2), vy = Tie(int32_t(U(uint32_t(h + 4))) - 2);
        } else {
            Near(x, y, size, &vx, &vy);
            if (type != D3DPT_TRIANGLEFAN) x = vx, y = vy;
        }
        double z = U(2) ? 0.0 : Real(0, 1);
        pixelX_ = vx, pixelY_ = vy;
        vx += nudge_.x + Jitter(2 * i), vy += nudge_.y + Jitter(2 * i + 1);
        if (!layout.screen) {
            // Transformed positions are in the projection's pixels, which the viewport
            // scales: the jitter is meant in the target's pixels.
            vx += Jitter(2 * i) * (double(target_.width) / viewport_.Width - 1);
            vy += Jitter(2 * i + 1) * (double(target_.height) / viewport_.Height - 1);
        }
        if (!layout.screen) {
            if (transformedPerspective_) {
                // Clip space from the pixel position: in front of, behind and across the eye plane.
                z = U(8) == 0 ? Real(-2, 10) : Real(0.5, 6);
                vx = (vx / w * 2 - 1) * z;
                vy = (1 - vy / h * 2) * z;
            } else {
                z = U(8) == 0 ? Real(-0.5, 1.5) : Real(0, 1);
            }
        }
        uint8_t* written = data_.data() + size_t(i) * layout.stride;
        Vertex(layout, vx, vy, z + nudge_.z, written);
        if (nudge_.markUnstable) {
            const Attributes attr = AttributesOf(layout.fvf, layout.screen, layout.texSets, shading == D3DSHADE_FLAT, written);
            if (layout.screen) {
                float rhw;
                std::memcpy(&rhw, written + 12, 4);
                screen.push_back({vx, vy, double(rhw), attr});
            } else {
                // The clip position the device makes of it (world x view undoes the
                // inverse Vertex applied), in double.
                const D3DMATRIX& p = projection_;
                const double at[4] = {vx, vy, z + nudge_.z, 1};
                ClipCorner c{{}, attr};
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 4; ++k) c.clip[size_t(j)] += at[k] * double(p.m[k][j]);
                clip.push_back(c);
            }
        }
    }
    DWORD antialias = TRUE;
    d_->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &antialias);
    const bool centreCoverage = !antialias && target_.samples != D3DMULTISAMPLE_NONE;
    if (nudge_.markUnstable && layout.screen)
        MarkPreTransformed(screen, type, prims, target_.samples, centreCoverage, &unstable_);
    if (nudge_.markUnstable && !layout.screen)
        MarkTransformed(clip, type, prims, viewport_, target_.samples, centreCoverage, &unstable_);

    ASSERT_EQ(d_->SetVertexShader(layout.fvf), D3D_OK);
    NoteDraw(layout, type, prims);
    if (nudge_.countBlends) CountBlends();
    const bool throughBuffer = U(3) == 0;
    if (nudge_.tiePattern != 0 && layout.texSets > 0) {
        D3DPRIMITIVETYPE listType = type;
        uint32_t triangles = prims;
        OwnTexelTies(layout, &listType, &triangles);
        ASSERT_EQ(d_->DrawPrimitiveUP(listType, triangles, data_.data(), layout.stride), D3D_OK);
    } else if (throughBuffer) {
        // Through the vertex buffer, rewritten for every draw that uses it.
        BYTE* bytes = nullptr;
        ASSERT_EQ(buffer_->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, data_.data(), data_.size());
        buffer_->Unlock();
        d_->SetStreamSource(0, buffer_, layout.stride);
        ASSERT_EQ(d_->DrawPrimitive(type, 0, prims), D3D_OK);
    } else {
        ASSERT_EQ(d_->DrawPrimitiveUP(type, prims, data_.data(), layout.stride), D3D_OK);
    }
    // The caller's memory is the caller's again: scribble over it.
    std::fill(data_.begin(), data_.end(), uint8_t(0xa5));
}

}  // namespace tessary::testing
