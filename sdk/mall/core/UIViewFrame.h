#pragma once
// Geometry accessors of a view's frame and centre, and a snapshot of a view. Setters
// change one value and keep the others: an origin setter moves the view and keeps its
// size, a size setter keeps the origin.
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace mall::Frame {

inline double x(const ui::View& v) { return v.frame().origin.x; }
inline double left(const ui::View& v) { return x(v); }
inline double y(const ui::View& v) { return v.frame().origin.y; }
inline double width(const ui::View& v) { return v.frame().size.width; }
inline double height(const ui::View& v) { return v.frame().size.height; }
inline ui::Size size(const ui::View& v) { return v.frame().size; }
inline double right(const ui::View& v) { return x(v) + width(v); }
inline double bottom(const ui::View& v) { return y(v) + height(v); }
inline double centerX(const ui::View& v) { return v.center().x; }
inline double centerY(const ui::View& v) { return v.center().y; }
inline ui::Point sharpCenter(const ui::View& v) { return v.center(); }

void setX(ui::View& v, double x);
inline void setLeft(ui::View& v, double x) { setX(v, x); }
void setY(ui::View& v, double y);
void setWidth(ui::View& v, double width);
void setHeight(ui::View& v, double height);
void setSize(ui::View& v, ui::Size size);
// Moves the view so that its right (bottom) edge is at the value.
void setRight(ui::View& v, double right);
void setBottom(ui::View& v, double bottom);
void setCenterX(ui::View& v, double x);
void setCenterY(ui::View& v, double y);
// Origin and width from the rectangle; the view keeps its height (in single precision).
void setFramePreservingHeight(ui::View& v, const ui::Rect& rect);

// An opaque picture of the view's frame size at the scale (in single precision), the
// view's content from its bounds origin.
std::shared_ptr<ui::Image> imageForViewWithScale(ui::View& v, double scale);

}  // namespace mall::Frame
