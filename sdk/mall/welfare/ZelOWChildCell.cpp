#include "sdk/mall/welfare/ZelOWChildCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHLandscapeScale;

namespace {
ui::Rect scaled(double x, double y, double width, double height) {
    return {ZelJHLandscapeScale(x), ZelJHLandscapeScale(y), ZelJHLandscapeScale(width), ZelJHLandscapeScale(height)};
}
}  // namespace

void ZelOWChildCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::rgb255(246, 222, 157));
    contentView()->addSubview(titleLabel());
    titleLabel()->setFrame(scaled(0, 0, 48, 76));
    contentView()->addSubview(getBtn());
    getBtn()->setFrame(scaled(388, 26, 66, 26));
}

const std::shared_ptr<ui::Label>& ZelOWChildCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::make<ui::Label>();
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Button>& ZelOWChildCell::getBtn() {
    if (!getBtn_) {
        getBtn_ = ui::make<ui::Button>();
        getBtn_->setTitle("一键领取");
        getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(12)));
        getBtn_->addTarget(
            [weak = weakSelf<ZelOWChildCell>()](ui::Control&) {
                if (auto self = weak.lock()) self->getBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return getBtn_;
}

void ZelOWChildCell::binData(std::shared_ptr<OTMenu_InfoList> row) {
    listmodel_ = std::move(row);
    static const std::vector<std::shared_ptr<OTPay_Rules>> none;
    const auto& rules = listmodel_ ? listmodel_->pay_rules : none;
    titleLabel()->setAttributedText(welfare::onlineThreshold(listmodel_ ? listmodel_->online_times.value_or("") : "",
                                                             ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(10)),
                                                             ui::Color::rgb255(114, 68, 11)));
    for (const auto& button : listArray_) button->removeFromSuperview();
    listArray_.clear();
    for (const auto& rule : rules) {
        if (!rule || !rule->items) continue;
        const double x = 50 + 64.0 * static_cast<double>(listArray_.size());
        auto button = ZelJHPropsButton::create(scaled(x, 8, 56, 65));
        button->setUserInteractionEnabled(false);
        button->setModel(rule->items);
        button->maskingIcon()->setHidden(rule->is_get == 0);
        contentView()->addSubview(button);
        listArray_.push_back(button);
    }
    const bool claimable = welfare::onlineRowClaimable(rules);
    getBtn()->setUserInteractionEnabled(claimable);
    getBtn()->setBackgroundImage(ui::Image::named(claimable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                            : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
}

void ZelOWChildCell::getBtnClick() {
    if (!eventHandlerBlock_) return;
    std::string tid = listmodel_ ? listmodel_->tid.value_or("") : "";
    eventHandlerBlock_(3, {Value::dictionary({{"good_id", tid}}), {}});
}

}  // namespace mall
