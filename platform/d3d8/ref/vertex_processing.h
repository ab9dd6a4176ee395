// Vertex processing: turns the vertices of a draw, laid out as their fixed-function
// vertex format says (platform/d3d8/core/vertex_format.h), into clip-space positions
// with their attributes.
//
// Positions of D3DFVF_XYZ (and the XYZB blend-weight forms, whose weights are
// skipped) are row vectors multiplied by world, view and projection, in double
// precision. D3DFVF_XYZRHW vertices are already on the screen: they are given the
// clip-space form (x/rhw, y/rhw, z/rhw, 1/rhw) under an identity screen mapping, so
// that clipping treats both kinds alike.
//
// Attributes: the diffuse and specular colours (8-bit channels as 0..255; a vertex
// without diffuse colour is opaque white, without specular black) and up to eight
// texture coordinate sets (u, v; one-component sets have v = 0, the third and fourth
// components are ignored).
//
// Not done here: lighting (the device does not compute it; vertex colours are used
// as they are whatever D3DRS_LIGHTING says), vertex blending, fog, point sizes,
// texture transforms and texture coordinate generation.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/d3d8/core/transform.h"
#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::ref {

constexpr uint32_t kMaxAttributes = 8 + 2 * kMaxTexCoordSets;  // diffuse, specular, texture coordinates

// Where each attribute lives in ProcessedVertex::attr: diffuse r, g, b, a at 0..3,
// specular at 4..7, texture set k's u, v at 8 + 2k.
constexpr uint32_t kDiffuseAttr = 0;
constexpr uint32_t kSpecularAttr = 4;
constexpr uint32_t TexAttr(uint32_t set) { return 8 + 2 * set; }

// The attributes of one vertex, laid out as above.
using AttributeSet = std::array<double, kMaxAttributes>;

// How many leading attribute values a layout needs: none when the vertices carry
// neither colours nor texture coordinates (their colours are then constants).
uint32_t AttributeCount(const VertexLayout& layout);

struct ProcessedVertex {
    std::array<double, 4> clip{};    // x, y, z, w
    std::array<double, 4> screen{};  // x, y, z, 1/w on the screen; meaningful while w > 0
    bool finite = true;              // false when any position input was NaN or infinite
    const double* attr = nullptr;    // AttributeCount values, or null when there are none
};

// Maps clip space to the screen: x_screen = (xScale * x + xOffset * w) / w, likewise y.
struct ScreenMap {
    double xScale = 1, xOffset = 0, yScale = 1, yOffset = 0;
    double zScale = 1, zOffset = 0;
    bool clipDepth = true;  // transformed vertices are clipped to 0 <= z <= w; screen vertices are not

    // Equal when every value has the same bits, so that equal maps give the same
    // positions (== on doubles calls 0 and -0 alike).
    bool operator==(const ScreenMap& o) const {
        auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
        return same(xScale, o.xScale) && same(xOffset, o.xOffset) && same(yScale, o.yScale) &&
               same(yOffset, o.yOffset) && same(zScale, o.zScale) && same(zOffset, o.zOffset) &&
               clipDepth == o.clipDepth;
    }
};

// The screen mapping for a draw: the viewport transform for transformed vertices,
// the identity for screen-space ones.
ScreenMap ScreenMapFor(const VertexLayout& layout, const D3DVIEWPORT8& viewport);

// The combined world x view x projection matrix (core/transform.h).
using platform::d3d8::CombineTransforms;
using platform::d3d8::Matrix;
using platform::d3d8::WithProjection;
using platform::d3d8::WorldView;

// The screen position of a clip-space position under `map` (w must be positive).
std::array<double, 4> ToScreen(const ScreenMap& map, const std::array<double, 4>& clip);

// The clip-space and screen position of the vertex at `v` and whether its inputs
// are finite; the screen position is left as it was when w <= 0. The attribute
// pointer is not touched.
void ProcessPosition(const VertexLayout& layout, const Matrix& transform, const ScreenMap& map, const uint8_t* v,
                     ProcessedVertex* out);

// The AttributeCount(layout) attribute values of the vertex at `v`.
void ProcessAttributes(const VertexLayout& layout, const uint8_t* v, double* attr);

// Processes `count` vertices that start at `data` and lie `stride` bytes apart into
// the first `count` entries of `out` and (when the layout has any) `attributes`,
// which grow as needed and are reused from draw to draw. The caller has checked
// that the vertices are all readable. Screen-space vertices keep their given screen
// position exactly.
void ProcessVertices(const VertexLayout& layout, const Matrix& transform, const ScreenMap& map,
                     const uint8_t* data, uint32_t stride, uint32_t count, std::vector<ProcessedVertex>* out,
                     std::vector<AttributeSet>* attributes);

}  // namespace platform::d3d8::ref
