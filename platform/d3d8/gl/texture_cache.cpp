/*
 * Looks up a texture's GL copy by identity, making it on first use, and compares level versions to
 * mark it stale. The upload itself is left to GlTexture, which does it when its name is asked for.
 */
#include "platform/d3d8/gl/texture_cache.h"

namespace platform::d3d8::gl {

GlTexture& TextureCache::CopyOf(const Texture& texture) {
    Copy& copy = copies_[texture.Identity()];
    if (!copy.texture) {
        copy.texture = std::make_unique<GlTexture>(texture.LevelWidth(0), texture.LevelHeight(0), texture.Format());
        copy.version = texture.LevelVersion(0) + 1;  // never equal: the first use uploads
    }
    if (copy.version != texture.LevelVersion(0)) {
        copy.texture->Changed();
        copy.version = texture.LevelVersion(0);
    }
    return *copy.texture;
}

void TextureCache::Drop(Copy& copy, bool deleteName) {
    // Releasing the pointer keeps GlTexture's destructor from running, and the reset below then
    // finds nothing to delete.
    if (!deleteName) (void)copy.texture.release();
    copy.texture.reset();
}

void TextureCache::Forget(uint64_t identity, bool deleteName) {
    const auto found = copies_.find(identity);
    if (found == copies_.end()) return;
    Drop(found->second, deleteName);
    copies_.erase(found);
}

void TextureCache::Clear(bool deleteNames) {
    for (auto& [identity, copy] : copies_) Drop(copy, deleteNames);
    copies_.clear();
}

}  // namespace platform::d3d8::gl
