#pragma once
// Images of the channel SDK: one-colour images, images of the SDK bundle by name and
// gradient images; and the border colour of a layer as a colour object (what nibs set).
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace channel::VTColor {

// A 1 x 1 image of the colour at scale 1.
ui::ImagePtr imageWithColor(ui::Color color);
// The named image of the SDK bundle (the main bundle's when the SDK bundle is missing);
// null when there is none.
ui::ImagePtr sdkImageNamed(const std::string& name);
// Whether sdkImageNamed finds a picture of the name in the bundle; asking does not count as
// a picture missed.
bool hasSdkImage(const std::string& name);

enum GradientType : int {
    GradientTopToBottom = 0,
    GradientLeftToRight = 1,
    GradientTopLeftToBottomRight = 2,
    GradientTopRightToBottomLeft = 3,
};
// An opaque image of the size (scale 1) with a linear gradient of the colours, evenly
// spread along the type's direction (another type: top to bottom) and extended beyond
// both ends. Translucent colours show over black. Null for an empty size; black without
// colours.
ui::ImagePtr gradientColorImageFromColors(const std::vector<ui::Color>& colors, int type, ui::Size size);

void setBorderUIColor(ui::Layer& layer, ui::Color color);
ui::Color borderUIColor(const ui::Layer& layer);

}  // namespace channel::VTColor
