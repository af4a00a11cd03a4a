#include "sdk/mall/core/views/ZelJHPropsButton.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

using publisher::ZelJHScale;
using publisher::ZelJHUprightPortraitScale;

const char* const kButtonFont = "FZCuYuan-M03S";

// The badge's width for an amount text w wide: w plus a margin, at most the picture's width.
double badgeWidth(double w, double margin, double cap) { return w + margin < cap ? w + margin : cap; }

// Shows the amount on the badge in the font: its digits when they fit the badge's cap on
// one line, else shrunk or shortened by its units (fitCount), so an amount is never cut or
// broken. The text's width, rounded up.
double showAmount(ui::Label& num, const ui::Font& font, long amount, double cap) {
    auto width = [&](const std::string& text, double size) {
        return std::ceil(ui::TextMeasurer::current().lineWidth(text, font.withSize(size)));
    };
    const FittedCount fitted = fitCount(amount, font.pointSize, [&](const std::string& text, double size) {
        return width(text, size) <= cap;
    });
    num.setFont(font.withSize(fitted.size));
    num.setText(fitted.text);
    return width(fitted.text, fitted.size);
}

}  // namespace

double ZelJHPropsButton::nameHeight(const std::string& name, const ui::Font& font, double width) {
    return PUXGeneral::pux_heightForLines(name, font, width, kNameLines);
}

std::shared_ptr<ZelJHPropsButton> ZelJHPropsButton::create(const ui::Rect& frame) {
    auto button = ui::make<ZelJHPropsButton>(frame);
    auto s = ZelJHScale;
    button->addSubview(button->iconBg());
    button->iconBg()->addSubview(button->icon());
    button->iconBg()->addSubview(button->num());
    button->iconBg()->addSubview(button->maskingIcon());
    button->addSubview(button->name());
    button->iconBg()->setFrame({s(8), s(0), s(40), s(40)});
    button->icon()->setFrame({s(4), s(4), s(32), s(32)});
    button->num()->setFrame({s(0), s(28), s(37), s(10)});
    button->maskingIcon()->setFrame({s(0), s(0), s(40), s(40)});
    button->name()->setFrame({s(0), s(40), s(50), s(10)});
    button->name()->setFont(ui::Font::named(kButtonFont, s(9)));
    button->num()->setFont(ui::Font::named(kButtonFont, s(9)));
    return button;
}

const std::shared_ptr<ui::ImageView>& ZelJHPropsButton::icon() {
    if (!icon_) icon_ = ui::make<ui::ImageView>();
    return icon_;
}

const std::shared_ptr<ui::Label>& ZelJHPropsButton::num() {
    if (!num_) {
        num_ = makeLabel(ui::Color::whiteColor(), ui::TextAlignment::Center, 0);
        // White on a dark veil: the counts stand on light prop pictures and frames.
        num_->setBackgroundColor(ui::Color::black().withAlpha(0.62));
        num_->layer().setCornerRadius(2);
        num_->layer().setMasksToBounds(true);
    }
    return num_;
}

const std::shared_ptr<ui::Label>& ZelJHPropsButton::name() {
    if (!name_) {
        name_ = makeLabel(nameColor(), ui::TextAlignment::Center, kNameLines);
    }
    return name_;
}

const std::shared_ptr<ui::ImageView>& ZelJHPropsButton::iconBg() {
    if (!iconBg_) {
        iconBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_ptopsbg"));
        iconBg_->setUserInteractionEnabled(false);
    }
    return iconBg_;
}

const std::shared_ptr<ui::ImageView>& ZelJHPropsButton::maskingIcon() {
    if (!maskingIcon_) {
        maskingIcon_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_masking"));
        maskingIcon_->setHidden(true);
    }
    return maskingIcon_;
}

void ZelJHPropsButton::bindTexts(const std::shared_ptr<Items>& item) {
    model_ = item;
    // No item, no amount: the badge does not make up a 0.
    num()->setHidden(!item);
    // A new URL, even an empty one, makes a late picture of the previous item go unused.
    icon()->setImageWithURL(item ? item->icon.value_or("") : "");
    name()->setText(item ? item->name.value_or("") : "");
    if (!amountFont_) amountFont_ = num()->font();
}

void ZelJHPropsButton::setModel(std::shared_ptr<Items> item) {
    auto s = ZelJHScale;
    bindTexts(item);
    bool landscape = publisher::ZelJHIsLandscape();
    double nameHeight = std::ceil(ZelJHPropsButton::nameHeight(name()->text(), name()->font(), s(landscape ? 50 : 56))) + 1;
    double w = showAmount(*num(), *amountFont_, item ? item->amount : 0, s(40));
    name()->setFrame({0, s(40), s(56), nameHeight});
    num()->setFrame({s(34) - w, s(28), badgeWidth(w, s(6), s(40)), s(10)});
}

void ZelJHPropsButton::setNameWidth(double width) {
    const double middle = iconBg()->frame().midX();
    const ui::Rect name = this->name()->frame();
    this->name()->setFrame({middle - width / 2, name.origin.y, width,
                            std::ceil(nameHeight(this->name()->text(), this->name()->font(), width)) + 1});
}

void ZelJHPropsButton::bindModel(std::shared_ptr<Items> item) {
    // The screen's bounds turn with the device: the upright portrait scale keeps this
    // layout the same in both orientations.
    auto p = ZelJHUprightPortraitScale;
    bindTexts(item);
    double nameHeight = std::ceil(ZelJHPropsButton::nameHeight(name()->text(), name()->font(), p(48))) + 5;
    double w = showAmount(*num(), *amountFont_, item ? item->amount : 0, p(40));
    name()->setFrame({p(2), p(40), p(48), nameHeight});
    num()->setFrame({p(34) - w, p(28), badgeWidth(w, p(6), p(40)), 10});
}

}  // namespace mall
