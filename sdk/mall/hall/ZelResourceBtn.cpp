/*
 * Builds the resource cabinet's buttons from design-unit frames. ZelResourceItemBtn::build creates
 * the picture, badge, name and price views once, from a Layout that each skin's didInit supplies.
 * setModel then fills them and hands the texts to the skin's showTexts, which styles them plainly
 * in landscape and as shadowed attributed text in portrait. ZelPorPropsBtn builds its own views
 * and sizes its amount plate and name to their measured text each time a reward is set.
 */
#include "sdk/mall/hall/ZelResourceBtn.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

using publisher::ZelJHRectByScale;

// White text with a hard shadow one unit below.
ui::AttributedString shadowedText(const std::string& text, double fontSize, ui::Color shadow) {
    ui::TextAttributes style;
    style.font = ui::Font::named("FZZhengHeiS-B-GB", fontSize);
    style.foregroundColor = ui::Color::whiteColor();
    // Offset 0 across and 1 down with blur 0 gives a sharp copy of the text just under it.
    style.shadow = ui::Shadow{shadow, {0, 1}, 0};
    return ui::AttributedString(text, style);
}

// The entry's price as "%@元"; nothing for a price that no order may carry.
std::string priceText(const RPList& entry) {
    // An empty result from orderPriceText gives an empty label, not a bare "元".
    const auto price = ZelJHPropsGiftsViewModel::orderPriceText(entry.money, "money");
    return price ? *price + "元" : std::string();
}

}  // namespace

// ---- entry buttons

void ZelResourceItemBtn::build(const Layout& l) {
    setBackgroundImage(ui::Image::named(l.normalImage), ui::ControlStateNormal);
    setBackgroundImage(ui::Image::named(l.selectedImage), ui::ControlStateSelected);
    // Pressing a button that is already selected keeps the selected background instead of falling
    // back to the normal one.
    setBackgroundImage(ui::Image::named(l.selectedImage),
                       ui::ControlStateSelected | ui::ControlStateHighlighted);

    icon_ = ui::make<ui::ImageView>();
    icon_->setFrame(ZelJHRectByScale(l.scale, l.icon));
    addSubview(icon_);
    prop_getImg_ = ui::make<ui::ImageView>(ui::Image::named(l.badgeImage));
    prop_getImg_->setFrame(ZelJHRectByScale(l.scale, l.badge));
    // Hidden until setModel finds a claim waiting.
    prop_getImg_->setHidden(true);
    addSubview(prop_getImg_);
    name_ = ui::make<ui::Label>();
    name_->setFrame(ZelJHRectByScale(l.scale, l.name));
    name_->setTextAlignment(ui::TextAlignment::Center);
    name_->setNumberOfLines(0);
    addSubview(name_);
    money_ = ui::make<ui::Label>();
    money_->setFrame(ZelJHRectByScale(l.scale, l.money));
    money_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(money_);
}

void ZelResourceItemBtn::setModel(std::shared_ptr<RPList> entry) {
    model_ = std::move(entry);
    // A null entry is stored, but the picture, badge and texts keep what they showed before.
    if (!model_) return;
    icon_->setImageWithURL(model_->prop_img.value_or(""));
    // The badge shows only for is_open 1 with prop_get 0; any other pair, such as 1 and 1, hides
    // it.
    prop_getImg_->setHidden(!(model_->is_open == 1 && model_->prop_get == 0));
    showTexts(*model_);
}

void ZelResourceBtn::didInit() {
    build({.scale = &ZelJHLandscapeScale,
           .normalImage = "ZelFUNSDK.bundle/mall/bg_reitem_normal",
           .selectedImage = "ZelFUNSDK.bundle/mall/bg_reitem_select",
           .badgeImage = "ZelFUNSDK.bundle/mall/getforfreetips",
           .badge = {0, 0, 47.5, 47.5},
           .icon = {28, 12, 40, 40},
           // The name's two lines end where the price band of the picture begins (77).
           .name = {0, 52, 95, 25},
           .money = {0, 80, 95, 20}});
    // Fonts and colours are set after build, because build is what creates the labels.
    name()->setFont(ui::Font::boldSystemFont(ZelJHLandscapeScale(10)));
    name()->setTextColor(ui::Color::rgb255(132, 68, 8));
    money()->setFont(ui::Font::boldSystemFont(ZelJHLandscapeScale(12)));
    money()->setTextColor(ui::Color::rgb255(255, 253, 248));
}

