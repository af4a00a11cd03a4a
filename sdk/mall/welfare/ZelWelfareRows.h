#pragma once
// What the welfare rows share: texts with one highlighted run, the claim rule of an
// online-time row, and the prop tips they show for a tapped reward.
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

// Whether an online-time row's claim button takes touches: at least one of its reached
// rewards is unclaimed. A row without rules has nothing to claim.
bool onlineRowClaimable(const std::vector<std::shared_ptr<OTPay_Rules>>& rules);

// The prop tip of a tapped reward over the open portrait gift centre, raised inside the
// portrait canvas and moved up and left by the offset (design units); nothing when no
// portrait gift centre is open.
void showPortraitTip(const ZelJHPropsButton& sender, double offset);

}  // namespace welfare
}  // namespace mall
