#include "sdk/mall/hall/ZelResourceOffer.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

ZelOfferState offerState(const RPList& entry) {
    bool active = entry.is_open == 1 || entry.is_buy == 1;
    if (active) return entry.prop_get == 1 ? ZelOfferState::ClaimedToday : ZelOfferState::ClaimWaiting;
    // The countdown shows only where one runs: an odd flag ("is_open": 2) starts none, and its
    // label would show whatever entry wrote it last.
    return offerCountsDown(entry) ? ZelOfferState::WaitingForFree : ZelOfferState::NotActivated;
}

bool offerCountsDown(const RPList& entry) {
    return entry.is_open == 0 && entry.is_buy == 0 && entry.free_times > 0;
}

std::string offerCountdownKey(const std::string& menuId, const RPList& entry) {
    return menuId + "-" + entry.ID.value_or("") + entry.title.value_or("");
}

std::vector<std::string> offerCountdownKeys(const std::string& menuId,
                                            const std::vector<std::shared_ptr<RPList>>& list) {
    std::vector<std::string> keys;
    ZelCountdownKeys taken;
    for (const auto& entry : list) keys.push_back(entry ? taken.take(offerCountdownKey(menuId, *entry)) : std::string());
    return keys;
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

std::shared_ptr<ui::Label> offerRewardHeading(double pointSize) {
    return makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", pointSize), ui::Color::rgb255(132, 68, 8),
                     ui::TextAlignment::Left, 1);
}

std::shared_ptr<ui::Label> offerRewardList(double pointSize) {
    return makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", pointSize), ui::Color::rgb255(144, 88, 31),
                     ui::TextAlignment::Left, kOfferRewardLines);
}

void layoutOfferRewards(ui::ScrollView& scroll, const ZelOfferRewardLabels& labels, const ZelOfferRewardInsets& insets,
                        double (*scale)(double)) {
    const double sw = scroll.frame().size.width;
    const ui::Rect heading{scale(insets.headingX), 0, sw - scale(insets.headingCut), scale(10)};
    const ui::Rect list{scale(insets.listX), 0, sw - scale(insets.listCut), scale(10)};
    scroll.addSubview(labels.nowTitle);
    labels.nowTitle->setFrame({heading.origin.x, scale(5), heading.size.width, heading.size.height});
    scroll.addSubview(labels.nowDesc);
    labels.nowDesc->setFrame({list.origin.x, scale(15), list.size.width, list.size.height});
    scroll.addSubview(labels.dayTitle);
    labels.dayTitle->setFrame(
        {heading.origin.x, labels.nowDesc->frame().maxY(), heading.size.width, heading.size.height});
    scroll.addSubview(labels.dayDesc);
    labels.dayDesc->setFrame({list.origin.x, labels.dayTitle->frame().maxY(), list.size.width, list.size.height});
}

void showOfferRewards(const RPList& entry, const ZelOfferRewardLabels& labels, ui::ScrollView& scroll,
                      double contentWidth) {
    // A list keeps its x and width and takes the height of its lines at that width.
    auto fit = [](ui::Label& label, const std::string& text) {
        label.setText(text);
        ui::Rect f = label.frame();
        label.setFrame({f.origin.x, f.origin.y, f.size.width, offerRewardHeight(label, text, f.size.width)});
    };
    // Moves a label down or up to `y`; its x and size stay.
    auto moveTo = [](ui::Label& label, double y) {
        ui::Rect f = label.frame();
        label.setFrame({f.origin.x, y, f.size.width, f.size.height});
    };

    // Shows one kind's heading and list when the offer has rewards of it, else hides them;
    // true when shown.
    auto showKind = [&fit](ui::Label& heading, ui::Label& list, const char* title,
                           const std::vector<std::shared_ptr<Items>>& rewards) {
        const bool shown = !rewards.empty();
        heading.setHidden(!shown);
        list.setHidden(!shown);
        if (shown) {
            heading.setText(title);
            fit(list, offerRewardLines(rewards));
        }
        return shown;
    };

    const bool now = showKind(*labels.nowTitle, *labels.nowDesc, "立即领取", entry.free_items);
    const bool daily = showKind(*labels.dayTitle, *labels.dayDesc, "每日领取", entry.items);
    if (daily) {
        moveTo(*labels.dayTitle, labels.nowDesc->frame().maxY());
        moveTo(*labels.dayDesc, labels.dayTitle->frame().maxY());
    }
    // The panel scrolls down to the last list shown, whichever kinds the offer has.
    const double bottom = daily ? labels.dayDesc->frame().maxY() : now ? labels.nowDesc->frame().maxY() : 0;
    scroll.setContentSize({contentWidth, bottom});
}

namespace {

// "%@元激活" of an order price; "激活" without one.
std::string priceTitle(const std::optional<std::string>& price) {
    return price ? *price + "元激活" : kOfferNoPriceTitle;
}

}  // namespace

std::string offerPriceTitle(const RPList& entry) {
    return priceTitle(ZelJHPropsGiftsViewModel::orderPriceText(entry.money, "money"));
}

