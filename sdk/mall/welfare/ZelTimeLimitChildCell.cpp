#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"

#include <algorithm>

#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Value.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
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

// A choosing package's slots are shown as many as it names, up to this many.
constexpr long kMostSlots = 100000;

using Rect = ui::Rect (*)(double x, double y, double width, double height);

Rect timeLimitSkinRect() {
    return publisher::ZelJHIsLandscape() ? publisher::ZelJHLandscapeRect : publisher::ZelJHPortraitRect;
}

// The buy title: "已购买" when bought, "购 买" in the same brown when the package cannot be
// bought, else "购 买" light on the buy plate.
ui::AttributedString buyTitle(bool bought, bool buyable) {
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", skinScale()(14));
    if (bought || !buyable) {
        ui::TextAttributes style;
        style.font = font;
        style.foregroundColor = ui::Color::rgb255(0x65, 0x50, 0x2E);
        return ui::AttributedString(bought ? "已购买" : "购 买", style);
    }
    return ui::AttributedString("购 买", plateTitleStyle(font));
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
    // The strip clips what it scrolls: it is as tall as a tile with a name of two lines
    // under it (a landscape tile's name ends 73 points below its top, a portrait one's 68),
    // down to the foot of the row (landscape) or of its plate (portrait).
    fixView_ = ui::make<ZelItemStrip>(landscape ? rect(0, 27, 378, 73) : rect(5, 28, 252, 70));
    fixView_->setShowsHorizontalScrollIndicator(false);
    fixView_->setShowsVerticalScrollIndicator(false);
    content->addSubview(fixView_);
}

const std::shared_ptr<ZelJHOptionalGiftView>& ZelTimeLimitChildCell::propsView() {
    if (!propsView_) propsView_ = ui::make<ZelJHOptionalGiftView>();
    return propsView_;
}

