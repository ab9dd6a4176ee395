/*
 * Decides whether a stage's result can depend on its texel, not merely whether an argument names
 * it.
 */
#include "platform/d3d8/ref/texture_stages.h"

namespace platform::d3d8::ref {

bool StageReadsTexture(const StageSetup& s) {
    // The mask drops the COMPLEMENT and ALPHAREPLICATE flags, so a modified texture argument still
    // counts.
    auto reads = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    const bool colour = s.colourOp != D3DTOP_DISABLE &&
                        ((reads(s.colourArg1) && s.colourOp != D3DTOP_SELECTARG2) ||
                         (reads(s.colourArg2) && s.colourOp != D3DTOP_SELECTARG1));
    const bool alpha = s.alphaOp != D3DTOP_DISABLE &&
                       ((reads(s.alphaArg1) && s.alphaOp != D3DTOP_SELECTARG2) ||
                        (reads(s.alphaArg2) && s.alphaOp != D3DTOP_SELECTARG1));
    return colour || alpha;
}

}  // namespace platform::d3d8::ref
