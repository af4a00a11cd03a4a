#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MoneyText.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {

const ui::Color kLimitBuyBrown = ui::Color::rgb255(0x79, 0x5E, 0x18);

using publisher::ZelJHRectByScale;

}  // namespace

std::string ZelLimitBuyRow::timeKey(const List& entry) {
    return "7-" + entry.good_id.value_or("") + entry.good_name.value_or("") + "xg";
}

void ZelLimitBuyRow::build(const Skin& skin) {
    skin_ = &skin;
    auto s = skin.scale;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    contentBg_ = ui::make<ui::ImageView>(ui::Image::named(skin.background));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(ZelJHRectByScale(s, skin.contentBg));
    contentView()->addSubview(contentBg_);
    titleLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", s(12)), ui::Color::rgb255(0x55, 0x35, 0x3D),
                            ui::TextAlignment::Center);
    titleLabel_->setFrame(ZelJHRectByScale(s, skin.titleLabel));
    contentBg_->addSubview(titleLabel_);
    countFont_ = ui::Font::named("FZCuYuan-M03S", s(12));
    countLabel_ = makeLabel(countFont_, ui::Color::rgb255(0xBA, 0x32, 0x32), skin.countAlignment);
    countLabel_->setFrame(ZelJHRectByScale(s, skin.countLabel));
    contentBg_->addSubview(countLabel_);

    scrollView_ = ui::make<ZelItemStrip>();
    scrollView_->setFrame(ZelJHRectByScale(s, skin.scrollView));
    contentView()->addSubview(scrollView_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", s(12)));
    getBtn_->setFrame(ZelJHRectByScale(s, skin.getBtn));
    getBtn_->addTarget(
        [weak = weakSelf<ZelLimitBuyRow>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(getBtn_);
}

double ZelLimitBuyRow::saleEnd(List& entry) {
    if (!entry.sale_end) entry.sale_end = foundation::now() + static_cast<double>(entry.lost_time);
    return *entry.sale_end;
}

void ZelLimitBuyRow::binData(std::shared_ptr<List> entry) {
    listmodel_ = std::move(entry);
    currentKey_.clear();
    if (!listmodel_ || !skin_) return;
    auto s = skin_->scale;
    titleLabel_->setText(listmodel_->good_name.value_or(""));

    // A row shows no time but its own offer's running one: a reused row never keeps the
    // time of the offer it showed before.
    countLabel_->setText("");
    if (listmodel_->lost_time < 1 || listmodel_->is_buy != 0) {
        ZelJHCountdown::shareInstance().cancelTimer(timeKey(*listmodel_));
    } else if (!listmodel_->sale_end_reported) {
        startCountdown();
    }
    showBuyButton(listmodel_->is_buy == 1);

    const double count = static_cast<double>(listmodel_->items.size());
    scrollView_->setTiles(listmodel_->items.size(), {{0, 0, skin_->itemWidth, 65}, skin_->itemPitch, 0, 0, s},
                          [entry = listmodel_, landscape = skin_->landscape](std::size_t i) {
                              auto button = ZelJHPropsButton::create();
                              button->setUserInteractionEnabled(false);
                              if (landscape) button->setModel(entry->items[i]);
                              else button->bindModel(entry->items[i]);
                              return button;
                          });
    scrollView_->setContentSize({s(skin_->itemPitch * count + skin_->extraWidth), s(65)});
}

void ZelLimitBuyRow::startCountdown() {
    const std::string key = timeKey(*listmodel_);
    currentKey_ = key;
    const std::string name = listmodel_->good_name.value_or("");
    auto weak = weakSelf<ZelLimitBuyRow>();
    // The key counts what is left of the offer's sale: binding the offer again (a scroll,
    // a reused row, the same reply bound anew) goes on toward the same end. The time shows
    // at once, not from the key's first tick: a row scrolled into view never shows blank.
    const double end = saleEnd(*listmodel_), remaining = std::ceil(end - foundation::now());
    if (remaining > 0) showTimeLeft(remaining);
    ZelJHCountdown::shareInstance().countdownTo(
        end,
        [weak, key](double remaining) {
            auto self = weak.lock();
            if (self && self->currentKey_ == key) self->showTimeLeft(remaining);
        },
        [weak, key, name, offer = std::weak_ptr<List>(listmodel_)](const std::string&) {
            auto self = weak.lock();
            if (!self || self->currentKey_ != key) return;
            // The end is the row's to report while it shows the offer; an offer whose
            // row moved on reports it when a row shows it again.
            self->currentKey_.clear();
            self->countLabel_->setText("");
            if (auto entry = offer.lock()) entry->sale_end_reported = true;
            if (self->eventHandlerBlock_)
                self->eventHandlerBlock_(ZelPropsEventReload, {foundation::Value(name), {}, {}});
        },
        key);
}

void ZelLimitBuyRow::showTimeLeft(double seconds) {
    // "hh:mm:ss" whole, its hours as the server's time makes them; hours too many for the
    // label at a readable size read in their units, as counts do ("2777.7万:46:40").
    const std::string time = ZelJHCountdown::createTimeStingWithTime(seconds);
    const std::string rest = time.substr(time.find(':'));
    const long long hours = ZelJHCountdown::wholeSeconds(seconds) / 3600;
    auto shown = [&rest](const std::string& hoursText) {
        return (hoursText.size() < 2 ? "0" + hoursText : hoursText) + rest;
    };
    const double room = countLabel_->bounds().size.width;
    const FittedCount fitted = fitCount(hours, countFont_.pointSize, [&](const std::string& text, double size) {
        return ui::TextMeasurer::current().lineWidth(shown(text), countFont_.withSize(size)) <= room;
    });
    countLabel_->setFont(countFont_.withSize(fitted.size));
    countLabel_->setText(shown(fitted.text));
}

void ZelLimitBuyRow::showBuyButton(bool bought) {
    auto s = skin_->scale;
    const ui::Rect design = ZelJHRectByScale(s, skin_->getBtn);
    getBtn_->setFrame(design);
    scrollView_->setFrame(ZelJHRectByScale(s, skin_->scrollView));
    // An offer whose price no order may carry cannot be bought: it keeps the disabled look
    // and shows no price.
    const auto price =
        bought ? std::nullopt : ZelJHPropsGiftsViewModel::orderPriceText(listmodel_->money, "money");
    const bool buyable = !bought && price;
    getBtn_->setUserInteractionEnabled(buyable);
    getBtn_->setBackgroundImage(ui::Image::named(buyable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                         : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", s(!buyable && skin_->landscape ? 16 : 12));
    if (!buyable) {
        style.foregroundColor = kLimitBuyBrown;
        if (skin_->landscape) {
            style.strokeWidth = -2;
            style.strokeColor = kLimitBuyBrown;
        }
        getBtn_->setAttributedTitle(ui::AttributedString(bought ? "已购买" : "购买", style));
        return;
    }
    getBtn_->setAttributedTitle(ui::AttributedString(*price + "元购买", plateTitleStyle(*style.font)));
    // A price too long for the button at a readable size widens it toward the props, its
    // right edge kept at the row's; the prop strip then ends short of it (its props
    // scroll), so no prop lies over or under the button.
    ui::Rect button = fitButtonTitle(*getBtn_, s(12));
    if (button.size.width <= design.size.width) return;
    button.origin.x = design.maxX() - button.size.width;
    getBtn_->setFrame(button);
    ui::Rect strip = scrollView_->frame();
    strip.size.width = std::clamp(button.minX() - s(4) - strip.minX(), 0.0, strip.size.width);
    scrollView_->setFrame(strip);
}

void ZelLimitBuyRow::getBtnClick() {
    if (!listmodel_ || !eventHandlerBlock_ || !foundation::money::isAmount(listmodel_->money.value_or("")))
        return;
    const std::string id = listmodel_->good_id.value_or("");
    ZelPropsEventData data{foundation::Value::dictionary({{"remarks", id},
                                                          {"good_id", id},
                                                          {"money", listmodel_->money.value_or("")},
                                                          {"title", listmodel_->good_name.value_or("")}}),
                           {}, {}};
    data.sender = getBtn_;
    eventHandlerBlock_(ZelPropsEventBuy, data);
}

void ZelLimitBuyChildCell::didInit() {
    static const Skin kLandscape{.scale = &publisher::ZelJHLandscapeScale,
                                 .contentBg = {0, 0, 465, 105},
                                 .titleLabel = {10, 20, 80, 40},
                                 .countLabel = {10, 60, 80, 20},
                                 .scrollView = {90, 25, 270, 65},
                                 .getBtn = {375, 40, 75, 26},
                                 .background = "ZelFUNSDK.bundle/gifts/limitbuy_cellbg",
                                 .countAlignment = ui::TextAlignment::Center,
                                 .itemPitch = 60,
                                 .itemWidth = 56,
                                 .extraWidth = 0,
                                 .landscape = true};
    build(kLandscape);
}

}  // namespace mall