void ZelTimeLimitChildCell::binData(std::shared_ptr<TLList> package) {
    // The same package bound again (the page's table reloads after each choice) keeps the
    // strip where the player scrolled it.
    const bool samePackage = package && package == listModel_;
    const ui::Point scrolled = fixView_->contentOffset();
    listModel_ = std::move(package);
    fixView_->clearTiles();
    if (plusSign_) plusSign_->removeFromSuperview();
    plusSign_.reset();
    if (!listModel_) return;
    const TLList& p = *listModel_;
    giftNameLabel_->setText(p.gift_name.value_or(""));

    const bool bought = p.is_buy == 1;
    // A package whose price no order may carry cannot be bought.
    const bool buyable = !bought && ZelJHPropsGiftsViewModel::orderPriceText(p.gift_money, "gift_money");
    buyBtn_->setBackgroundImage(ui::Image::named(buyable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                         : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    buyBtn_->setUserInteractionEnabled(buyable);
    buyBtn_->setAttributedTitle(buyTitle(bought, buyable));

    const bool landscape = publisher::ZelJHIsLandscape();
    Scale s = skinScale();
    const bool choosing = p.is_all_fixed == 1;
    // The props the package gives are shown as given; a choosing package's slots are filled
    // as their tiles come into view.
    for (const auto& prop : p.fixed_gift)
        if (prop) prop->state = 1;
    if (!choosing)
        for (const auto& prop : p.optional_gift)
            if (prop) prop->state = 1;
    // Every fixed prop, then the slots (their count as sent, up to what a strip can hold) or
    // every optional prop; the strip scrolls to each of them.
    const std::size_t f = p.fixed_gift.size();
    const std::size_t rest = choosing ? static_cast<std::size_t>(std::clamp(p.optional_num, 0L, kMostSlots))
                                      : p.optional_gift.size();
    const std::size_t n = f + rest;
    ZelItemStrip::Grid grid;
    grid.first = landscape ? ui::Rect{0, 0, 50, 65} : ui::Rect{0, 5, 40, 65};
    grid.stepX = landscape ? 56 : 45;
    grid.scale = s;
    // The gap after the fixed props holds the plus sign.
    grid.gapAt = f;
    grid.gap = f > 0 ? (landscape ? 55 : 20) : 0;
    fixView_->setContentOffset({0, 0});
    fixView_->setTiles(n, grid, [weak = weakSelf<ZelTimeLimitChildCell>()](std::size_t index) -> ui::ViewPtr {
        auto self = weak.lock();
        return self ? self->makeTile(index) : nullptr;
    });
    const ui::Rect last = n > 0 ? fixView_->frameOfTile(n - 1) : ui::Rect{};
    fixView_->setContentSize({last.maxX(), fixView_->bounds().size.height});
    if (samePackage) {
        const double end = std::max(0.0, last.maxX() - fixView_->bounds().size.width);
        fixView_->setContentOffset({std::clamp(scrolled.x, 0.0, end), 0});
    }
    if (f > 0) {
        // The plus sign between the fixed props and the rest.
        const ui::Rect lastFixed = fixView_->frameOfTile(f - 1);
        plusSign_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_addimg"));
        plusSign_->setFrame({lastFixed.maxX() + s(landscape ? 21 : 5), lastFixed.origin.y + s(landscape ? 16 : 12),
                             s(14), s(14)});
        fixView_->addSubview(plusSign_);
    }
}

ui::ViewPtr ZelTimeLimitChildCell::makeTile(std::size_t index) {
    if (!listModel_) return nullptr;
    const TLList& p = *listModel_;
    const std::size_t f = p.fixed_gift.size();
    auto button = ui::make<ZelJHFixButton>();
    button->addTarget(
        [weak = weakSelf<ZelTimeLimitChildCell>()](ui::Control& control) {
            auto self = weak.lock();
            auto tapped = std::dynamic_pointer_cast<ZelJHFixButton>(control.sharedSelf<ui::View>());
            if (self && tapped) self->clickFixedBtn(tapped);
        },
        ui::ControlEventTouchUpInside);
    std::shared_ptr<Optional_Gift> prop;
    if (index < f) {
        prop = p.fixed_gift[index];
    } else if (p.is_all_fixed == 1) {
        const long tag = kFirstSlotTag + static_cast<long>(index - f);
        button->setTag(tag);
        if (p.temporaryDic.empty()) {
            prop = std::make_shared<Fixed_Gift>();
            prop->state = 3;
        } else if (auto it = p.temporaryDic.find(std::to_string(tag)); it != p.temporaryDic.end()) {
            prop = it->second;
        }
    } else if (index - f < p.optional_gift.size()) {
        prop = p.optional_gift[index - f];
    }
    // The strip gives the tile its frame; the button lays itself out by its model.
    button->setFrame(fixView_->frameOfTile(index));
    button->setModel(prop);
    return button;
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
    // The choice belongs to the package the chooser was opened for. When the menu was
    // loaded again under the chooser (a return from the background, a paid order, the
    // refresh's end), the row shows the new reply's package: the pick holds for it only when
    // it is that same package still offering the prop, as its own prop; another package
    // takes no prop of this one, and its slot stays open.
    chooser->setChooseBlock([weak = weakSelf<ZelTimeLimitChildCell>(), button,
                             package = std::weak_ptr<TLList>(listModel_),
                             goodId = listModel_->good_id](const std::shared_ptr<Optional_Gift>& prop) {
        if (!prop) return;
        auto self = weak.lock();
        if (!self || !self->listModel_) return;
        TLList& shown = *self->listModel_;
        std::shared_ptr<Optional_Gift> chosen = prop;
        if (self->listModel_ != package.lock()) {
            const long slot = button->tag() - kFirstSlotTag;
            if (shown.good_id != goodId || shown.is_all_fixed != 1 || slot < 0 || slot >= shown.optional_num) return;
            const auto free = ZelJHOptionalGiftView::freeGifts(shown);
            auto same = std::find_if(free.begin(), free.end(), [&](const auto& p) { return p->mid == prop->mid; });
            if (same == free.end()) return;
            chosen = *same;
        }
        chosen->state = 2;
        button->setModel(chosen);
        ZelJHOptionalGiftView::recordChoice(shown, button->tag(), chosen);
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
    if (!listModel_ || !foundation::money::isAmount(listModel_->gift_money.value_or(""))) return;
    const TLList& p = *listModel_;
    if (p.is_all_fixed == 1 && static_cast<long>(p.temporaryDic.size()) < p.optional_num) {
        ui::HUD::showErrorWithStatus(kChooseFirst);
        return;
    }
    // The chosen mids follow the slots' order (the table is ordered by slot tag); a
    // complete package chooses nothing and sends its id alone.
    std::string remarks = p.good_id.value_or("");
    if (p.is_all_fixed == 1)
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
