// The GL copies of the textures a device draws with: level 0 of each, made on its
// first draw and uploaded again when the level's version has changed.
//
// Copies are keyed by the texture's identity (core/resources.h), never by its
// address: a texture made where a released one lay, even with the same version,
// gets a copy of its own, of its own size. A copy goes when its texture goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/d3d8/core/resources.h"
#include "platform/d3d8/gl/texture.h"

namespace platform::d3d8::gl {

class TextureCache {
public:
    // The copy of `texture`'s level 0, marked out of date when the level has changed
    // since it was last uploaded. The context must be current.
    GlTexture& CopyOf(const Texture& texture);
    // Drops the copy of the texture of this identity, if there is one. With
    // `deleteName` false (a context that cannot be made current any more, which takes
    // its names with it) the GL name is not deleted.
    void Forget(uint64_t identity, bool deleteName);
    // Drops every copy, as Forget does.
    void Clear(bool deleteNames);
    size_t Size() const { return copies_.size(); }

private:
    struct Copy {
        std::unique_ptr<GlTexture> texture;
        uint64_t version = 0;
    };
    static void Drop(Copy& copy, bool deleteName);

    std::map<uint64_t, Copy> copies_;
};

}  // namespace platform::d3d8::gl
