#include "sdk/channel/core/ui/FillColor.h"

#include "sdk/channel/core/ui/VTColor.h"

namespace channel::FillColor {

ui::ImagePtr imageWithColor(ui::Color color) { return VTColor::imageWithColor(color); }

void setBackgroundColor(ui::Button& button, ui::Color color, unsigned state) {
    button.setBackgroundImage(imageWithColor(color), state);
}

}  // namespace channel::FillColor
