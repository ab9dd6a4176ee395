/*
 * Turns the raw vertex bytes of a draw into positions and attribute values. ScreenMapFor comes
 * first, since its map feeds the position step; ProcessVertices then walks the vertices, running
 * ProcessPosition on each and ProcessAttributes only when the layout carries colours or texture
 * coordinates. Transformed vertices go from clip space to the screen, while screen-space ones go
 * the other way. The two output vectors are tied together: each vertex points into the attribute
 * vector, so resizing that vector leaves the vertices with dangling pointers.
 */
#include "platform/d3d8/ref/vertex_processing.h"

#include <cmath>
#include <cstring>

namespace platform::d3d8::ref {
namespace {

// Copies the bytes because a vertex field may lie at an address that is not aligned for a float.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

uint32_t ReadColour(const uint8_t* p) {
    uint32_t c;
    std::memcpy(&c, p, sizeof c);
    return c;
}

// Alpha is the top byte but goes last: 0x80ff4000 is stored as 255, 64, 0, 128.
void StoreColour(uint32_t c, double* attr) {
    attr[0] = double((c >> 16) & 0xff);
    attr[1] = double((c >> 8) & 0xff);
    attr[2] = double(c & 0xff);
    attr[3] = double(c >> 24);
}

}  // namespace

ScreenMap ScreenMapFor(const VertexLayout& layout, const D3DVIEWPORT8& viewport) {
    ScreenMap map;
    if (layout.preTransformed) {
        map.clipDepth = false;
        return map;
    }
    // Clip [-1, 1] maps onto [X, X + Width]; pixel centres lie at integer coordinates,
    // so clip x = -1 is the centre of the viewport's first pixel column. y flips so
    // that clip y = +1 is the top.
    const double halfWidth = double(viewport.Width) / 2;
    const double halfHeight = double(viewport.Height) / 2;
    map.xScale = halfWidth;
    map.xOffset = double(viewport.X) + halfWidth;
    // With Y = 0 and Height = 480 the scale is -240 and the offset 240, so clip y = 1 lands on 0
    // and y = -1 on 480.
    map.yScale = -halfHeight;
    map.yOffset = double(viewport.Y) + halfHeight;
    map.zScale = double(viewport.MaxZ) - double(viewport.MinZ);
    map.zOffset = double(viewport.MinZ);
    return map;
}

std::array<double, 4> ToScreen(const ScreenMap& map, const std::array<double, 4>& clip) {
    const double rhw = 1.0 / clip[3];
    return {map.xOffset + map.xScale * (clip[0] * rhw), map.yOffset + map.yScale * (clip[1] * rhw),
            map.zOffset + map.zScale * (clip[2] * rhw), rhw};
}

uint32_t AttributeCount(const VertexLayout& layout) {
    if (!layout.hasDiffuse && !layout.hasSpecular && layout.texCoordSets == 0) return 0;
    // The index after the last set is the count: two sets give 12. The colour slots are counted
    // even when the layout lacks a colour, as texture coordinates start at a fixed index.
    return TexAttr(layout.texCoordSets);
}

void ProcessPosition(const VertexLayout& layout, const Matrix& m, const ScreenMap& map, const uint8_t* v,
                     ProcessedVertex* p) {
    const double x = ReadFloat(v), y = ReadFloat(v + 4), z = ReadFloat(v + 8);
    if (layout.preTransformed) {
        const double rhw = ReadFloat(v + 12);
        // A zero rhw makes w infinite and a negative one fails rhw > 0 below, so both clear
        // `finite`.
        const double w = 1.0 / rhw;
        p->clip = {x * w, y * w, z * w, w};
        p->screen = {x, y, z, rhw};
        p->finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w) && rhw > 0;
    } else {
        // The position is a row vector with w = 1, hence row 3 is added unscaled.
        for (int j = 0; j < 4; ++j) p->clip[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
        // Tests the products, not the inputs, so a matrix holding NaN or infinity is caught as
        // well.
        p->finite = std::isfinite(p->clip[0]) && std::isfinite(p->clip[1]) && std::isfinite(p->clip[2]) &&
                    std::isfinite(p->clip[3]);
        // A NaN w fails this test too. Entries are reused between draws, so a skipped `screen` may
        // still hold an older vertex's values.
        if (p->clip[3] > 0) p->screen = ToScreen(map, p->clip);
    }
}

void ProcessAttributes(const VertexLayout& layout, const uint8_t* v, double* attr) {
    StoreColour(layout.hasDiffuse ? ReadColour(v + layout.diffuseOffset) : 0xffffffffu, &attr[kDiffuseAttr]);
    StoreColour(layout.hasSpecular ? ReadColour(v + layout.specularOffset) : 0, &attr[kSpecularAttr]);
    for (uint32_t k = 0; k < layout.texCoordSets; ++k) {
        const uint8_t* t = v + layout.texOffset[k];
        attr[TexAttr(k)] = ReadFloat(t);
        attr[TexAttr(k) + 1] = layout.texComponents[k] >= 2 ? double(ReadFloat(t + 4)) : 0.0;
    }
}

void ProcessVertices(const VertexLayout& layout, const Matrix& m, const ScreenMap& map, const uint8_t* data,
                     uint32_t stride, uint32_t count, std::vector<ProcessedVertex>* out,
                     std::vector<AttributeSet>* attributes) {
    // The vectors never shrink: entries past `count` are leftovers from earlier draws, so go by
    // the count and not by size().
    if (out->size() < count) out->resize(count);
    const bool withAttributes = AttributeCount(layout) > 0;
    // Must happen before the loop, which stores pointers into this vector.
    if (withAttributes && attributes->size() < count) attributes->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = data + size_t(i) * stride;
        ProcessedVertex& p = (*out)[i];
        ProcessPosition(layout, m, map, v, &p);
        if (!withAttributes) {
            // Clears the pointer that an earlier draw may have left in this entry.
            p.attr = nullptr;
            continue;
        }
        double* attr = (*attributes)[i].data();
        p.attr = attr;
        ProcessAttributes(layout, v, attr);
    }
}

}  // namespace platform::d3d8::ref
