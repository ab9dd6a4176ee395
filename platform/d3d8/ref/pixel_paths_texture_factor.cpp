// The pixel paths of one texture stage, the texture times the texture factor.
#include "platform/d3d8/ref/fixed_stage_shader.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer TextureTimesFactorPath(D3DFORMAT texture) { return FixedStagePath<kTextureTimesFactor>(texture); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
