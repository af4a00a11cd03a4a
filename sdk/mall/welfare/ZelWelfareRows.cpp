/*
 * Shared helpers for the welfare pages: texts with one coloured run, the online-time claim rule, a
 * reward claim sent through the page's view model, and the floating prop tips. The functions keep
 * no state of their own. The coloured-run texts all go through highlighted, which is why every
 * offset passed to it is measured with utf16Length.
 */
#include "sdk/mall/welfare/ZelWelfareRows.h"

#include <algorithm>

#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Utf16.h"
#include "platform/foundation/Value.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"

namespace mall::welfare {

// Text ranges count UTF-16 units, not UTF-8 bytes: "分钟" is 6 bytes but 2 units.
std::size_t utf16Length(const std::string& text) { return foundation::utf16::length(text); }

ui::AttributedString highlighted(const std::string& text, std::size_t from, std::size_t length, const ui::Font& font,
                                 ui::Color color, ui::Color highlight) {
    ui::TextAttributes base;
    base.font = font;
    base.foregroundColor = color;
    ui::AttributedString out(text, base);
    // The run changes only the colour; the base font stays over the whole text.
    ui::TextAttributes red;
    red.foregroundColor = highlight;
    out.addAttributes(from, length, red);
    return out;
}

ui::AttributedString onlineThreshold(const std::string& minutes, const ui::Font& font, ui::Color color) {
    // "累计在线\n" is 5 units, so the run starts at the minutes: "30" gives "累计在线\n30分钟" with units 5
    // and 6 in red and "分钟" left plain.
    return highlighted("累计在线\n" + minutes + "分钟", 5, utf16Length(minutes), font, color,
                       ui::Color::rgb255(170, 20, 20));
}

std::string minutesText(const std::string& seconds) {
    // Integer division truncates: "150" seconds gives "2".
    return std::to_string(foundation::Value(seconds).intValue() / 60);
}

namespace {
// A total: "<label>" in dark text, then the figure and its unit in red.
ui::AttributedString total(const std::string& label, const std::string& figure, const std::string& unit,
                           const ui::Font& font) {
    // Example: "累计在线：" is 5 units, so figure "2" and unit "分钟" give the run [5, 8), which colours
    // the figure and its unit together.
    return highlighted(label + figure + unit, utf16Length(label), utf16Length(figure) + utf16Length(unit), font,
                       ui::Color::rgb255(85, 53, 61), ui::Color::rgb255(186, 50, 50));
}
}  // namespace

ui::AttributedString rechargeTotal(const std::string& money, const ui::Font& font) {
    return total("累计充值：", foundation::money::figure(money, "total_money"), "元", font);
}

ui::AttributedString onlineTotal(const std::string& seconds, const ui::Font& font) {
    return total("累计在线：", minutesText(seconds), "分钟", font);
}

bool onlineRowClaimable(const std::vector<std::shared_ptr<OTPay_Rules>>& rules) {
    std::size_t open = 0, claimed = 0;
    for (const auto& rule : rules) {
        // Null rules, rules without items and closed rules are skipped, but they still count in
        // rules.size() below.
        if (!rule || !rule->items || rule->is_open != 1) continue;
        ++open;
        if (rule->is_get == 1) ++claimed;
    }
    // open is never below claimed, so this asks for an open, unclaimed reward. Example: 3 rules, 2
    // open and 1 claimed give true; no rules gives 0 < 0, which is false.
    return claimed < rules.size() && open != claimed;
}

void claimReward(const std::shared_ptr<ZelFeatureCell>& page, const std::string& menuId, const std::string& goodId,
                 const std::string& remark, const std::string& path) {
    // Without a page nothing is sent and nothing is reported.
    if (!page) return;
    // One claim at a time from the page.
    page->viewModel()->sendGuarded(page->tapGuard(), {}, [&] {
        page->viewModel()->getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
            menuId, goodId, remark, page->userInfo(), path,
            [page, menuId](const foundation::Value&) {
                ui::HUD::showErrorWithStatus("领取成功");
                // The reload event carries the menu id as its first value and leaves the second
                // empty.
                if (page->eventHandlerBlock())
                    page->eventHandlerBlock()(ZelPropsEventReload, {foundation::Value(menuId), {}});
            },
            nullptr);
    });
}

ui::AttributedString claimButtonTitle(const std::string& text, double pointSize, bool active) {
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", pointSize);
    if (active) return ui::AttributedString(text, plateTitleStyle(font));
    ui::TextAttributes style;
    style.font = font;
    style.foregroundColor = ui::Color::rgb255(121, 94, 24);
    return ui::AttributedString(text, style);
}

void showLandscapeTip(const ZelJHPropsButton& sender) {
    std::shared_ptr<ui::View> host;
    // Walks up from the button and stops at the nearest ancestor that is a ZelFeatureCell; that
    // cell hosts the tip.
    for (ui::View* v = sender.superview(); v && !host; v = v->superview())
        if (dynamic_cast<ZelFeatureCell*>(v)) host = v->sharedSelf<ui::View>();
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setModel(sender.model());
    tip->showInHost(host, sender, ZelFloatTipView::Placement::Beside);
}

void showPortraitTip(const ZelJHPropsButton& sender, double offset) {
    auto host = ZelFloatTipView::portraitHost("1");
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setModel(sender.model());
    tip->showInHost(host, sender, ZelFloatTipView::Placement::Above, offset);
}

}  // namespace mall::welfare
