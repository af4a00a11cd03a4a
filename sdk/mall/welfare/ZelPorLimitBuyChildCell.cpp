#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

void ZelPorLimitBuyChildCell::didInit() {
    static const Skin kPortrait{&publisher::ZelJHPortraitScale,
                                {0, 0, 330, 98},
                                {0, 6, 305, 20},
                                {245, 28, 70, 25},
                                {5, 30, 245, 65},
                                {250, 50, 70, 25},
                                "ZelFUNSDK.bundle/portrait/bg_timebuy",
                                ui::TextAlignment::Right,
                                48,
                                45,
                                5,
                                false};
    build(kPortrait);
}

}  // namespace mall
