/*
 * Walks a running byte offset through the parts of a vertex in their fixed order to turn a format
 * code into a layout, and works out how many vertices a draw of triangles reads. The layout is
 * built in a local and copied out last, so a rejected format leaves the caller's record untouched.
 */
#include "platform/d3d8/core/vertex_format.h"

namespace platform::d3d8 {
namespace {

constexpr DWORD kPointSizeBit = 0x020;
constexpr DWORD kLastBetaUByte4 = 0x1000;
constexpr DWORD kReservedBits = 0x001 | 0xe000;

}  // namespace

bool DecodeVertexFormat(DWORD fvf, VertexLayout* layout) {
    VertexLayout l;
    l.fvf = fvf;
    if (fvf & kReservedBits) return false;
    uint32_t offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == 0) return false;
    if (position == D3DFVF_XYZRHW) {
        l.preTransformed = true;
        offset = 16;
    } else {
        // XYZ (0x2) and XYZB1..XYZB5 (0x6..0xE): three floats and 0..5 blend weights.
        offset = 12 + 4 * ((position - D3DFVF_XYZ) / 2);
    }
    // The flag says the last blend weight holds packed bytes, so it needs a position type with
    // weights. That weight still takes four bytes, so the offset stays the same.
    if ((fvf & kLastBetaUByte4) && (l.preTransformed || position == D3DFVF_XYZ)) return false;
    if (fvf & D3DFVF_NORMAL) offset += 12;
    if (fvf & kPointSizeBit) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.hasDiffuse = true;
        l.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.hasSpecular = true;
        l.specularOffset = offset;
        offset += 4;
    }
    l.texCoordSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (l.texCoordSets > kMaxTexCoordSets) return false;
    for (uint32_t k = 0; k < l.texCoordSets; ++k) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        const uint32_t code = (fvf >> (16 + 2 * k)) & 3;
        const uint32_t components = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
        l.texOffset[k] = offset;
        l.texComponents[k] = components;
        offset += 4 * components;
    }
    // For 0x142 (XYZ, diffuse, one set of two floats) this is 12 + 4 + 8 = 24.
    l.size = offset;
    *layout = l;
    return true;
}

uint64_t VertexCountFor(D3DPRIMITIVETYPE type, uint64_t count) {
    // Without this, an empty strip or fan would count two vertices.
    if (count == 0) return 0;
    switch (type) {
    case D3DPT_TRIANGLELIST: return 3 * count;
    // The first triangle takes three vertices and each later one adds one: 10 triangles read 12.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return 0;
    }
}

}  // namespace platform::d3d8
