/*
 * Answers format questions from fixed lists and from the facts a device has gathered in
 * TargetFacts, where a format missing from the list counts as not rendered.
 */
#include "platform/d3d8/gpu/target_formats.h"

namespace platform::d3d8::gpu {

// The result points into `targets`, so it lasts only until that vector changes.
const FormatFacts* TargetFacts::Target(D3DFORMAT format) const {
    for (const FormatFacts& f : targets)
        if (f.format == format) return &f;
    return nullptr;
}

bool TargetFacts::OffersSamples(D3DFORMAT format, uint32_t samples) const {
    const FormatFacts* f = Target(format);
    if (!f) return false;
    // The lists hold counts from 2 up, so 0 is accepted here, once the format itself is known.
    if (samples == 0) return true;
    for (uint32_t s : f->sampleCounts)
        if (s == samples) return true;
    return false;
}

const std::vector<D3DFORMAT>& CandidateTargetFormats() {
    static const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                                   D3DFMT_X1R5G5B5};
    return formats;
}

bool IsStoredTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

// An n-bit channel tops out at 2^n - 1: 5 bits give 31, 6 give 63. Formats not named here get 255.
void ChannelTops(D3DFORMAT format, float top[3]) {
    top[0] = top[1] = top[2] = 255.0f;
    if (format == D3DFMT_R5G6B5) {
        top[0] = top[2] = 31.0f;
        top[1] = 63.0f;
    } else if (format == D3DFMT_X1R5G5B5) {
        top[0] = top[1] = top[2] = 31.0f;
    }
}

}  // namespace platform::d3d8::gpu
