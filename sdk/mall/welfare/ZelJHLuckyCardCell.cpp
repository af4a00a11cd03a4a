#include "sdk/mall/welfare/ZelJHLuckyCardCell.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

void ZelJHLuckyCardCell::drawSkin() {
    luckyImageView_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/bg_luckycardtitle"));
    luckyImageView_->setFrame({0, ZelJHLandscapeScale(8), ZelJHLandscapeScale(230), ZelJHLandscapeScale(68)});
    contentView()->addSubview(luckyImageView_);
}

const ZelJHLuckyCardCell::Layout& ZelJHLuckyCardCell::layout() const {
    // Under the start button (205, 150, 85 × 85) stand its tip, the prize strip, the
    // progress tip and the track, 5 apart; the top prize sits 5 right of the track's end.
    static const Layout kLandscape{
        .scale = &ZelJHLandscapeScale,
        .countsBg = {335, 46, 140, 20},
        .baijinLabel = {5, 0, 60, 20},
        .zhizunLabel = {60, 0, 60, 20},
        .addimge = {118, 0, 20, 20},
        .buyButton = {0, 0, 140, 20},
        .ruleBtn = {0, 326, 72, 18},  // above the design's place (330): clear of the home indicator
        .ruleImage = "ZelFUNSDK.bundle/gifts/card_rulebg",
        .baijinButton = {20, 108, 107, 188},
        .baijinChoose = {3, 94, 138, 216},
        .zhizunButton = {363, 108, 107, 188},
        .zhizunChoose = {345, 94, 138, 216},
        .startBtn = {205, 150, 85, 85},
        .startImage = "ZelFUNSDK.bundle/gifts/card_start",
        .starttips = {195, 235, 110, 10},
        .giftItemBg = {110, 250, 260, 58},
        .progresstips = {110, 313, 260, 15},
        .progressBg = {110, 333, 260, 10},
        .fixBtn = {375, 321},
    };
    return kLandscape;
}

void ZelJHLuckyCardCell::showModel(const ZelJHLuckFlopModel&) {
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
}

}  // namespace mall
