#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"

#include <limits>

#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Value.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/welfare/ZelJHOptionalGiftView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

using Scale = double (*)(double);

Scale skinScale() { return publisher::ZelJHIsLandscape() ? ZelJHLandscapeScale : ZelJHPortraitScale; }

using Rect = ui::Rect (*)(double x, double y, double width, double height);

Rect timeLimitSkinRect() {
    return publisher::ZelJHIsLandscape() ? publisher::ZelJHLandscapeRect : publisher::ZelJHPortraitRect;
}

// The buy title: "已购买" when bought, "购 买" in the same brown when the package cannot be
// bought, else "购 买" outlined.
ui::AttributedString buyTitle(bool bought, bool buyable) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", skinScale()(14));
    if (bought || !buyable) {
        style.foregroundColor = ui::Color::rgb255(0x65, 0x50, 0x2E);
        return ui::AttributedString(bought ? "已购买" : "购 买", style);
    }
    style.foregroundColor = ui::Color::whiteColor();
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(0x79, 0x5E, 0x18);
    return ui::AttributedString("购 买", style);
}

}  // namespace

void ZelTimeLimitChildCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    const bool landscape = publisher::ZelJHIsLandscape();
    Scale s = skinScale();
    Rect rect = timeLimitSkinRect();
    const ui::ViewPtr& content = contentView();

    bgPorView_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_portime"));
    bgPorView_->setUserInteractionEnabled(true);
    bgPorView_->setHidden(landscape);
    bgPorView_->setFrame(rect(0, 20, 325, 78));
    content->addSubview(bgPorView_);
    titleBgImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg"));
    titleBgImage_->setFrame(rect(0, 0, 169, 20));
    content->addSubview(titleBgImage_);
    giftNameLabel_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", s(12)),
                               ui::Color::rgb255(0x55, 0x35, 0x3D), ui::TextAlignment::Left);
    giftNameLabel_->setFrame(rect(10, 0, 200, 20));
    titleBgImage_->addSubview(giftNameLabel_);
    buyBtn_ = ui::make<ui::Button>(landscape ? rect(378, 36, 78, 30) : rect(262, 36, 58, 26));
    buyBtn_->addTarget(
        [weak = weakSelf<ZelTimeLimitChildCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->buyBtnClick();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(buyBtn_);
    fixView_ = ui::make<ui::View>(landscape ? rect(0, 28, 378, 65) : rect(5, 28, 252, 65));
    content->addSubview(fixView_);
}

const std::shared_ptr<ZelJHOptionalGiftView>& ZelTimeLimitChildCell::propsView() {
    if (!propsView_) propsView_ = ui::make<ZelJHOptionalGiftView>();
    return propsView_;
}

void ZelTimeLimitChildCell::binData(std::shared_ptr<TLList> package) {
    listModel_ = std::move(package);
    for (const auto& sub : std::vector<ui::ViewPtr>(fixView_->subviews())) sub->removeFromSuperview();
    if (!listModel_) return;
    const TLList& p = *listModel_;
    giftNameLabel_->setText(p.gift_name.value_or(""));

    const bool bought = p.is_buy == 1;
    // A package whose price is no number cannot be bought.
    const bool buyable = !bought && foundation::money::text(p.gift_money, "gift_money");
    buyBtn_->setBackgroundImage(ui::Image::named(buyable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                         : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    buyBtn_->setUserInteractionEnabled(buyable);
    buyBtn_->setAttributedTitle(buyTitle(bought, buyable));

    const bool landscape = publisher::ZelJHIsLandscape();
    Scale s = skinScale();
    Rect rect = timeLimitSkinRect();
    const bool choosing = p.is_all_fixed == 1;
    const long f = static_cast<long>(p.fixed_gift.size());
    // The strip does not scroll: only the tiles that end inside it are built, however many
    // props or slots the package names (its slot count is taken as sent, so it may be huge).
    // A tile past the strip's end would lie over the buy button and take its taps.
    const long rest = choosing ? std::max(0L, p.optional_num) : static_cast<long>(p.optional_gift.size());
    const long n = rest > std::numeric_limits<long>::max() - f ? std::numeric_limits<long>::max() : f + rest;
    const double stripWidth = fixView_->bounds().size.width;
    auto weak = weakSelf<ZelTimeLimitChildCell>();
    for (long i = 0; i < n; ++i) {
        const double gap = i >= f && f > 0 ? (landscape ? 55 : 20) : 0;
        const ui::Rect frame = landscape ? rect(56.0 * static_cast<double>(i) + gap, 0, 50, 65)
                                         : rect(45.0 * static_cast<double>(i) + gap, 5, 40, 65);
        if (frame.origin.x + frame.size.width > stripWidth + 0.5) break;
        auto button = ui::make<ZelJHFixButton>();
        button->addTarget(
            [weak](ui::Control& control) {
                auto self = weak.lock();
                auto tapped = std::dynamic_pointer_cast<ZelJHFixButton>(control.sharedSelf<ui::View>());
                if (self && tapped) self->clickFixedBtn(tapped);
            },
            ui::ControlEventTouchUpInside);
        fixView_->addSubview(button);
        std::shared_ptr<Optional_Gift> prop;
        button->setFrame(frame);
        if (i < f) {
            prop = p.fixed_gift[i];
            if (prop) prop->state = 1;
        } else {
            if (choosing) {
                const long tag = kFirstSlotTag + (i - f);
                button->setTag(tag);
                if (p.temporaryDic.empty()) {
                    prop = std::make_shared<Fixed_Gift>();
                    prop->state = 3;
                } else if (auto it = p.temporaryDic.find(std::to_string(tag)); it != p.temporaryDic.end()) {
                    prop = it->second;
                }
            } else {
                prop = p.optional_gift[i - f];
                if (prop) prop->state = 1;
            }
        }
        button->setModel(prop);
        if (i == f - 1) {
            // The plus sign between the fixed props and the rest.
            const ui::Rect last = button->frame();
            auto plus = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_addimg"));
            plus->setFrame({last.origin.x + last.size.width + s(landscape ? 21 : 5),
                            last.origin.y + s(landscape ? 16 : 12), s(14), s(14)});
            fixView_->addSubview(plus);
        }
    }
}

void ZelTimeLimitChildCell::clickFixedBtn(const std::shared_ptr<ZelJHFixButton>& button) {
    if (!listModel_ || !button) return;
    if (ZelJHOptionalGiftView::allChosen(*listModel_)) {
        ui::HUD::showErrorWithStatus(ZelJHOptionalGiftView::kNoneLeft);
        return;
    }
    const long state = button->model() ? button->model()->state : 0;
    if (state == 4) return;
    if (state == 1) {
        showTip(*button);
        return;
    }
    const auto& chooser = propsView();
    chooser->setGiftArray(ZelJHOptionalGiftView::freeGifts(*listModel_));
    chooser->setChooseBlock([weak = weakSelf<ZelTimeLimitChildCell>(), button](const std::shared_ptr<Optional_Gift>& prop) {
        if (!prop) return;
        prop->state = 2;
        button->setModel(prop);
        auto self = weak.lock();
        if (!self || !self->listModel_) return;
        ZelJHOptionalGiftView::recordChoice(*self->listModel_, button->tag(), prop);
        if (self->selectBlock_) self->selectBlock_(self->listModel_->temporaryDic);
    });
    chooser->show();
}

void ZelTimeLimitChildCell::showTip(const ZelJHFixButton& button) {
    auto tip = ZelFloatTipView::create();
    tip->setModel(button.model());
    if (publisher::ZelJHIsLandscape()) {
        // The page's content area: button, strip, row content, row, package table, page.
        ui::View* host = button.superview();
        for (int up = 0; host && up < 4; ++up) host = host->superview();
        if (host) tip->showInHost(host->sharedSelf<ui::View>(), button, ZelFloatTipView::Placement::Beside);
        return;
    }
    tip->showInHost(ZelFloatTipView::portraitHost("3"), button, ZelFloatTipView::Placement::Above, 20);
}

void ZelTimeLimitChildCell::buyBtnClick() {
    if (!listModel_ || !foundation::money::text(listModel_->gift_money.value_or(""))) return;
    const TLList& p = *listModel_;
    if (p.is_all_fixed == 1 && static_cast<long>(p.temporaryDic.size()) < p.optional_num) {
        ui::HUD::showErrorWithStatus(kChooseFirst);
        return;
    }
    // The chosen mids follow the slots' order (the table is ordered by slot tag).
    std::string remarks = p.good_id.value_or("");
    for (const auto& [slot, prop] : p.temporaryDic) remarks += "|" + (prop ? prop->mid.value_or("") : "");
    if (!eventHandlerBlock_) return;
    foundation::Value data = foundation::Value::dictionary({{"remarks", remarks},
                                                            {"good_id", p.good_id.value_or("")},
                                                            {"money", p.gift_money.value_or("")},
                                                            {"title", p.gift_name.value_or("")}});
    ZelPropsEventData event{data, {}, {}};
    event.sender = buyBtn_;
    eventHandlerBlock_(ZelPropsEventBuy, event);
}

}  // namespace mall
