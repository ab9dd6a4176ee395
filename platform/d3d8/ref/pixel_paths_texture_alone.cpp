// The pixel paths of one texture stage, the texture as it is.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureAlonePath(D3DFORMAT texture) { return OneStagePath<kTextureAlone>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
