#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {

const ui::Color kBrown = ui::Color::rgb255(0x79, 0x5E, 0x18);

ui::Rect scaled(double x, double y, double width, double height) {
    return {ZelJHPortraitScale(x), ZelJHPortraitScale(y), ZelJHPortraitScale(width), ZelJHPortraitScale(height)};
}

ui::AttributedString buyTitle(const std::string& text, bool bought) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(12));
    if (bought) {
        style.foregroundColor = kBrown;
    } else {
        style.foregroundColor = ui::Color::whiteColor();
        style.strokeWidth = -2;
        style.strokeColor = kBrown;
    }
    return ui::AttributedString(text, style);
}

}  // namespace

std::string ZelPorLimitBuyChildCell::timeKey(const List& entry) {
    return "7-" + entry.good_id.value_or("") + entry.good_name.value_or("") + "xg";
}

void ZelPorLimitBuyChildCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_timebuy"));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(scaled(0, 0, 330, 98));
    contentView()->addSubview(contentBg_);
    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(12)));
    titleLabel_->setTextColor(ui::Color::rgb255(0x55, 0x35, 0x3D));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFrame(scaled(0, 6, 305, 20));
    contentBg_->addSubview(titleLabel_);
    countLabel_ = ui::make<ui::Label>();
    countLabel_->setFont(ui::Font::named("FZCuYuan-M03S", ZelJHPortraitScale(12)));
    countLabel_->setTextColor(ui::Color::rgb255(0xF2, 0x42, 0x42));
    countLabel_->setTextAlignment(ui::TextAlignment::Right);
    countLabel_->setFrame(scaled(245, 28, 70, 25));
    contentBg_->addSubview(countLabel_);

    scrollView_ = ui::make<ui::ScrollView>();
    scrollView_->setFrame(scaled(5, 30, 245, 65));
    contentView()->addSubview(scrollView_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(12)));
    getBtn_->setFrame(scaled(250, 50, 70, 25));
    getBtn_->addTarget(
        [weak = weakSelf<ZelPorLimitBuyChildCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(getBtn_);
}

void ZelPorLimitBuyChildCell::binData(std::shared_ptr<List> entry) {
    listmodel_ = std::move(entry);
    if (!listmodel_) return;
    titleLabel_->setText(listmodel_->good_name.value_or(""));

    const std::string key = timeKey(*listmodel_);
    if (listmodel_->lost_time < 1 || listmodel_->is_buy != 0) {
        ZelJHCountdown::shareInstance().cancelTimer(key);
    } else {
        ZelJHCountdown::shareInstance().countdown(
            static_cast<double>(listmodel_->lost_time),
            [weak = weakSelf<ZelPorLimitBuyChildCell>()](double remaining) {
                if (auto self = weak.lock()) self->countLabel_->setText(ZelJHCountdown::createTimeStingWithTime(remaining));
            },
            [weak = weakSelf<ZelPorLimitBuyChildCell>(), name = listmodel_->good_name.value_or("")](const std::string&) {
                auto self = weak.lock();
                if (self && self->eventHandlerBlock_) self->eventHandlerBlock_(ZelPropsEventReload, {foundation::Value(name), {}});
            },
            key);
    }

    const bool bought = listmodel_->is_buy == 1;
    getBtn_->setUserInteractionEnabled(!bought);
    getBtn_->setBackgroundImage(ui::Image::named(bought ? "ZelFUNSDK.bundle/gifts/time_btn_disabled"
                                                        : "ZelFUNSDK.bundle/gifts/time_btn_normal"));
    getBtn_->setAttributedTitle(buyTitle(bought ? "已购买" : listmodel_->money.value_or("") + "元购买", bought));

    for (const auto& sub : std::vector<ui::ViewPtr>(scrollView_->subviews())) sub->removeFromSuperview();
    double i = 0;
    for (const auto& item : listmodel_->items) {
        auto button = ZelJHPropsButton::create(scaled(48 * i, 0, 45, 65));
        button->setUserInteractionEnabled(false);
        button->bindModel(item);
        scrollView_->addSubview(button);
        ++i;
    }
    scrollView_->setContentSize({ZelJHPortraitScale(48 * i + 5), ZelJHPortraitScale(65)});
}

void ZelPorLimitBuyChildCell::getBtnClick() {
    if (!listmodel_ || !eventHandlerBlock_) return;
    const std::string id = listmodel_->good_id.value_or("");
    eventHandlerBlock_(ZelPropsEventBuy, {foundation::Value::dictionary({{"remarks", id},
                                                                         {"good_id", id},
                                                                         {"money", listmodel_->money.value_or("")},
                                                                         {"title", listmodel_->good_name.value_or("")}}),
                                          {}});
}

}  // namespace mall
