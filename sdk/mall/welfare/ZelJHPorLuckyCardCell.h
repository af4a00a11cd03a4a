#pragma once
// The lucky card (menu 19) in the portrait windows (ZelLuckyCardPage.h holds what it
// does): the cards side by side under the token counter and the rules button, the start
// button under the progress bar. The menu's title shows in the title label; the daily-gift
// button is hidden.
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/welfare/ZelLuckyCardPage.h"

namespace mall {

class ZelJHPorLuckyCardCell : public ZelPorContentGiftCell, public ZelLuckyCardPage {
public:
    UI_VIEW_CLASS(ZelJHPorLuckyCardCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;
};

}  // namespace mall
