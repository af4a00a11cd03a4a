#pragma once
// Geometry accessors of a view's frame and centre (ui/ViewFrame.h), and a snapshot of a
// view.
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewFrame.h"

namespace mall::Frame {

using ui::ViewFrame::bottom;
using ui::ViewFrame::centerX;
using ui::ViewFrame::centerY;
using ui::ViewFrame::height;
using ui::ViewFrame::left;
using ui::ViewFrame::right;
using ui::ViewFrame::size;
using ui::ViewFrame::width;
using ui::ViewFrame::x;
using ui::ViewFrame::y;
inline ui::Point sharpCenter(const ui::View& v) { return v.center(); }

using ui::ViewFrame::setBottom;
using ui::ViewFrame::setCenterX;
using ui::ViewFrame::setCenterY;
using ui::ViewFrame::setHeight;
using ui::ViewFrame::setLeft;
using ui::ViewFrame::setRight;
using ui::ViewFrame::setSize;
using ui::ViewFrame::setWidth;
using ui::ViewFrame::setX;
using ui::ViewFrame::setY;
// Origin and width from the rectangle; the view keeps its height (in single precision).
void setFramePreservingHeight(ui::View& v, const ui::Rect& rect);

// An opaque picture of the view's frame size at the scale (in single precision), the
// view's content from its bounds origin.
std::shared_ptr<ui::Image> imageForViewWithScale(ui::View& v, double scale);

}  // namespace mall::Frame
