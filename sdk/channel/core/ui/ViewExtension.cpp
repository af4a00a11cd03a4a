/*
 * Small helpers that set border, corner, mask and shadow properties on a view's layer, load a nib
 * through VTScenes, build a bar item from an image button, and measure a label's height with a
 * throwaway label.
 */
#include "sdk/channel/core/ui/ViewExtension.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "sdk/channel/core/ui/VTScenes.h"

namespace channel::Extension {
namespace {

// The shadows of the SDK: a light grey at 0.9 opacity, not clipped.
void shadow(ui::View& view, double cornerRadius, double shadowRadius, ui::Size offset) {
    ui::Layer& layer = view.layer();
    layer.setShadowColor(ui::Color::rgb255(230, 230, 230));
    // Shadows and setLayerCornerRadius set masksToBounds to opposite values, so whichever of them
    // runs last decides whether the view clips.
    layer.setMasksToBounds(false);
    layer.setShadowRadius(shadowRadius);
    layer.setCornerRadius(cornerRadius);
    layer.setShadowOffset(offset);
    layer.setShadowOpacity(0.9);
}

}  // namespace

void setLayerBorderWidth(ui::View& view, double width, ui::Color color) {
    view.layer().setBorderWidth(width);
    view.layer().setBorderColor(color);
}

void setLayerCornerRadius(ui::View& view, double radius) {
    view.layer().setCornerRadius(radius);
    view.layer().setMasksToBounds(true);
}

void setCornerRadius(ui::View& view, double radius, unsigned corners) {
    view.layer().setMask(ui::CornerMask{view.bounds(), corners, radius});
}

void setShadow(ui::View& view) { shadow(view, 5, 3, {0, 0}); }

void setShadowWithCornerRadius(ui::View& view, double cornerRadius, double shadowRadius, ui::Size offset) {
    shadow(view, cornerRadius, shadowRadius, offset);
}

void setShadowWithRadius(ui::View& view, double cornerRadius) { shadow(view, cornerRadius, 3, {0, 0}); }

ui::ViewPtr ViewFromXib(const std::string& nibName) {
    auto views = VTScenes::loadNib(nibName);
    return views.empty() ? nullptr : views.back();
}

std::shared_ptr<ui::BarButtonItem> itemWithTarget(std::function<void()> action, const std::string& image,
                                                  const std::string& highImage, ui::Size size) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    ui::ImagePtr normal = ui::Image::named(image);
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::named(highImage), ui::ControlStateHighlighted);
    // A width of 0 with no image of that name keeps the given size, so the button can end up zero
    // wide.
    if (size.width == 0 && normal) size = normal->size();
    button->setFrame({{0, 0}, size});
    button->addTarget(
        [action = std::move(action)](ui::Control&) {
            // An empty action is skipped, so a tap on a button without one does nothing.
            if (action) action();
        },
        ui::ControlEventTouchUpInside);
    return ui::BarButtonItem::withCustomView(button);
}

}  // namespace channel::Extension

namespace channel::LabelHeight {

double getLabelHeightByWidth(double width, const std::string& title, const ui::Font& font) {
    // The width is fixed and the height starts at 0; sizeToFit with unlimited lines then sets the
    // height that is returned.
    auto label = ui::make<ui::Label>(ui::Rect{0, 0, width, 0});
    label->setText(title);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->sizeToFit();
    return label->frame().size.height;
}

}  // namespace channel::LabelHeight
