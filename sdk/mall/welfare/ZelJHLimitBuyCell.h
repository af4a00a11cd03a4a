#pragma once
// The limited purchase (menu 7), landscape (ZelLimitBuyPage.h holds what it does): the
// package table under the title, one ZelLimitBuyChildCell row each 105 design units high,
// the rules under the title and the menu's first rule in the top tip line.
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelLimitBuyPage.h"

namespace mall {

using ZelLandscapeLimitBuyPage = ZelLimitBuyPage<ZelRightViewCell, ZelLimitBuyChildCell>;

class ZelJHLimitBuyCell : public ZelLandscapeLimitBuyPage {
public:
    UI_VIEW_CLASS(ZelJHLimitBuyCell, ZelLandscapeLimitBuyPage)
    using ZelLandscapeLimitBuyPage::ZelLandscapeLimitBuyPage;

protected:
    const Layout& layout() const override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelJHPropsModel* model) override;
};

}  // namespace mall
