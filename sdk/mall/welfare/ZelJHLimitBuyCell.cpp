/*
 * Supplies this landscape page's fixed layout table, its package table frame and how the menu's
 * texts fill the title, rule and top-tip labels.
 */
#include "sdk/mall/welfare/ZelJHLimitBuyCell.h"

#include <cfloat>

#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

const ZelJHLimitBuyCell::Layout& ZelJHLimitBuyCell::layout() const {
    // A function-local static, built once and shared by every cell; the numbers are landscape
    // design units.
    static const Layout kLayout{
        .scale = &ZelJHLandscapeScale,
        .rect = &publisher::ZelJHLandscapeRect,
        .rowClass = "ZelLimitBuyChildCell",
        .rowHeight = 105,
        .bottomTipImage = "ZelFUNSDK.bundle/gifts/limitbuy_bottombg",
        .bottomTipBg = {150, 341, 217, 8},
        .notice = {150, 180, 480, 46},
    };
    return kLayout;
}

ui::Rect ZelJHLimitBuyCell::tableFrame() {
    // Lined up with the title's bar, ending just above the bottom picture.
    return {titleLeftLine()->frame().origin.x, ZelJHLandscapeScale(130), ZelJHLandscapeScale(465),
            ZelJHLandscapeScale(207)};
}

void ZelJHLimitBuyCell::showTexts(const ZelJHPropsModel* model) {
    // A null model leaves the day gift unbound and empties every label.
    if (model) bindDayGift(*model);
    topTipLabel()->setText(model ? model->rule_1.value_or("") : "");
    titleLabel()->setText(model ? model->title.value_or("") : "");
    // Measured with no width or height limit, so the title's single-line size decides its
    // placement.
    placeMeasuredTitle(PUXGeneral::pux_sizeForFont(titleLabel()->text(), titleLabel()->font(), {DBL_MAX, DBL_MAX}, 0));
    ruleLabel()->setText(model ? model->rule_2.value_or("") : "");
}

}  // namespace mall
