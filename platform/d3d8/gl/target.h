// The back buffer on OpenGL: a framebuffer object with one colour buffer, a
// renderbuffer, or a multisample texture when the device multisamples. A multisampled
// buffer is resolved into a second, single-sampled renderbuffer by a small program
// that fetches every sample and averages them as the reference device does (halves
// round up, 16-bit channels widen by bit replication before and round after), where
// glBlitFramebuffer would round halves to even. Row k of the buffer is device row k.
//
// A draw may also go to one sample at a time: BeginSample copies that sample of every
// pixel into the single-sampled buffer (the resolve's, whose contents matter only
// while a picture is read) and binds it for drawing, and EndSample copies the buffer
// back into that sample alone. Drawn there, a draw is rasterized with one sample, at
// the pixel centre, and blends against that sample's own values.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/d3d8.h"
#include "platform/display/display.h"

namespace platform::d3d8::gl {

class Target {
public:
    Target() = default;
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // (Re)allocates for the given size, format and sample count (0: not
    // multisampled); false when the driver cannot. The contents start black.
    bool Allocate(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t samples);

    // Binds the framebuffer that draws and clears go to.
    void BindForDrawing() const;
    // Makes what BeginSample and EndSample use; false when the driver refuses it.
    bool ReadyForSamples();
    // Multisampled only, once ReadyForSamples: copies sample `sample` of the pixels of `area` into the
    // single-sampled buffer and binds that for drawing; the state draws set is left
    // as the copy needs it, so a draw sets its own again.
    void BeginSample(uint32_t sample, const PixelRect& area);
    // Copies the pixels of `area` from the single-sampled buffer into sample `sample`
    // alone and binds the framebuffer of the draws again.
    void EndSample(uint32_t sample, const PixelRect& area);
    // Resolves (when multisampled) and reads the picture back as 0x00RRGGBB pixels.
    void ReadBack(display::Image* image);
    // The stored bits of each sample of pixel (x, y), in the driver's sample order,
    // as glReadPixels gives them for the format (TargetFormatOf's read format).
    void ReadSampleBits(uint32_t x, uint32_t y, std::vector<uint8_t>* bits);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Samples() const { return samples_; }
    D3DFORMAT Format() const { return format_; }
    bool HasAlpha() const { return hasAlpha_; }

private:
    void Free();
    void Resolve();

    uint32_t width_ = 0, height_ = 0, samples_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    bool hasAlpha_ = false;
    uint32_t drawFbo_ = 0, drawColour_ = 0;  // drawColour_ is a texture when multisampled
    uint32_t resolveFbo_ = 0, resolveColour_ = 0;  // only when multisampled; resolveColour_ is a texture
    uint32_t resolveProgram_ = 0, fetchProgram_ = 0, resolveVao_ = 0;
    uint32_t takeSampleProgram_ = 0, putSampleProgram_ = 0;
    std::vector<uint8_t> readBuffer_;
};

}  // namespace platform::d3d8::gl
