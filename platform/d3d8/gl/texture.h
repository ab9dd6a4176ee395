// A texture's GL copy: level 0 as RGBA8, decoded from the device's own bytes (see
// formats.h). The device keeps the bytes the application locks; the copy follows them
// when a draw needs it and they have changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gl {

class GlTexture {
public:
    GlTexture(uint32_t width, uint32_t height, D3DFORMAT format);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Marks the GL copy out of date (after a lock of level 0).
    void Changed() { stale_ = true; }
    // Brings the GL copy up to date from level 0's bytes (`pitch` bytes per row)
    // when it is out of date, then returns its name.
    uint32_t Name(const uint8_t* bits, uint32_t pitch);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    uint32_t width_, height_;
    D3DFORMAT format_;
    uint32_t name_ = 0;
    bool stale_ = true;
    std::vector<uint8_t> decoded_;
};

}  // namespace platform::d3d8::gl
