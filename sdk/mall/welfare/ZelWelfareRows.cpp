#include "sdk/mall/welfare/ZelWelfareRows.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall::welfare {

std::size_t utf16Length(const std::string& text) { return foundation::utf16::length(text); }

ui::AttributedString highlighted(const std::string& text, std::size_t from, std::size_t length, const ui::Font& font,
                                 ui::Color color, ui::Color highlight) {
    ui::TextAttributes base;
    base.font = font;
    base.foregroundColor = color;
    ui::AttributedString out(text, base);
    ui::TextAttributes red;
    red.foregroundColor = highlight;
    out.addAttributes(from, length, red);
    return out;
}

ui::AttributedString onlineThreshold(const std::string& minutes, const ui::Font& font, ui::Color color) {
    return highlighted("累计在线\n" + minutes + "分钟", 5, utf16Length(minutes), font, color,
                       ui::Color::rgb255(251, 53, 53));
}

bool onlineRowClaimable(const std::vector<std::shared_ptr<OTPay_Rules>>& rules) {
    std::size_t open = 0, claimed = 0;
    for (const auto& rule : rules) {
        if (!rule || !rule->items || rule->is_open != 1) continue;
        ++open;
        if (rule->is_get == 1) ++claimed;
    }
    return claimed < rules.size() && open != claimed;
}

void showPortraitTip(const ZelJHPropsButton& sender, double offset) {
    auto host = ZelFloatTipView::portraitHost("1");
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setModel(sender.model());
    tip->showInHost(host, sender, ZelFloatTipView::Placement::Above, offset);
}

}  // namespace mall::welfare
