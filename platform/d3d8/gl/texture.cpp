/*
 * Creates an RGBA8 texture without contents and fills it lazily: Name decodes the caller's rows
 * into a reused buffer and uploads them only while the copy is stale.
 */
#include "platform/d3d8/gl/texture.h"

#include <epoxy/gl.h>

#include "platform/d3d8/gl/formats.h"

namespace platform::d3d8::gl {

GlTexture::GlTexture(uint32_t width, uint32_t height, D3DFORMAT format)
    : width_(width), height_(height), format_(format) {
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // With a single level, the default mipmapped minifying filter would otherwise leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

GlTexture::~GlTexture() { glDeleteTextures(1, &name_); }

uint32_t GlTexture::Name(const uint8_t* bits, uint32_t pitch) {
    // With null bits the copy stays stale, so a later call with bytes still uploads. An upload
    // also changes the active unit's 2D texture binding.
    if (stale_ && bits) {
        decoded_.resize(size_t(width_) * height_ * 4);
        for (uint32_t y = 0; y < height_; ++y)
            DecodeRow(format_, bits + size_t(y) * pitch, width_, decoded_.data() + size_t(y) * width_ * 4);
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE,
                        decoded_.data());
        stale_ = false;
    }
    return name_;
}

}  // namespace platform::d3d8::gl