ZelOfferStateViews::ZelOfferStateViews(const Look& look)
    : look_(look), buttonFont_(ui::Font::named("FZZhengHeiS-B-GB", look.buttonFontSize * look.scale(1))) {
    const double s = look.scale(1);
    const char* folder = look.portrait ? "ZelFUNSDK.bundle/portrait/" : "ZelFUNSDK.bundle/mall/";
    const ui::Font& buttonFont = buttonFont_;

    stateBtn_ = ui::make<ui::Button>();
    stateBtn_->setBackgroundImage(ui::Image::named(std::string(folder) + "btn_lottery_normal"));
    stateBtn_->setTitleColor(ui::Color::rgb255(143, 62, 13));
    stateBtn_->titleLabel()->setFont(buttonFont);

    disableBtn_ = ui::make<ui::Button>();
    disableBtn_->setBackgroundImage(ui::Image::named(std::string(folder) + "btn_re_disable"));
    disableBtn_->setTitleColor(ui::Color::rgb255(89, 89, 89));
    disableBtn_->titleLabel()->setFont(buttonFont);
    disableBtn_->setTitle(kOfferClaimedTitle);

    countLabel_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", look.countFontSize * s),
                            ui::Color::rgb255(195, 38, 16), ui::TextAlignment::Right);
    // In portrait the countdown lies on the window's dark face: a pale ground of its own.
    if (look.portrait) {
        countLabel_->setBackgroundColor(ui::Color::rgb255(255, 248, 236, 0.92));
        countLabel_->layer().setCornerRadius(3);
        countLabel_->layer().setMasksToBounds(true);
    }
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
    // Dark brown on the gold plate, without a shadow: a pale shadow a point under letters
    // this small doubles each stroke with one of nearly the plate's colour, and the price
    // read about 3:1 on the screen; the plain dark letters read 4.5:1 and more at every size.
    ui::TextAttributes style;
    style.font = buttonFont_;
    style.foregroundColor = kOfferStateTitleInk;
    // The plain title stays in step, so the button reads the same either way.
    stateBtn_->setTitle(title);
    stateBtn_->setAttributedTitle(ui::AttributedString(title, style));
}

void ZelOfferStateViews::showStateButton(bool takesTaps) {
    const char* folder = look_.portrait ? "ZelFUNSDK.bundle/portrait/" : "ZelFUNSDK.bundle/mall/";
    stateBtn_->setHidden(false);
    stateBtn_->setUserInteractionEnabled(takesTaps);
    stateBtn_->setBackgroundImage(
        ui::Image::named(std::string(folder) + (takesTaps ? "btn_lottery_normal" : "btn_re_disable")));
}

void ZelOfferStateViews::hide() {
    stateBtn_->setHidden(true);
    disableBtn_->setHidden(true);
    countLabel_->setHidden(true);
}

void ZelOfferStateViews::show(const RPList& entry, const Frames& frames) {
    hide();
    // Each state starts from the look's size: a long price shrank the title before.
    stateBtn_->titleLabel()->setFont(buttonFont_);
    disableBtn_->titleLabel()->setFont(buttonFont_);
    const double size = buttonFont_.pointSize;
    switch (offerState(entry)) {
        case ZelOfferState::ClaimedToday:
            disableBtn_->setHidden(false);
            disableBtn_->setTitle(kOfferClaimedTitle);
            disableBtn_->setFrame(frames.single);
            fitButtonTitle(*disableBtn_, size);
            return;
        case ZelOfferState::ClaimWaiting:
            showStateButton(true);
            setStateTitle(kOfferClaimTitle);
            stateBtn_->setFrame(frames.single);
            fitButtonTitle(*stateBtn_, size);
            return;
        case ZelOfferState::WaitingForFree:
            countLabel_->setHidden(false);
            countLabel_->setFrame(frames.count);
            // The entry's own time from the start, never the one another entry left there
            // before its countdown's first tick.
            countLabel_->setText(offerCountdownText(static_cast<double>(entry.free_times)));
            [[fallthrough]];
        case ZelOfferState::NotActivated: {
            // An offer whose price no order may carry cannot be activated by paying: its
            // price button keeps the disabled look and shows no price.
            const auto orderPrice = ZelJHPropsGiftsViewModel::orderPriceText(entry.money, "money");
            showStateButton(orderPrice.has_value());
            setStateTitle(priceTitle(orderPrice));
            stateBtn_->setFrame(frames.price);
            disableBtn_->setHidden(false);
            disableBtn_->setTitle(kOfferFreeTitle);
            disableBtn_->setFrame(frames.free);
            // The price is never cut: its button grows when the price is long, and when the
            // two buttons no longer fit side by side they stand one under the other in the
            // middle of their parent, the price first.
            const ui::Rect price = fitButtonTitle(*stateBtn_, size);
            const ui::Rect free = fitButtonTitle(*disableBtn_, size);
            constexpr double kGap = 2;
            const bool sideBySide = std::abs(price.origin.y - free.origin.y) < price.size.height;
            if (sideBySide && price.maxX() + kGap > free.origin.x && free.maxX() + kGap > price.origin.x) {
                const ui::View* parent = stateBtn_->superview();
                const double middle = parent ? parent->bounds().midX() : (price.midX() + free.midX()) / 2;
                stateBtn_->setFrame({middle - price.size.width / 2, price.origin.y, price.size.width, price.size.height});
                disableBtn_->setFrame(
                    {middle - free.size.width / 2, price.maxY() + kGap, free.size.width, free.size.height});
            }
            return;
        }
    }
}

}  // namespace mall
