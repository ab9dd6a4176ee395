// The pixel paths of one texture stage, the texture times the texture factor.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureTimesFactorPath(D3DFORMAT texture) { return OneStagePath<kTextureTimesFactor>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
