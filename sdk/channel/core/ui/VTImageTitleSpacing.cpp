/*
 * Moves a button's image and title apart by setting both edge insets from the image view's frame
 * size and the title's natural size, for one of four placements. Both insets are set on every
 * call, so a call replaces any insets set before.
 */
#include "sdk/channel/core/ui/VTImageTitleSpacing.h"

namespace channel::VTImageTitleSpacing {

void layoutButtonWithEdgeInsetsStyle(ui::Button& button, long style, double space) {
    ui::Size image = button.imageView()->frame().size;
    ui::Size label = button.titleLabel()->intrinsicContentSize();
    const double iw = image.width, ih = image.height, lw = label.width, lh = label.height;
    // Half the space goes into each view's offset, so the two offsets add up to the full gap:
    // space 10 gives s = 5.
    const double s = space / 2;
    ui::EdgeInsets imageInsets, titleInsets;
    switch (style) {
        case ImageTop:
            imageInsets = {-lh - s, 0, 0, -lw};
            titleInsets = {0, -iw, -ih - s, 0};
            break;
        case ImageLeft:
            imageInsets = {0, -s, 0, s};
            titleInsets = {0, s, 0, -s};
            break;
        case ImageBottom:
            imageInsets = {0, 0, -lh - s, -lw};
            titleInsets = {-ih - s, -iw, 0, 0};
            break;
        case ImageRight:
            imageInsets = {0, lw + s, 0, -lw - s};
            titleInsets = {0, -iw - s, 0, iw + s};
            break;
        default: break;
    }
    button.setImageEdgeInsets(imageInsets);
    button.setTitleEdgeInsets(titleInsets);
}

}  // namespace channel::VTImageTitleSpacing
