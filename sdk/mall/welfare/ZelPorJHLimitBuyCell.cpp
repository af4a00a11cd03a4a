/*
 * Supplies the portrait values for the shared limited-purchase page: the layout table, the frames
 * of the rule text, bottom tip and package table, and how the menu's texts are shown.
 */
#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"

#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitRect;

const ZelPorJHLimitBuyCell::Layout& ZelPorJHLimitBuyCell::layout() const {
    // Built once and shared by every portrait limited-purchase cell; its rectangles are design
    // units for the scale and rect functions it names.
    static const Layout kLayout{
        .scale = &publisher::ZelJHPortraitScale,
        .rect = &ZelJHPortraitRect,
        .rowClass = "ZelPorLimitBuyChildCell",
        .rowHeight = 96,
        .bottomTipImage = "ZelFUNSDK.bundle/portrait/limitbuy_bottombg",
        .bottomTipBg = {75, 460, 217, 8},
        .notice = {80, 220, 260, 46},
    };
    return kLayout;
}

void ZelPorJHLimitBuyCell::placeTexts() {
    bottomTipLabel()->setFrame(ZelJHPortraitRect(22, 482, 320, 22));
    ruleLabel()->setFrame(ZelJHPortraitRect(30, 57, 320, 40));
}

ui::Rect ZelPorJHLimitBuyCell::tableFrame() {
    return ZelJHPortraitRect(25, 95, 335, 360);
}

// With no model every text is set to empty and the daily gift is left unbound.
void ZelPorJHLimitBuyCell::showTexts(const ZelJHPropsModel* model) {
    if (model) bindDayGiftInFront(*model);
    showBottomTip(model ? model->rule_1.value_or("") : "");
    titleLabel()->setText(model ? model->title.value_or("") : "");
    showRuleText(model ? model->rule_2.value_or("") : "");
}

}  // namespace mall