void ZelResourceBtn::showTexts(const RPList& entry) {
    name()->setText(entry.title.value_or(""));
    money()->setText(priceText(entry));
}

void ZelPorResourceBtn::didInit() {
    build({.scale = &ZelJHPortraitScale,
           .normalImage = "ZelFUNSDK.bundle/portrait/bg_reitem_normal",
           .selectedImage = "ZelFUNSDK.bundle/portrait/bg_reitem_select",
           .badgeImage = "ZelFUNSDK.bundle/portrait/getforfreetips",
           .badge = {48, -2, 45, 12},
           .icon = {25, 15, 40, 40},
           .name = {0, 55, 98, 20},
           .money = {0, 72, 95, 22}});
    // The name's frame holds one line between the picture and the price: a longer name
    // ends with "…" there rather than spill over both.
    name()->setNumberOfLines(1);
}

void ZelPorResourceBtn::showTexts(const RPList& entry) {
    name()->setAttributedText(
        shadowedText(entry.title.value_or(""), ZelJHPortraitScale(11), ui::Color::rgb255(132, 68, 8)));
    money()->setAttributedText(shadowedText(priceText(entry), ZelJHPortraitScale(12),
                                            ui::Color::rgb255(126, 30, 24)));
}

// ---- reward tile

void ZelPorPropsBtn::didInit() {
    auto s = &ZelJHPortraitScale;
    // The tile takes no touches, and neither does its picture backing below.
    setUserInteractionEnabled(false);
    iconBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_propsicon"));
    iconBg_->setFrame(ZelJHRectByScale(s, {3, 0, 46, 46}));
    iconBg_->setUserInteractionEnabled(false);
    addSubview(iconBg_);
    icon_ = ui::make<ui::ImageView>();
    icon_->setFrame(ZelJHRectByScale(s, {0, 0, 46, 46}));
    // The picture sits inside its backing, so both share the backing's origin at x = 3.
    iconBg_->addSubview(icon_);
    num_ =
        makeLabel(ui::Font::named("FZCuYuan-M03S", s(9)), ui::Color::whiteColor(), ui::TextAlignment::Center);
    num_->setBackgroundColor(ui::Color::black().withAlpha(0.62));
    num_->layer().setCornerRadius(2);
    num_->setClipsToBounds(true);
    // The amount plate is a child of the backing too, so its frame in setModel is in the backing's
    // coordinates.
    iconBg_->addSubview(num_);
    name_ = makeLabel(ui::Font::named("FZCuYuan-M03S", s(9)), ZelJHPropsButton::nameColor(),
                      ui::TextAlignment::Center, ZelJHPropsButton::kNameLines);
    addSubview(name_);
}

void ZelPorPropsBtn::setModel(std::shared_ptr<Items> item) {
    model_ = std::move(item);
    if (!model_) return;
    auto s = &ZelJHPortraitScale;
    icon_->setImageWithURL(model_->icon.value_or(""));

    std::string amount = std::to_string(model_->amount);
    num_->setText(amount);
    // The amount's plate grows leftwards from a fixed right edge.
    double w = std::min(std::ceil(ui::measureText(amount, num_->font(), 0).width) + s(6), s(52));
    num_->setFrame({s(45) - w, s(34), w, s(10)});

    std::string title = model_->name.value_or("");
    name_->setText(title);
    // The height comes from the title measured at 52 units wide and at most kNameLines lines,
    // rounded up, plus 2 units. The label sits right under the 46-unit picture.
    double h = std::ceil(ui::measureText(title, name_->font(), s(52), ZelJHPropsButton::kNameLines).height) + s(2);
    name_->setFrame({0, s(46), s(46), h});
}

}  // namespace mall
