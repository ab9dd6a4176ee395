// The pixel path of draws shaded by the general pixel stages.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer GeneralPath() { return &DrawTriangle<PixelShader>; }

}  // namespace platform::d3d8::ref::pixel_paths_detail
