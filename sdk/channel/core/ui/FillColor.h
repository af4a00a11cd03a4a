#pragma once
// Buttons whose background is a plain colour per state.
#include "platform/ui/Button.h"

namespace channel::FillColor {

// The 1 x 1 image of the colour (as VTColor::imageWithColor).
ui::ImagePtr imageWithColor(ui::Color color);
// That image as the button's background image for the state.
void setBackgroundColor(ui::Button& button, ui::Color color, unsigned state);

}  // namespace channel::FillColor
