// What a draw means, decoded once by the device core from the device state, for
// every backend to build its own form from (the reference device's setup, a GPU
// device's program key and pipeline state). No backend reads the render or stage
// states of a draw again.
//
// The core has checked the call before it decodes: the vertex format decodes, fill
// mode is solid, every state value is one its type accepts and the viewport lies
// inside the back buffer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/core/pixel_formats.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/core/target_desc.h"
#include "platform/d3d8/core/transform.h"
#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class Texture;

// D3DRS_BLENDOP, with its values.
enum class BlendOperation : uint8_t { Add = 1, Subtract = 2, ReverseSubtract = 3, Min = 4, Max = 5 };

// A magnification or minification filter. Anisotropic filtering (and any other
// value) is done as linear.
enum class TextureFilter : uint8_t { Point, Linear };

// One texture stage before the first whose colour operation is DISABLE.
struct DecodedStage {
    D3DTEXTUREOP colourOp = D3DTOP_DISABLE;
    D3DTEXTUREOP alphaOp = D3DTOP_DISABLE;  // DISABLE passes the current alpha on
    // Each argument is a D3DTA_ selector (DIFFUSE, CURRENT, TEXTURE, TFACTOR,
    // SPECULAR, TEMP) with its COMPLEMENT and ALPHAREPLICATE modifier bits.
    DWORD colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_CURRENT;
    DWORD alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    bool toTemp = false;        // D3DTSS_RESULTARG is TEMP; else CURRENT
    bool readsTexture = false;  // an argument the operations use is TEXTURE
    const Texture* texture = nullptr;  // the bound texture; null: TEXTURE reads opaque white
    // The coordinate set it samples with; a set the vertices do not have reads (0, 0).
    uint32_t texCoordSet = 0;
    TextureFilter magFilter = TextureFilter::Point, minFilter = TextureFilter::Point;
    D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    D3DCOLOR border = 0;
};

struct DecodedAlphaTest {
    bool enabled = false;
    D3DCMPFUNC func = D3DCMP_ALWAYS;
    uint8_t reference = 0;  // the low eight bits of D3DRS_ALPHAREF
};

struct DecodedBlend {
    bool enabled = false;
    D3DBLEND source = D3DBLEND_ONE, destination = D3DBLEND_ZERO;
    BlendOperation operation = BlendOperation::Add;
};

// The pixels a draw may touch: the viewport's rectangle, [left, right) x [top, bottom).
struct DrawRect {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The back buffer and how a colour is stored into it.
struct DecodedTarget {
    TargetDesc desc;
    ChannelBits bits;     // what the format keeps of each channel
    bool dither = false;  // D3DRS_DITHERENABLE; only a target narrower than 8 bits dithers
    // True when the format keeps fewer than 8 bits of a channel.
    bool Narrow() const { return bits.red < 8 || bits.green < 8 || bits.blue < 8; }
};

struct DecodedDraw {
    VertexLayout layout;
    Matrix transform{};  // world x view x projection; used for transformed vertices only
    D3DVIEWPORT8 viewport{};
    DrawRect scissor;  // the viewport's rectangle
    // True when the viewport's rectangle leaves part of the back buffer out.
    bool Scissored() const {
        return scissor.left > 0 || scissor.top > 0 || scissor.right < target.desc.width ||
               scissor.bottom < target.desc.height;
    }

    D3DCULL cull = D3DCULL_CCW;
    bool flat = false;  // D3DSHADE_FLAT: colours of the first vertex
    bool multisampleAntialias = true;
    DWORD sampleMask = 0xffffffff;

    uint32_t stageCount = 0;
    std::array<DecodedStage, kStageCount> stages{};
    D3DCOLOR textureFactor = 0xffffffff;

    DecodedAlphaTest alphaTest;
    DecodedBlend blend;
    uint8_t writeMask = 0xf;  // bit 0 red, 1 green, 2 blue, 3 alpha
    DecodedTarget target;
};

// True when a stage argument selects the stage's texture.
inline bool SelectsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// Decodes the draw of `state` with vertices of `layout` into `target`, with every
// field above; the transform product comes from `products`, which keeps the last.
void DecodeDraw(const DeviceState& state, const VertexLayout& layout, const TargetDesc& target,
                TransformProducts* products, DecodedDraw* out);

}  // namespace platform::d3d8
