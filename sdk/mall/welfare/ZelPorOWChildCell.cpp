#include "sdk/mall/welfare/ZelPorOWChildCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHPortraitScale;

namespace {

ui::Rect scaled(double x, double y, double width, double height) {
    return {ZelJHPortraitScale(x), ZelJHPortraitScale(y), ZelJHPortraitScale(width), ZelJHPortraitScale(height)};
}

// The tip of a reward sits 55 units up and left of the reward.
constexpr double kTipOffset = 55;

}  // namespace

void ZelPorOWChildCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::rgb255(246, 222, 157));
    drawIt();
}

const std::shared_ptr<ui::View>& ZelPorOWChildCell::contentBg() {
    if (!contentBg_) contentBg_ = ui::make<ui::View>();
    return contentBg_;
}

const std::shared_ptr<ui::View>& ZelPorOWChildCell::titleBg() {
    if (!titleBg_) {
        titleBg_ = ui::make<ui::View>();
        titleBg_->setBackgroundColor(ui::Color::rgb255(251, 205, 85));
    }
    return titleBg_;
}

const std::shared_ptr<ui::Label>& ZelPorOWChildCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::make<ui::Label>();
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
        titleLabel_->setTextColor(ui::Color::rgb255(103, 81, 48));
        titleLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", 10));
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Button>& ZelPorOWChildCell::getBtn() {
    if (!getBtn_) {
        getBtn_ = ui::make<ui::Button>();
        getBtn_->setTitle("一键\n领取");
        getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", 12));
        getBtn_->titleLabel()->setNumberOfLines(0);
        getBtn_->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
        getBtn_->addTarget(
            [weak = weakSelf<ZelPorOWChildCell>()](ui::Control&) {
                if (auto self = weak.lock()) self->getBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return getBtn_;
}

void ZelPorOWChildCell::drawIt() {
    contentView()->addSubview(contentBg());
    contentBg()->setFrame(scaled(0, 0, 325, 78));
    contentView()->addSubview(titleBg());
    titleBg()->setFrame(scaled(0, 0, 38, 78));
    titleBg()->addSubview(titleLabel());
    titleLabel()->setFrame(scaled(0, 0, 38, 78));
    listArray_.clear();
    marginArray_.clear();
    for (std::size_t k = 0; k < kColumns; ++k) {
        const double x = 50.0 * static_cast<double>(k);
        auto margin = ui::make<ui::View>(scaled(38 + x, 0, 2, 76));
        margin->setBackgroundColor(ui::Color::whiteColor());
        margin->setHidden(true);
        contentBg()->addSubview(margin);
        marginArray_.push_back(margin);
        auto button = ZelJHPropsButton::create(scaled(36 + x, 12, 50, 66));
        button->addTarget(
            [weak = weakSelf<ZelPorOWChildCell>()](ui::Control& sender) {
                auto self = weak.lock();
                if (auto reward = dynamic_cast<ZelJHPropsButton*>(&sender); self && reward) self->clickFixedBtn(*reward);
            },
            ui::ControlEventTouchUpInside);
        button->setHidden(true);
        contentBg()->addSubview(button);
        listArray_.push_back(button);
    }
    contentView()->addSubview(getBtn());
    getBtn()->setFrame(scaled(287, 14, 36, 48));
    auto line = ui::make<ui::View>(scaled(0, 76, 325, 2));
    line->setBackgroundColor(ui::Color::whiteColor());
    contentView()->addSubview(line);
}

void ZelPorOWChildCell::binData(std::shared_ptr<OTMenu_InfoList> row) {
    listmodel_ = std::move(row);
    static const std::vector<std::shared_ptr<OTPay_Rules>> none;
    const auto& rules = listmodel_ ? listmodel_->pay_rules : none;
    titleLabel()->setAttributedText(welfare::onlineThreshold(listmodel_ ? listmodel_->online_times.value_or("") : "",
                                                             ui::Font::named("YouSheBiaoTiHei", 10),
                                                             ui::Color::rgb255(114, 68, 11)));
    setClaimable(welfare::onlineRowClaimable(rules));
    // Items pair with buttons by index; a rule without an item shifts the later items
    // left while the claimed mark follows the rule at the button's index.
    std::vector<std::shared_ptr<OTItems>> all;
    for (const auto& rule : rules)
        if (rule && rule->items) all.push_back(rule->items);
    for (std::size_t k = 0; k < listArray_.size(); ++k) {
        const bool shown = k < all.size();
        listArray_[k]->setHidden(!shown);
        marginArray_[k]->setHidden(!shown);
        if (!shown) continue;
        listArray_[k]->bindModel(all[k]);
        listArray_[k]->maskingIcon()->setHidden(!(k < rules.size() && rules[k] && rules[k]->is_get != 0));
    }
}

void ZelPorOWChildCell::setClaimable(bool claimable) {
    getBtn()->setUserInteractionEnabled(claimable);
    getBtn()->setTitleColor(claimable ? ui::Color::whiteColor() : ui::Color::rgb255(85, 84, 84));
    getBtn()->setBackgroundImage(ui::Image::named(claimable ? "ZelFUNSDK.bundle/portrait/online_btn_normal"
                                                            : "ZelFUNSDK.bundle/portrait/online_btn_disabled"));
}

void ZelPorOWChildCell::getBtnClick() {
    if (!eventHandlerBlock_) return;
    std::string tid = listmodel_ ? listmodel_->tid.value_or("") : "";
    eventHandlerBlock_(3, {Value::dictionary({{"good_id", tid}}), {}});
}

void ZelPorOWChildCell::clickFixedBtn(const ZelJHPropsButton& sender) { welfare::showPortraitTip(sender, kTipOffset); }

}  // namespace mall
