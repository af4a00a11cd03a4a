/*
 * Gives the online-time welfare row its portrait skin and builds the row from it.
 */
#include "sdk/mall/welfare/ZelPorOWChildCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

void ZelPorOWChildCell::didInit() {
    // Built once for all portrait rows; reward columns start at 40 design units and step 50, so
    // the third begins at 140, and each reward is 48 by 66 units.
    static const Skin kPortrait{.scale = &publisher::ZelJHPortraitScale,
                                .contentBg = {0, 0, 325, 78},
                                .titleBg = {0, 0, 38, 78},
                                .getBtn = {287, 14, 36, 48},
                                .bottomLine = {0, 76, 325, 2},
                                .columnX = 40,
                                .columnPitch = 50,
                                .reward = {48, 66},
                                .rewardY = 12,
                                .lineOffset = 2,
                                .getTitle = "一键\n领取",
                                .normalImage = "ZelFUNSDK.bundle/portrait/online_btn_normal",
                                .disabledImage = "ZelFUNSDK.bundle/portrait/online_btn_disabled",
                                .landscape = false};
    build(kPortrait);
}

}  // namespace mall
