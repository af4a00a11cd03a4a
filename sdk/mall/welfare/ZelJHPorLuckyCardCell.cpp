#include "sdk/mall/welfare/ZelJHPorLuckyCardCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

const ZelJHPorLuckyCardCell::Layout& ZelJHPorLuckyCardCell::layout() const {
    static const Layout kPortrait{
        .scale = &publisher::ZelJHPortraitScale,
        .countsBg = {230, 35, 120, 20},
        .baijinLabel = {5, 0, 50, 20},
        .zhizunLabel = {55, 0, 50, 20},
        .addimge = {98, 0, 20, 20},
        .buyButton = {0, 0, 120, 20},
        .ruleBtn = {273, 3, 72, 18},
        .ruleImage = "ZelFUNSDK.bundle/portrait/card_rulebg",
        .baijinButton = {50, 104, 107, 188},
        .baijinChoose = {32, 90, 138, 216},
        .zhizunButton = {214, 104, 107, 188},
        .zhizunChoose = {196, 90, 138, 216},
        .startBtn = {138, 392, 92, 30},
        .startImage = "ZelFUNSDK.bundle/portrait/card_start",
        .starttips = {0, 300, 365, 10},
        .giftItemBg = {50, 322, 260, 58},
        .progresstips = {0, 428, 365, 15},
        .progressBg = {35, 450, 265, 10},
        .fixBtn = {300, 435},
    };
    return kPortrait;
}

void ZelJHPorLuckyCardCell::showModel(const ZelJHLuckFlopModel& model) {
    titleLabel()->setText(model.title.value_or(""));
    dayGiftImage()->setHidden(true);
}

}  // namespace mall
