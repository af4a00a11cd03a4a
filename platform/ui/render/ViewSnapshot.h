#pragma once
// A picture of one view and its subviews, drawn on the CPU from the view tree renderer's
// operations: the view's own content at the image's origin (its bounds origin at the top
// left corner), ignoring where the view sits and how it is transformed in its superview.
#include <memory>

namespace ui {

class Image;
class View;

// An image of the view's frame size at the scale (pixels per point; 0 or less: the main
// screen's), opaque: what the view leaves uncovered is black. Null for an empty view or a
// picture larger than kMaxSnapshotSide pixels on a side.
std::shared_ptr<Image> snapshotView(View& view, double scale);

inline constexpr int kMaxSnapshotSide = 8192;

}  // namespace ui
