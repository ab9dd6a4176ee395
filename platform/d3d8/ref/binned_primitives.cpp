#include "platform/d3d8/ref/binned_primitives.h"

#include <algorithm>

namespace platform::d3d8::ref {
namespace {

// Calls visit(i) for the local index i of every tile of `r` among the tiles of
// `u`, row by row. Most primitives touch a single tile.
template <typename Visit>
void ForEachTile(const TileRect& u, const TileRect& r, Visit visit) {
    const size_t w = size_t(u.x1 - u.x0 + 1);
    if (r.x0 == r.x1 && r.y0 == r.y1) {
        visit(size_t(r.y0 - u.y0) * w + size_t(r.x0 - u.x0));
        return;
    }
    for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x) visit(size_t(y - u.y0) * w + size_t(x - u.x0));
}

}  // namespace

void BinnedPrimitives::Clear(int32_t tilesX, int32_t tilesY) {
    triangles.clear();
    fragments.clear();
    vertices.clear();
    attributeStart.clear();
    attributes.clear();
    placed.clear();
    touched = TileRect{tilesX, tilesY, -1, -1};
}

void BinnedPrimitives::SettleVertices() {
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i].attr = attributes.data() + attributeStart[i];
}

void BinnedPrimitives::FillBins() {
    const TileRect& u = touched;
    if (u.x0 > u.x1) return;
    const size_t tiles = size_t(u.x1 - u.x0 + 1) * size_t(u.y1 - u.y0 + 1);
    // Count each bin's entries at the slot after it, add the counts up into where
    // each bin starts, then fill the bins in submission order.
    offsets.assign(tiles + 1, 0);
    uint32_t* count = offsets.data() + 1;
    for (const PlacedEntry& p : placed) ForEachTile(u, p.tiles, [&](size_t i) { ++count[i]; });
    for (size_t i = 0; i < tiles; ++i) offsets[i + 1] += offsets[i];
    entries.resize(offsets[tiles]);
    uint32_t* next = offsets.data();  // advanced, then restored below
    for (const PlacedEntry& p : placed) ForEachTile(u, p.tiles, [&](size_t i) { entries[next[i]++] = p.entry; });
    // Each offset now holds where the next bin starts; shift back by one bin.
    for (size_t i = tiles; i > 0; --i) next[i] = next[i - 1];
    next[0] = 0;
}

}  // namespace platform::d3d8::ref
