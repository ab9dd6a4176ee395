// The pixel path of draws whose colour is one constant.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer ConstantColourPath() { return &DrawTriangle<ConstantShader>; }

}  // namespace platform::d3d8::ref::pixel_paths_detail
