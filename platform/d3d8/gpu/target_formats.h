// What a GPU device knows of its formats, whatever its API: the back-buffer formats it
// may offer before asking the driver, the texture formats it stores (each decoded to
// 8-bit channels by the core's table, core/pixel_formats.h), and, once the driver was
// asked, the multisample counts it renders each back-buffer format with exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::gpu {

struct FormatFacts {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Multisample counts (2 and up) the driver renders this format with exactly, ascending.
    std::vector<uint32_t> sampleCounts;
};

// The back-buffer formats a driver renders, as its device found them.
struct TargetFacts {
    std::vector<FormatFacts> targets;  // in the order of CandidateTargetFormats

    // The facts of `format`, or null when the driver does not render it.
    const FormatFacts* Target(D3DFORMAT format) const;
    // True when the driver renders `format` with `samples` (0: no multisampling).
    bool OffersSamples(D3DFORMAT format, uint32_t samples) const;
};

// The back-buffer formats a GPU device may offer, before asking the driver.
const std::vector<D3DFORMAT>& CandidateTargetFormats();

// True for the texture formats a GPU device stores (A4R4G4B4, A8R8G8B8, X8R8G8B8, R5G6B5).
bool IsStoredTextureFormat(D3DFORMAT format);

// The largest channel value of a target format's red, green and blue.
void ChannelTops(D3DFORMAT format, float top[3]);

}  // namespace platform::d3d8::gpu
