#pragma once
// The limited purchase (menu 7), portrait (ZelLimitBuyPage.h holds what it does): the
// package table under the rules, one ZelPorLimitBuyChildCell row each 96 design units
// high, the rules as attributed text and the menu's first rule as the bottom tip; the
// daily-gift button stays in front.
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/welfare/ZelLimitBuyPage.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"

namespace mall {

using ZelPortraitLimitBuyPage = ZelLimitBuyPage<ZelPorContentGiftCell, ZelPorLimitBuyChildCell>;

class ZelPorJHLimitBuyCell : public ZelPortraitLimitBuyPage {
public:
    UI_VIEW_CLASS(ZelPorJHLimitBuyCell, ZelPortraitLimitBuyPage)
    using ZelPortraitLimitBuyPage::ZelPortraitLimitBuyPage;

protected:
    const Layout& layout() const override;
    void placeTexts() override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelJHPropsModel* model) override;
};

}  // namespace mall
