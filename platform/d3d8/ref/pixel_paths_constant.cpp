// The pixel paths of draws whose colour is one constant.
#include "platform/d3d8/ref/pixel_path_templates.h"

namespace platform::d3d8::ref::pixel_paths_detail {

TriangleDrawer ConstantColourPath(const MergeState& merge) { return ForMerge<ConstantShader>(merge); }

FragmentDrawer ConstantFragmentPath(const MergeState& merge) { return ChooseMerge<ConstantFragment>(merge); }

}  // namespace platform::d3d8::ref::pixel_paths_detail
