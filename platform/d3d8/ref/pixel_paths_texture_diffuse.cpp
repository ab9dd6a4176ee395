// The pixel paths of one texture stage, the texture times the vertex colour.
#include "platform/d3d8/ref/fixed_stage_shader.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureTimesDiffusePath(D3DFORMAT texture) { return FixedStagePath<kTextureTimesDiffuse>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
