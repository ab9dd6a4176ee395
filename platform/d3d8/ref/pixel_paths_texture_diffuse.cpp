// The pixel paths of one texture stage, the texture times the vertex colour, on
// A4R4G4B4 and A8R8G8B8 textures.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureTimesDiffusePath(D3DFORMAT texture, const MergeState& merge) {
    switch (texture) {
    case D3DFMT_A4R4G4B4: return ForMerge<OneStageShader<kTextureTimesDiffuse, D3DFMT_A4R4G4B4>>(merge);
    case D3DFMT_A8R8G8B8: return ForMerge<OneStageShader<kTextureTimesDiffuse, D3DFMT_A8R8G8B8>>(merge);
    default: return nullptr;
    }
}

}  // namespace platform::d3d8::ref::pixel_paths_detail
