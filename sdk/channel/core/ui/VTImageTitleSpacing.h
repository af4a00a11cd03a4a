#pragma once
// A button's image and title arranged around each other by edge insets.
#include "platform/ui/Button.h"

namespace channel::VTImageTitleSpacing {

enum ButtonEdgeInsetsStyle : long {
    ImageTop = 0,
    ImageLeft = 1,
    ImageBottom = 2,
    ImageRight = 3,
};

// Sets the image and title insets so the image sits above, left of, below or right of the
// title with `space` points between them; any other style zeroes both. Reads the image
// view's frame (so call it once the button has been laid out) and the title's natural size.
void layoutButtonWithEdgeInsetsStyle(ui::Button& button, long style, double space);

}  // namespace channel::VTImageTitleSpacing
