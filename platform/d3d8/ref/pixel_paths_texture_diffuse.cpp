// The pixel paths of one texture stage, the texture times the vertex colour.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureTimesDiffusePath(D3DFORMAT texture) { return OneStagePath<kTextureTimesDiffuse>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
