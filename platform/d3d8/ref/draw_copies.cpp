#include "platform/d3d8/ref/draw_copies.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d8::ref {
namespace {

// A block of callers' vertices: a frame's text (some tens of kilobytes) fits in one
// many times over; a larger draw takes a block of its own size.
constexpr size_t kBlockBytes = size_t(1) << 20;
// Copies kept for reuse at most: a moving frame of the probe makes a new version of
// its vertex buffer and of its texture, whose copies take the old ones' memory; the
// bound keeps what no draw uses small.
constexpr size_t kSpareCopies = 8;

// The flags of `view`'s rows, then of its columns: 1 when every texel of the line
// has the bits of its first.
template <typename Texel>
void MarkOneValueLinesOf(const TextureView& view, std::vector<uint8_t>* lines) {
    const size_t w = view.width, h = view.height;
    lines->assign(h + w, 1);
    uint8_t* rows = lines->data();
    uint8_t* columns = rows + h;
    auto at = [&](size_t r, size_t c) {
        Texel t;
        std::memcpy(&t, view.bits + r * view.pitch + c * sizeof(Texel), sizeof t);
        return t;
    };
    for (size_t r = 0; r < h; ++r) {
        const Texel first = at(r, 0);
        uint8_t same = 1;
        for (size_t c = 0; c < w; ++c) {
            const Texel t = at(r, c);
            same &= uint8_t(t == first);
            // Columns compare with row 0, so one pass in memory order settles both kinds of line.
            columns[c] &= uint8_t(t == at(0, c));
        }
        rows[r] = same;
    }
}

void MarkOneValueLines(const TextureView& view, std::vector<uint8_t>* lines) {
    if (view.texelBytes == 2) {
        MarkOneValueLinesOf<uint16_t>(view, lines);
    } else {
        MarkOneValueLinesOf<uint32_t>(view, lines);
    }
}

}  // namespace

DrawCopies::DrawCopies() = default;
DrawCopies::~DrawCopies() = default;

uint8_t* DrawCopies::Scratch(size_t size) {
    // Rounding up, as 20 to 32, keeps each piece at a multiple of 16 bytes from its block's start.
    size = (size + 15) & ~size_t(15);
    // A block too full for this request is passed over until EndFlush, even if a later, smaller
    // one would fit.
    while (block_ < blocks_.size() && used_ + size > blocks_[block_].size()) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        // An oversized request gets a block of its own size. Growing blocks_ moves the inner
        // vectors but not their bytes, so earlier pointers hold.
        blocks_.emplace_back(std::max(kBlockBytes, size));
        used_ = 0;
    }
    uint8_t* at = blocks_[block_].data() + used_;
    used_ += size;
    return at;
}

DrawCopies::Copy& DrawCopies::ResourceCopy(uint64_t resource, uint64_t version, const uint8_t* data,
                                                 size_t size) {
    Copy* earlier = nullptr;  // a copy of an earlier version
    for (auto& c : copies_) {
        if (c->resource != resource) continue;
        if (c->version == version) {
            c->used = true;
            return *c;
        }
        earlier = c.get();
    }
    // A version written with the bytes of the one before (the probe writes its texture
    // again whenever an offset moves) keeps that copy, with its name and its lines.
    if (earlier != nullptr && earlier->bytes.size() == size && std::memcmp(earlier->bytes.data(), data, size) == 0) {
        earlier->version = version;
        earlier->used = true;
        return *earlier;
    }
    std::unique_ptr<Copy> c;
    if (!spare_.empty()) {
        c = std::move(spare_.back());
        spare_.pop_back();
    } else {
        c = std::make_unique<Copy>();
    }
    c->resource = resource;
    c->version = version;
    c->bytes.assign(data, data + size);
    c->serial = ++lastSerial_;
    c->used = true;
    c->linesKnown = false;
    copies_.push_back(std::move(c));
    return *copies_.back();
}

const uint8_t* DrawCopies::Vertices(const DrawCall& call, uint64_t* content) {
    const size_t size = size_t(call.vertexCount - 1) * call.stride + call.layout->size;
    const VertexBuffer* buffer = call.buffer;
    if (buffer == nullptr || buffer->Locked()) {
        uint8_t* copy = Scratch(size);
        std::memcpy(copy, call.vertices, size);
        *content = 0;
        return copy;
    }
    const std::vector<uint8_t>& data = buffer->Data();
    const Copy& c = ResourceCopy(buffer->Identity(), buffer->Version(), data.data(), data.size());
    *content = c.serial;
    return c.bytes.data() + (call.vertices - data.data());
}

void DrawCopies::Textures(const DeviceState& state, DrawSetup* setup) {
    for (uint32_t i = 0; i < setup->stageCount; ++i) {
        TextureView& view = setup->textures[i];
        if (view.bits == nullptr || !setup->readsTexture[i]) continue;
        const Texture* texture = state.texture[i];
        const size_t size = size_t(texture->LevelPitch(0)) * texture->LevelHeight(0);
        if (texture->LevelLocked(0)) {
            uint8_t* copy = Scratch(size);
            std::memcpy(copy, view.bits, size);
            view.bits = copy;
        } else {
            Copy& c = ResourceCopy(texture->Identity(), texture->LevelVersion(0), view.bits, size);
            view.bits = c.bytes.data();
            if (!c.linesKnown && lines_ && (view.texelBytes == 2 || view.texelBytes == 4)) {
                MarkOneValueLines(view, &c.lines);
                c.linesKnown = true;
            }
            if (c.linesKnown && lines_) {
                view.oneValueRows = c.lines.data();
                view.oneValueColumns = c.lines.data() + view.height;
            }
        }
    }
}

void DrawCopies::SetShortcuts(const Shortcuts& shortcuts) {
    keep_ = shortcuts.keptCopies;
    lines_ = shortcuts.oneValueLines;
}

void DrawCopies::EndFlush() {
    block_ = 0;
    used_ = 0;
    // Copies the last frames did not use make room for others.
    for (auto it = copies_.begin(); it != copies_.end();) {
        if ((*it)->used && keep_) {
            (*it)->used = false;
            ++it;
        } else {
            if (spare_.size() < kSpareCopies) spare_.push_back(std::move(*it));
            it = copies_.erase(it);
        }
    }
}

}  // namespace platform::d3d8::ref
