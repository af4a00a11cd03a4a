#pragma once
// Geometry accessors of a view's frame and centre (ui/ViewFrame.h), and a snapshot of a
// view.
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewFrame.h"

namespace mall::Frame {

// Every frame accessor and setter of ui::ViewFrame, by its short name here.
using namespace ui::ViewFrame;
inline ui::Point sharpCenter(const ui::View& v) { return v.center(); }

// Origin and width from the rectangle; the view keeps its height (in single precision).
void setFramePreservingHeight(ui::View& v, const ui::Rect& rect);

// An opaque picture of the view's frame size at the scale (in single precision), the
// view's content from its bounds origin.
std::shared_ptr<ui::Image> imageForViewWithScale(ui::View& v, double scale);

}  // namespace mall::Frame
