/*
 * Builds the prop tile's subviews once and lays them out for each prop. didInit creates the
 * background, picture, count, mask and name at the scale of the skin shown at that moment.
 * setModel fills them from an Optional_Gift and picks the background, mask and count visibility
 * from its state. bindModel then moves and refonts them at portrait sizes, keeping the texts that
 * setModel set.
 */
#include "sdk/mall/welfare/ZelJHFixButton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

const char* const kFont = "FZCuYuan-M03S";


// The text's size in the font within a box of the width, however tall.
ui::Size measure(const std::string& text, const ui::Font& font, double width) {
    return PUXGeneral::pux_sizeForFont(text, font, {width, DBL_MAX}, 0);
}

}  // namespace

void ZelJHFixButton::didInit() {
    const bool landscape = publisher::ZelJHIsLandscape();
    auto s = landscape ? ZelJHLandscapeScale : ZelJHPortraitScale;
    auto rect = landscape ? publisher::ZelJHLandscapeRect : publisher::ZelJHPortraitRect;

    iconBg_ = ui::make<ui::ImageView>();
    // The background takes no touches, so taps on the picture reach the button itself.
    iconBg_->setUserInteractionEnabled(false);
    addSubview(iconBg_);
    icon_ = ui::make<ui::ImageView>();
    iconBg_->addSubview(icon_);
    num_ = makeLabel(ui::Font::named(kFont, s(9)), ui::Color::whiteColor(), ui::TextAlignment::Center, 0);
    // White on a dark veil: the counts stand on light prop pictures and frames.
    num_->setBackgroundColor(ui::Color::black().withAlpha(0.62));
    // Masking to bounds is what lets the corner radius clip the dark veil.
    num_->layer().setCornerRadius(2);
    num_->layer().setMasksToBounds(true);
    iconBg_->addSubview(num_);
    maskingIcon_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_masking"));
    // Hidden until setModel meets state 4.
    maskingIcon_->setHidden(true);
    iconBg_->addSubview(maskingIcon_);
    // The name hangs under the tile, not inside the background, so it sits outside the square
    // picture area.
    name_ = makeLabel(ui::Font::named(kFont, s(9)), ZelJHPropsButton::nameColor(), ui::TextAlignment::Center,
                      ZelJHPropsButton::kNameLines);
    addSubview(name_);

    // Landscape: a 48-unit square with the picture inset by 8. Portrait: a 36-unit square with a
    // 30-unit picture.
    if (landscape) {
        iconBg_->setFrame(rect(0, 0, 48, 48));
        icon_->setFrame(rect(8, 8, 32, 32));
        maskingIcon_->setFrame(rect(0, 0, 48, 48));
    } else {
        iconBg_->setFrame(rect(2, 0, 36, 36));
        icon_->setFrame(rect(3, 2, 30, 30));
        maskingIcon_->setFrame(rect(0, 0, 36, 36));
    }
}

void ZelJHFixButton::setModel(std::shared_ptr<Optional_Gift> item) {
    model_ = std::move(item);
    const bool landscape = publisher::ZelJHIsLandscape();
    auto s = landscape ? ZelJHLandscapeScale : ZelJHPortraitScale;
    // Mask and count are reset first, so a reused tile does not keep the last prop's look; the
    // state branch below hides again what it needs to.
    maskingIcon_->setHidden(true);
    num_->setHidden(false);
    icon_->setImageWithURL(model_ ? model_->icon.value_or("") : "");
    name_->setText(model_ ? model_->name.value_or("") : "");

    // W is the tile width, and the name starts at y = W just below the square. Its height is the
    // measured height rounded up, plus 1.
    const double W = s(landscape ? 50 : 40);
    name_->setFrame({0, W, W, std::ceil(ZelJHPropsButton::nameHeight(name_->text(), name_->font(), W)) + 1});
    num_->setText(std::to_string(model_ ? model_->amount : 0));
    // The count's width is the measured text width rounded up, plus 6 units of padding, capped at
    // 44 (landscape) or 40 (portrait). At a scale of 1, a text measuring 10.2 gives 11 + 6 = 17.
    const double c = std::min(std::ceil(measure(num_->text(), num_->font(), s(44)).width) + s(6), s(landscape ? 44 : 40));
    // The right edge stays at 46 or 34 units, so longer counts grow leftwards over the picture.
    num_->setFrame(landscape ? ui::Rect{s(46) - c, s(35), c, s(10)} : ui::Rect{s(34) - c, s(26), c, s(10)});

    const long state = model_ ? model_->state : 0;
    if (state == 1 || state == 2 || state == 4) {
        iconBg_->setImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_ptopsbg"));
        // States 1 and 2 show the prop unmasked; only state 4 adds the mask.
        maskingIcon_->setHidden(state != 4);
    } else {
        iconBg_->setImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_add"));
        num_->setHidden(true);
    }
}

// Uses the portrait scale whatever the skin. It leaves model_, the picture and the name text as
// they were.
void ZelJHFixButton::bindModel(const std::shared_ptr<Optional_Gift>& item) {
    auto p = ZelJHPortraitScale;
    num_->setFont(ui::Font::named(kFont, p(9)));
    name_->setFont(ui::Font::named(kFont, p(9)));
    num_->setText(std::to_string(item ? item->amount : 0));
    // The same width rule as setModel, but always capped at 44 portrait units, with the right edge
    // at 46.
    const double c = std::min(std::ceil(measure(num_->text(), num_->font(), p(44)).width) + p(6), p(44));
    num_->setFrame({p(46) - c, p(35), c, p(10)});
    name_->setFrame({0, p(50), p(50), std::ceil(ZelJHPropsButton::nameHeight(name_->text(), name_->font(), p(50))) + 1});
    iconBg_->setFrame(publisher::ZelJHPortraitRect(0, 0, 48, 48));
    icon_->setFrame(publisher::ZelJHPortraitRect(8, 8, 32, 32));
    maskingIcon_->setFrame(publisher::ZelJHPortraitRect(0, 0, 48, 48));
}

}  // namespace mall
