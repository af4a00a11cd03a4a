#include "sdk/mall/core/UIViewFrame.h"

#include "platform/ui/render/Snapshot.h"

namespace mall::Frame {

void setFramePreservingHeight(ui::View& v, const ui::Rect& rect) {
    const double height = static_cast<float>(v.frame().size.height);
    v.setFrame({rect.origin.x, rect.origin.y, rect.size.width, height});
}

std::shared_ptr<ui::Image> imageForViewWithScale(ui::View& v, double scale) {
    return ui::snapshotView(v, static_cast<float>(scale), true);
}

}  // namespace mall::Frame
