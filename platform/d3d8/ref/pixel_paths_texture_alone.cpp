// The pixel paths of one texture stage, the texture as it is.
#include "platform/d3d8/ref/fixed_stage_shader.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureAlonePath(D3DFORMAT texture) { return FixedStagePath<kTextureAlone>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
