#pragma once
// What the welfare pages and rows share: texts with one highlighted run, the online-time
// totals, the claim rule of an online-time row, the claim of a row or column, the claim
// buttons' titles and the prop tips they show for a tapped reward.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace ui {
class View;
}

namespace mall {

class ZelFeatureCell;
class ZelJHPropsButton;

namespace welfare {

// The text in the font and colour, with the UTF-16 run [from, from + length) in the
// highlight colour (clamped to the text).
ui::AttributedString highlighted(const std::string& text, std::size_t from, std::size_t length, const ui::Font& font,
                                 ui::Color color, ui::Color highlight);
// Length in UTF-16 units.
std::size_t utf16Length(const std::string& text);

// The threshold of an online-time row, "累计在线\n%@分钟", its minutes in red.
ui::AttributedString onlineThreshold(const std::string& minutes, const ui::Font& font, ui::Color color);

// The minutes of an online time given in seconds: whole minutes, truncated toward zero.
std::string minutesText(const std::string& seconds);
// The online-time page's totals, "累计充值：%@元" and "累计在线：%@分钟", in dark text
// with the figure and its unit in red.
ui::AttributedString rechargeTotal(const std::string& money, const ui::Font& font);
ui::AttributedString onlineTotal(const std::string& seconds, const ui::Font& font);

// Whether an online-time row's claim button takes touches: at least one of its reached
// rewards is unclaimed. A row without rules has nothing to claim.
bool onlineRowClaimable(const std::vector<std::shared_ptr<OTPay_Rules>>& rules);

// Claims a reward through the page's own view model, for its role: on the server's
// success the HUD shows "领取成功" and the page reports a reload with the menu id; a
// refusal or a failed request changes nothing. The reply is handled on the main thread;
// the page stays alive until it arrives.
void claimReward(const std::shared_ptr<ZelFeatureCell>& page, const std::string& menuId, const std::string& goodId,
                 const std::string& remark, const std::string& path);

// The title of a claim button: white with a brown outline while it can be tapped, else
// plain brown. The size is in points.
ui::AttributedString claimButtonTitle(const std::string& text, double pointSize, bool active);

// The prop tip of a tapped reward over the open portrait gift centre, raised inside the
// portrait canvas and moved up and left by the offset (design units); nothing when no
// portrait gift centre is open.
void showPortraitTip(const ZelJHPropsButton& sender, double offset);
// The prop tip of a tapped reward in the landscape skin: beside the reward, inside the
// feature cell that shows it; nothing outside a feature cell.
void showLandscapeTip(const ZelJHPropsButton& sender);

}  // namespace welfare
}  // namespace mall
