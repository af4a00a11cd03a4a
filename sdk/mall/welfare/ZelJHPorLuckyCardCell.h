#pragma once
// The lucky card (menu 19) in the portrait windows (ZelLuckyCardPage.h holds what it
// does): the cards side by side under the token counter and the rules button, the start
// button under the progress bar. The menu's title shows in the title label; the daily-gift
// button is hidden once a model is bound. It derives from ZelLuckyCardPage over the
// portrait base cell.
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/welfare/ZelLuckyCardPage.h"

namespace mall {

using ZelPortraitLuckyCardPage = ZelLuckyCardPage<ZelPorContentGiftCell>;

class ZelJHPorLuckyCardCell : public ZelPortraitLuckyCardPage {
public:
    UI_VIEW_CLASS(ZelJHPorLuckyCardCell, ZelPortraitLuckyCardPage)
    using ZelPortraitLuckyCardPage::ZelPortraitLuckyCardPage;

protected:
    const Layout& layout() const override;
    void showModel(const ZelJHLuckFlopModel& model) override;
};

}  // namespace mall
