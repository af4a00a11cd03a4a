#include "sdk/mall/core/UIViewFrame.h"

#include "platform/ui/render/Snapshot.h"

namespace mall::Frame {
namespace {

template <class Change>
void changeFrame(ui::View& v, Change change) {
    ui::Rect frame = v.frame();
    change(frame);
    v.setFrame(frame);
}

}  // namespace

void setX(ui::View& v, double x) { changeFrame(v, [&](ui::Rect& f) { f.origin.x = x; }); }
void setY(ui::View& v, double y) { changeFrame(v, [&](ui::Rect& f) { f.origin.y = y; }); }
void setWidth(ui::View& v, double width) { changeFrame(v, [&](ui::Rect& f) { f.size.width = width; }); }
void setHeight(ui::View& v, double height) { changeFrame(v, [&](ui::Rect& f) { f.size.height = height; }); }
void setSize(ui::View& v, ui::Size size) { changeFrame(v, [&](ui::Rect& f) { f.size = size; }); }
void setRight(ui::View& v, double right) { changeFrame(v, [&](ui::Rect& f) { f.origin.x = right - f.size.width; }); }
void setBottom(ui::View& v, double bottom) {
    changeFrame(v, [&](ui::Rect& f) { f.origin.y = bottom - f.size.height; });
}
void setCenterX(ui::View& v, double x) { v.setCenter({x, v.center().y}); }
void setCenterY(ui::View& v, double y) { v.setCenter({v.center().x, y}); }

void setFramePreservingHeight(ui::View& v, const ui::Rect& rect) {
    const double height = static_cast<float>(v.frame().size.height);
    v.setFrame({rect.origin.x, rect.origin.y, rect.size.width, height});
}

std::shared_ptr<ui::Image> imageForViewWithScale(ui::View& v, double scale) {
    return ui::snapshotView(v, static_cast<float>(scale), true);
}

}  // namespace mall::Frame
