// Fixed-function vertex formats (FVF codes): where each part of a vertex lies, and
// how many vertices the triangles of a draw read. The device core checks draws
// with these; backends read vertices with the decoded layout.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

constexpr uint32_t kMaxTexCoordSets = 8;

struct VertexLayout {
    DWORD fvf = 0;
    uint32_t size = 0;  // bytes of one vertex
    bool preTransformed = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    uint32_t diffuseOffset = 0;
    uint32_t specularOffset = 0;
    uint32_t texCoordSets = 0;
    std::array<uint32_t, kMaxTexCoordSets> texOffset{};
    std::array<uint32_t, kMaxTexCoordSets> texComponents{};

    bool operator==(const VertexLayout&) const = default;
};

// Decodes a vertex format; false when it has no position or bits this device does not know.
bool DecodeVertexFormat(DWORD fvf, VertexLayout* layout);

// Number of vertices `count` primitives of `type` read; 0 for types that are not triangles.
uint64_t VertexCountFor(D3DPRIMITIVETYPE type, uint64_t count);

}  // namespace platform::d3d8
