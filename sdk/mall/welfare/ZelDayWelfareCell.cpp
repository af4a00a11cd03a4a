/*
 * Supplies the day welfare page's two skins: each one's table of frames and pictures in design
 * units, scaled by that skin's own scale function, how it shows the model's two rule texts, and
 * where milestone tips appear. Both tables are function-local statics, built once on the first
 * layout() call and returned by reference after that. The page reads them in drawIt and again in
 * selectTab, showTip and the height callbacks.
 */
#include "sdk/mall/welfare/ZelDayWelfareCell.h"

#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

// Landscape

const ZelDayWelfareCell::Layout& ZelDayWelfareCell::layout() const {
    // The bar stands 85 right of the title's left edge and 55 below its underline, the
    // milestones 25 left of the bar and 34 below the underline; the panel starts 5 left of
    // the title's bar.
    static const Layout kLandscape{
        .scale = &publisher::ZelJHLandscapeScale,
        .portrait = false,
        .coinBg = {380, 70, 110, 25},
        .coinBgLogo = {370, 70, 25, 25},
        .ruleBtn = {400, 98, 75, 26},
        .progressBg = {113, 146, 265, 12},
        .firstMilestone = {88, 125},
        .panel = {15, 190, 465, 177},
        .panelImage = "ZelFUNSDK.bundle/gifts/bg_voucher.png",
        .tableView = {20, 20, 425, 152},
        .collectionView = {20, 20, 425, 152},
        .listSpacing = 10,
        .recordSelected = {.record = {130, 180, 130, 30},
                           .recordImage = "ZelFUNSDK.bundle/gifts/btn_shop_select",
                           .shop = {260, 182, 105, 25},
                           .shopImage = "ZelFUNSDK.bundle/gifts/btn_shop_normal"},
        .shopSelected = {.record = {130, 182, 105, 25},
                         .recordImage = "ZelFUNSDK.bundle/gifts/btn_shop_normal",
                         .shop = {235, 180, 130, 30},
                         .shopImage = "ZelFUNSDK.bundle/gifts/btn_shop_select"},
    };
    // In the landscape table the tabs also touch. With record picked, record spans 130 to 260 and
    // shop 260 to 365; with shop picked, record spans 130 to 235 and shop 235 to 365. The picked
    // tab is 130 by 30 and 2 units higher than the 105 by 25 one.
    return kLandscape;
}

void ZelDayWelfareCell::showTexts(const ZelJHPropsModel& model) {
    // Absent rule texts show as empty strings. rule_1 goes to the top tip and rule_2 to the red
    // rules.
    topTipLabel()->setText(model.rule_1.value_or(""));
    showMeasuredTitle(kTitle);
    // The frame's height of 0 is not used: showRuleText measures the text, up to eight lines, to
    // get the height.
    showRuleText(model.rule_2.value_or(""), {30, 92, 360, 0}, 10);
}

// Portrait

const ZelPorDayWelfareCell::Layout& ZelPorDayWelfareCell::layout() const {
    // Same fields as the landscape table. The portrait panel is taller (290 against 177), its
    // lists are narrower, and cards have 5 units between them instead of 10.
    static const Layout kPortrait{
        .scale = &publisher::ZelJHPortraitScale,
        .portrait = true,
        .coinBg = {230, 70, 110, 25},
        .coinBgLogo = {220, 70, 25, 25},
        .ruleBtn = {265, 40, 75, 26},
        .progressBg = {60, 430, 265, 12},
        .firstMilestone = {35, 410},
        .panel = {28, 110, 315, 290},
        .panelImage = "ZelFUNSDK.bundle/portrait/bg_voucher.png",
        .tableView = {8, 20, 300, 262},
        .collectionView = {12, 20, 288, 262},
        .listSpacing = 5,
        // The two tabs side by side, touching: the picked one at its place, the other beside.
        .recordSelected = {.record = {30, 85, 88, 58},
                           .recordImage = "ZelFUNSDK.bundle/portrait/btn_reco_select",
                           .shop = {118, 85, 88, 58},
                           .shopImage = "ZelFUNSDK.bundle/portrait/btn_shop_normal"},
        .shopSelected = {.record = {16, 85, 88, 58},
                         .recordImage = "ZelFUNSDK.bundle/portrait/btn_reco_normal",
                         .shop = {104, 85, 88, 58},
                         .shopImage = "ZelFUNSDK.bundle/portrait/btn_shop_select"},
    };
    return kPortrait;
}

void ZelPorDayWelfareCell::showTexts(const ZelJHPropsModel& model) {
    // Portrait shows rule_1 at the bottom and sets the title directly instead of measuring it.
    showBottomTip(model.rule_1.value_or(""));
    titleLabel()->setText(kTitle);
    showRuleText(model.rule_2.value_or(""), {30, 57, 190, 0}, 9);
}

// Host for milestone tips; showTip draws nothing when this returns null.
std::shared_ptr<ui::View> ZelPorDayWelfareCell::tipHost() { return ZelFloatTipView::portraitHost("1"); }

}  // namespace mall
