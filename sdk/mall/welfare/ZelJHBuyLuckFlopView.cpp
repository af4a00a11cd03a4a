#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {

ui::AttributedString buyTitle(const char* text) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", publisher::ZelJHScale(16));
    style.foregroundColor = ui::Color::whiteColor();
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(121, 94, 24);
    return ui::AttributedString(text, style);
}

}  // namespace

void ZelJHBuyLuckFlopView::didInit() {
    const bool landscape = publisher::ZelJHIsLandscape();
    const double shift = landscape ? 10 : 0;
    backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_luckflop"));
    backBg_->setUserInteractionEnabled(true);
    backBg_->setFrame(publisher::ZelJHScaledRect(shift - 10, 0, 360, 286));
    addSubview(backBg_);
    static const struct {
        double x;
        const char* title;
    } kButtons[] = {{53, "买1个"}, {120, "买10个"}, {208, "买1个"}, {275, "买10个"}};
    for (long code = 0; code < 4; ++code) {
        auto button = ui::make<ui::Button>();
        button->setFrame(publisher::ZelJHScaledRect(kButtons[code].x + shift, 253, 62, 30));
        button->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
        button->setAttributedTitle(buyTitle(kButtons[code].title));
        button->addTarget(
            [weak = weakSelf<ZelJHBuyLuckFlopView>(), code](ui::Control&) {
                if (auto self = weak.lock()) self->buyButtonClick(code);
            },
            ui::ControlEventTouchUpInside);
        addSubview(button);
        buyButtons_.push_back(button);
    }
    addSubview(closeBtn());
    closeBtn()->setFrame(publisher::ZelJHScaledRect(335 + shift, 10, 36, 36));
}

void ZelJHBuyLuckFlopView::buyButtonClick(long code) {
    if (code < 0 || code > 3) return;
    if (buyBlock_) buyBlock_(code);
}

}  // namespace mall
