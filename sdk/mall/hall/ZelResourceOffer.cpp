#include "sdk/mall/hall/ZelResourceOffer.h"

#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"

namespace mall {

ZelOfferState offerState(const RPList& entry) {
    bool active = entry.is_open == 1 || entry.is_buy == 1;
    if (active) return entry.prop_get == 1 ? ZelOfferState::ClaimedToday : ZelOfferState::ClaimWaiting;
    return entry.free_times > 0 ? ZelOfferState::WaitingForFree : ZelOfferState::NotActivated;
}

bool offerCountsDown(const RPList& entry) {
    return entry.is_open == 0 && entry.is_buy == 0 && entry.free_times > 0;
}

std::string offerCountdownKey(const std::string& menuId, const RPList& entry) {
    return menuId + "-" + entry.ID.value_or("") + entry.title.value_or("");
}

std::string offerCountdownText(double remaining) {
    const long long whole = ZelJHCountdown::wholeSeconds(remaining);
    return std::to_string(whole / 86400) + "天" + std::to_string(whole / 3600 % 24) + "时" +
           std::to_string(whole / 60 % 60) + "分";
}

std::string offerRewardLines(const std::vector<std::shared_ptr<Items>>& rewards) {
    std::string text;
    int lines = 0;
    for (const auto& reward : rewards) {
        if (!reward) continue;
        if (lines++ > kOfferRewardLines) break;
        if (!text.empty()) text += "\n";
        text += reward->name.value_or("") + " * " + std::to_string(reward->amount);
    }
    return text;
}

double offerRewardHeight(const ui::Label& label, const std::string& lines, double width) {
    return std::ceil(ui::measureText(lines, label.font(), width, kOfferRewardLines).height) + 1;
}

std::string offerPriceTitle(const RPList& entry) {
    return entry.money.value_or("") + "元激活";
}

std::shared_ptr<ui::Label> offerLabel(const ui::Font& font, ui::Color color, ui::TextAlignment alignment,
                                      int lines) {
    auto label = ui::make<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setNumberOfLines(lines);
    return label;
}

ZelOfferStateViews::ZelOfferStateViews(const Look& look) : look_(look) {
    const double s = look.scale(1);
    const char* folder = look.portrait ? "ZelFUNSDK.bundle/portrait/" : "ZelFUNSDK.bundle/mall/";
    ui::Font buttonFont = ui::Font::named("FZZhengHeiS-B-GB", look.buttonFontSize * s);

    stateBtn_ = ui::make<ui::Button>();
    stateBtn_->setBackgroundImage(ui::Image::named(std::string(folder) + "btn_lottery_normal"));
    stateBtn_->setTitleColor(ui::Color::rgb255(143, 62, 13));
    stateBtn_->titleLabel()->setFont(buttonFont);

    disableBtn_ = ui::make<ui::Button>();
    disableBtn_->setBackgroundImage(ui::Image::named(std::string(folder) + "btn_re_disable"));
    disableBtn_->setTitleColor(ui::Color::rgb255(89, 89, 89));
    disableBtn_->titleLabel()->setFont(buttonFont);
    disableBtn_->setTitle(kOfferClaimedTitle);

    countLabel_ = ui::make<ui::Label>();
    countLabel_->setFont(ui::Font::named("FZZhengHeiS-B-GB", look.countFontSize * s));
    countLabel_->setTextColor(ui::Color::rgb255(235, 46, 20));
    countLabel_->setTextAlignment(ui::TextAlignment::Right);
}

void ZelOfferStateViews::addTo(ui::View& parent) const {
    parent.addSubview(disableBtn_);
    parent.addSubview(stateBtn_);
    parent.addSubview(countLabel_);
}

void ZelOfferStateViews::setStateTitle(const std::string& title) {
    if (!look_.attributedStateTitle) {
        stateBtn_->setTitle(title);
        return;
    }
    ui::TextAttributes style;
    style.font = stateBtn_->titleLabel()->font();
    style.foregroundColor = ui::Color::rgb255(143, 62, 13);
    style.shadow = ui::Shadow{ui::Color::rgb255(252, 232, 109), {0, 1}, 0};
    // The plain title stays in step, so the button reads the same either way.
    stateBtn_->setTitle(title);
    stateBtn_->setAttributedTitle(ui::AttributedString(title, style));
}

void ZelOfferStateViews::show(const RPList& entry, const Frames& frames) {
    stateBtn_->setHidden(true);
    disableBtn_->setHidden(true);
    countLabel_->setHidden(true);
    switch (offerState(entry)) {
        case ZelOfferState::ClaimedToday:
            disableBtn_->setHidden(false);
            disableBtn_->setTitle(kOfferClaimedTitle);
            disableBtn_->setFrame(frames.single);
            return;
        case ZelOfferState::ClaimWaiting:
            stateBtn_->setHidden(false);
            setStateTitle(kOfferClaimTitle);
            stateBtn_->setFrame(frames.single);
            return;
        case ZelOfferState::WaitingForFree:
            countLabel_->setHidden(false);
            countLabel_->setFrame(frames.count);
            [[fallthrough]];
        case ZelOfferState::NotActivated:
            stateBtn_->setHidden(false);
            setStateTitle(offerPriceTitle(entry));
            stateBtn_->setFrame(frames.price);
            disableBtn_->setHidden(false);
            disableBtn_->setTitle(kOfferFreeTitle);
            disableBtn_->setFrame(frames.free);
            return;
    }
}

}  // namespace mall
