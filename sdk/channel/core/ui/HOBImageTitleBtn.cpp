#include "sdk/channel/core/ui/HOBImageTitleBtn.h"

namespace channel {

void HOBImageTitleBtn::awakeFromNib() {
    ui::Button::awakeFromNib();
    // The image view takes its image's size in a layout pass.
    setNeedsLayout();
    layoutIfNeeded();
    ui::Size image = imageView()->frame().size;
    ui::Size title = titleLabel()->intrinsicContentSize();
    setTitleEdgeInsets({0, -image.width, -image.height - 5, 0});
    setImageEdgeInsets({-title.height - 5, 0, 0, -title.width});
}

}  // namespace channel
