#include "sdk/mall/welfare/ZelPorOWChildCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

void ZelPorOWChildCell::didInit() {
    static const Skin kPortrait{&publisher::ZelJHPortraitScale,
                                {0, 0, 325, 78},
                                {0, 0, 38, 78},
                                {287, 14, 36, 48},
                                {0, 76, 325, 2},
                                40,
                                50,
                                {48, 66},
                                12,
                                2,
                                "一键\n领取",
                                "ZelFUNSDK.bundle/portrait/online_btn_normal",
                                "ZelFUNSDK.bundle/portrait/online_btn_disabled",
                                false};
    build(kPortrait);
}

}  // namespace mall
