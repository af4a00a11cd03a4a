#pragma once
// A view's frame and centre read and changed one value at a time. A setter changes its
// value and keeps the others: an origin setter moves the view and keeps its size, a size
// setter keeps the origin; setRight and setBottom move the view so that edge lands on the
// value.
//
//   x, left: frame origin x   y, top: frame origin y   right: x + width   bottom: y + height
//   width, height, size, origin: the frame's parts   centerX, centerY: the centre's parts
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui::ViewFrame {

inline double x(const View& v) { return v.frame().origin.x; }
inline double y(const View& v) { return v.frame().origin.y; }
inline double left(const View& v) { return x(v); }
inline double top(const View& v) { return y(v); }
inline double width(const View& v) { return v.frame().size.width; }
inline double height(const View& v) { return v.frame().size.height; }
inline double right(const View& v) { return x(v) + width(v); }
inline double bottom(const View& v) { return y(v) + height(v); }
inline Size size(const View& v) { return v.frame().size; }
inline Point origin(const View& v) { return v.frame().origin; }
inline double centerX(const View& v) { return v.center().x; }
inline double centerY(const View& v) { return v.center().y; }

// Changes the view's frame through a function of it.
template <class Change>
void changeFrame(View& v, Change change) {
    Rect frame = v.frame();
    change(frame);
    v.setFrame(frame);
}

inline void setX(View& v, double value) { changeFrame(v, [&](Rect& f) { f.origin.x = value; }); }
inline void setY(View& v, double value) { changeFrame(v, [&](Rect& f) { f.origin.y = value; }); }
inline void setLeft(View& v, double value) { setX(v, value); }
inline void setTop(View& v, double value) { setY(v, value); }
inline void setWidth(View& v, double value) { changeFrame(v, [&](Rect& f) { f.size.width = value; }); }
inline void setHeight(View& v, double value) { changeFrame(v, [&](Rect& f) { f.size.height = value; }); }
inline void setSize(View& v, Size value) { changeFrame(v, [&](Rect& f) { f.size = value; }); }
inline void setOrigin(View& v, Point value) { changeFrame(v, [&](Rect& f) { f.origin = value; }); }
inline void setRight(View& v, double value) { changeFrame(v, [&](Rect& f) { f.origin.x = value - f.size.width; }); }
inline void setBottom(View& v, double value) { changeFrame(v, [&](Rect& f) { f.origin.y = value - f.size.height; }); }
inline void setCenterX(View& v, double value) { v.setCenter({value, v.center().y}); }
inline void setCenterY(View& v, double value) { v.setCenter({v.center().x, value}); }

}  // namespace ui::ViewFrame
