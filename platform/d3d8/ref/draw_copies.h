// Copies of what queued draws read. The fast path draws a frame's calls together
// when their picture is needed, but a draw call's memory belongs to the application
// again once the call returns: it may rewrite or free a vertex buffer, a texture or
// its own vertices. Queued draws therefore read copies: of the caller's vertices for
// each DrawPrimitiveUP, and of a vertex buffer or texture level once per version
// (a resource's version changes on every unlock; copies are keyed by the resource's
// identity, core/resources.h), kept from flush to flush while draws use them, so
// that an unchanging frame copies nothing once warm. A version whose bytes are those
// of the resource's copy keeps that copy and its name.
//
// A resource drawn while locked is copied for that draw alone: its data may still
// change without a new version.
//
// A texture's copy also tells which of its rows and columns hold one texel value
// throughout, so that the pixel paths can shade at once a run that reads only such
// texels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/shortcuts.h"

namespace platform::d3d8::ref {

class DrawCopies {
public:
    DrawCopies();
    ~DrawCopies();
    DrawCopies(const DrawCopies&) = delete;
    DrawCopies& operator=(const DrawCopies&) = delete;

    // The draw's vertices as they are now, in memory that stays until EndFlush().
    // `content` names the copy they lie in: the same nonzero value at a later flush
    // promises that the same address still holds the same bytes. Copies of callers'
    // memory and of locked resources are named 0, which promises nothing.
    const uint8_t* Vertices(const DrawCall& call, uint64_t* content);
    // Points the setup's textures at copies of the bound textures as they are now.
    void Textures(const DeviceState& state, DrawSetup* setup);
    // After a flush: the copies of callers' memory go, and resource copies that no
    // draw used since the previous flush are kept for reuse.
    void EndFlush();
    // Of the shortcuts: whether copies are kept from one flush to the next
    // (keptCopies) and whether a texture's copy tells its lines of one value
    // (oneValueLines).
    void SetShortcuts(const Shortcuts& shortcuts);

private:
    struct Copy {
        uint64_t resource = 0;  // the resource's identity
        uint64_t version = 0;
        uint64_t serial = 0;  // a new one whenever the bytes are filled
        std::vector<uint8_t> bytes;
        bool used = false;
        // Of a texture level: its rows' flags, then its columns' (TextureView),
        // worked out once per version.
        std::vector<uint8_t> lines;
        bool linesKnown = false;
    };
    // Room for `size` bytes that stays where it is until EndFlush().
    uint8_t* Scratch(size_t size);
    Copy& ResourceCopy(uint64_t resource, uint64_t version, const uint8_t* data, size_t size);

    std::vector<std::unique_ptr<Copy>> copies_;
    std::vector<std::unique_ptr<Copy>> spare_;
    // Blocks of callers' vertices and of locked resources, filled front to back.
    std::vector<std::vector<uint8_t>> blocks_;
    size_t block_ = 0, used_ = 0;
    uint64_t lastSerial_ = 0;
    bool keep_ = true, lines_ = true;
};

}  // namespace platform::d3d8::ref
