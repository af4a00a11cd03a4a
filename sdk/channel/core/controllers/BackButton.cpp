/*
 * Builds the SDK's back button: a custom button with an image from the SDK bundle, running a
 * caller's action on touch up inside.
 */
#include "sdk/channel/core/controllers/BackButton.h"

#include "sdk/channel/core/ui/VTColor.h"

namespace channel {

std::shared_ptr<ui::Button> makeBackButton(const ui::Rect& frame, const std::string& imageName,
                                           std::function<void()> action) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(VTColor::sdkImageNamed(imageName));
    button->addTarget(
        [action = std::move(action)](ui::Control&) {
            if (action) action();
        },
        ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace channel
