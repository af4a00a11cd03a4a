/*
 * Builds the update prompt in code as the "VTUpdateView" nib: a white 280 x 170 panel with rounded
 * corners, a bold title, a wrapping message and a rounded purple button. The button's handler
 * holds the prompt weakly. A tap reads the update URL from the shared start-up object at that
 * moment, checks that it is a web address and hands it to the platform URL opener.
 */
#include "sdk/channel/facade/VTUpdateView.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/WebAddress.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/facade/RIVidInitUtil.h"

namespace channel {

void VTUpdateView::registerNib() {
    // fromNib is registered as the builder for the name, and ViewFromXib uses that builder.
    VTScenes::registerNibOnce("VTUpdateView", &VTUpdateView::fromNib);
}

std::shared_ptr<VTUpdateView> VTUpdateView::fromNib() {
    auto prompt = ui::make<VTUpdateView>(ui::Rect{0, 0, kWidth, kHeight});
    prompt->setBackgroundColor(ui::Color::whiteColor());
    Extension::setLayerCornerRadius(*prompt, 8);
    auto title = ui::make<ui::Label>(ui::Rect{0, 18, kWidth, 24});
    title->setText("版本更新");
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    // Zero lines lets the message wrap within its 240-point width (kWidth - 40) and 50-point
    // height.
    auto text = ui::make<ui::Label>(ui::Rect{20, 52, kWidth - 40, 50});
    text->setText("发现新版本，请更新后进入游戏");
    text->setFont(ui::Font::systemFont(14));
    text->setTextColor(ui::Color::rgb255(100, 100, 100));
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setNumberOfLines(0);
    // The button is 220 wide at x 30, from y 112 to 152, leaving 18 points below it.
    auto button = ui::make<ui::Button>(ui::Rect{30, kHeight - 58, kWidth - 60, 40});
    button->setTitle("立即更新");
    button->setTitleColor(ui::Color::whiteColor());
    button->setBackgroundColor(ui::Color::rgb255(97, 55, 231));
    Extension::setLayerCornerRadius(*button, 20);
    // Weak, so the button's handler, owned through the prompt's own subviews, does not keep the
    // prompt alive.
    auto weak = prompt->weakSelf<VTUpdateView>();
    button->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->goToUrl();
        },
        ui::ControlEventTouchUpInside);
    prompt->addSubview(title);
    prompt->addSubview(text);
    prompt->addSubview(button);
    // Kept weak: the prompt's subview list already owns the button.
    prompt->updateBtn_ = button;
    return prompt;
}

void VTUpdateView::goToUrl() {
    // Read at tap time, so the URL of the latest SDK answer is the one opened, not the one present
    // when the prompt was built.
    const foundation::Value url = RIVidInitUtil::sharedInstance()->updateUrl();
    const std::string address = url.stringValue();
    // The address comes from the server: only web pages are opened from it.
    if (!isWebAddress(address)) {
        foundation::log(foundation::LogLevel::Warning, "channel", "update address is not a web page; not opened");
        return;
    }
    device::UrlOpener::shared().openURL(address);
}

}  // namespace channel
