/*
 * Gives the limited-purchase package row its portrait skin and builds the row from it.
 */
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

void ZelPorLimitBuyChildCell::didInit() {
    // One skin shared by all portrait rows; its rectangles and widths are design units that build
    // scales, and tiles step 48 units while each is 45 wide.
    static const Skin kPortrait{.scale = &publisher::ZelJHPortraitScale,
                                .contentBg = {0, 0, 330, 98},
                                .titleLabel = {0, 6, 305, 20},
                                .countLabel = {245, 28, 70, 25},
                                .scrollView = {5, 30, 245, 65},
                                .getBtn = {250, 50, 70, 25},
                                .background = "ZelFUNSDK.bundle/portrait/bg_timebuy",
                                .countAlignment = ui::TextAlignment::Right,
                                .itemPitch = 48,
                                .itemWidth = 45,
                                .extraWidth = 5,
                                .landscape = false};
    build(kPortrait);
}

}  // namespace mall
