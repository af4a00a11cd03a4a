#include "sdk/channel/core/ui/VTColor.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "sdk/channel/core/URLEncode.h"

namespace channel::VTColor {
namespace {

// The colour at t (0..1) of colours spread evenly from 0 to 1.
ui::Color colorAt(const std::vector<ui::Color>& colors, double t) {
    if (colors.size() == 1) return colors.front();
    double position = t * static_cast<double>(colors.size() - 1);
    std::size_t i = std::min(static_cast<std::size_t>(position), colors.size() - 2);
    double f = position - static_cast<double>(i);
    const ui::Color& a = colors[i];
    const ui::Color& b = colors[i + 1];
    auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}

std::uint8_t channel255(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

ui::ImagePtr imageWithColor(ui::Color color) { return ui::Image::withColor(color, {1, 1}); }

ui::ImagePtr sdkImageNamed(const std::string& name) { return ui::Image::named(URLEncode::getImagePath(name)); }

bool hasSdkImage(const std::string& name) {
    return !name.empty() && foundation::Bundle::mainBundle().imageNamed(URLEncode::getImagePath(name)).has_value();
}

ui::ImagePtr gradientColorImageFromColors(const std::vector<ui::Color>& colors, int type, ui::Size size) {
    int width = static_cast<int>(std::ceil(size.width));
    int height = static_cast<int>(std::ceil(size.height));
    if (width <= 0 || height <= 0) return nullptr;
    ui::Point start{0, 0}, end{0, static_cast<double>(height)};
    switch (type) {
        case GradientLeftToRight: end = {static_cast<double>(width), 0}; break;
        case GradientTopLeftToBottomRight: end = {static_cast<double>(width), static_cast<double>(height)}; break;
        case GradientTopRightToBottomLeft:
            start = {static_cast<double>(width), 0};
            end = {0, static_cast<double>(height)};
            break;
        default: break;
    }
    double dx = end.x - start.x, dy = end.y - start.y;
    double length2 = dx * dx + dy * dy;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[3] = 255;
            if (colors.empty()) continue;
            // Pixel centres projected onto the gradient's line; beyond the ends the end colours.
            double t = ((x + 0.5 - start.x) * dx + (y + 0.5 - start.y) * dy) / length2;
            ui::Color c = colorAt(colors, std::clamp(t, 0.0, 1.0));
            p[0] = channel255(c.red * c.alpha);
            p[1] = channel255(c.green * c.alpha);
            p[2] = channel255(c.blue * c.alpha);
        }
    }
    return std::make_shared<ui::Image>(width, height, 1.0, std::move(rgba));
}

void setBorderUIColor(ui::Layer& layer, ui::Color color) { layer.setBorderColor(color); }

ui::Color borderUIColor(const ui::Layer& layer) { return layer.borderColor(); }

}  // namespace channel::VTColor
