/*
 * Builds the pay-way row in code, 375 by 50 points, and fills it from a pay way's dictionary:
 * setDic reads "z" as the style, which picks the icon and decides whether the balance label shows,
 * and "b" as the name. The row's views are held weakly, so each accessor returns null once the
 * content view has let go of them. setSelected and layoutSubviews keep the mark and the separator
 * in step with the row's state and width.
 */
#include "sdk/channel/pay/VTPayCell.h"

#include <algorithm>

#include "sdk/channel/core/ui/VTColor.h"

namespace channel {

std::shared_ptr<VTPayCell> VTPayCell::fromNib() {
    auto cell = ui::make<VTPayCell>(ui::TableViewCellStyle::Default, "VTPayCell");
    cell->setFrame({0, 0, 375, 50});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 13, 24, 24});
    auto name = ui::make<ui::Label>(ui::Rect{50, 0, 110, 50});
    name->setFont(ui::Font::systemFont(15));
    auto money = ui::make<ui::Label>(ui::Rect{160, 0, 150, 50});
    money->setFont(ui::Font::systemFont(13));
    money->setTextColor(ui::Color::rgb255(110, 110, 110));
    // A balance shows to the fen (eight whole digits and two decimals at most): its line
    // shrinks to 10 points before it is cut.
    money->setAdjustsFontSizeToFitWidth(true);
    // 10/13 of the 13-point font gives the 10-point floor.
    money->setMinimumScaleFactor(10.0 / 13.0);
    auto mark = ui::make<ui::Button>(ui::Rect{335, 15, 20, 20});
    // The mark only shows the selection, so taps fall through to the row.
    mark->setUserInteractionEnabled(false);
    mark->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(220, 220, 220)), ui::ControlStateNormal);
    mark->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(97, 55, 231)), ui::ControlStateSelected);
    // A radius of 10 on the 20-point square makes the mark a circle: grey when unselected, purple
    // when selected.
    mark->layer().setCornerRadius(10);
    mark->setClipsToBounds(true);
    auto line = ui::make<ui::View>(ui::Rect{15, 49.5, 360, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{ui::ViewPtr(icon), ui::ViewPtr(name), ui::ViewPtr(money), ui::ViewPtr(mark), line})
        cell->contentView()->addSubview(v);
    cell->iconView_ = icon;
    cell->nameL_ = name;
    cell->moneyL_ = money;
    cell->statusBtn_ = mark;
    cell->line_ = line;
    return cell;
}

// Styles 5 and 31 share the Alipay icon, and 6 and 32 share the WeChat one; an unlisted style gets
// "".
std::string VTPayCell::iconNameForStyle(long style) {
    switch (style) {
        case 1: return "vor_pay_ptbIcon.png";
        case 4: return "vor_pay_djqIcon.png";
        case 5:
        case 31: return "vor_pay_alipayIcon.png";
        case 6:
        case 32: return "vor_pay_wxIcon.png";
        case 10: return "vt_tabbar_xin.png";
        default: return "";
    }
}

bool VTPayCell::showsBalance(long style) { return style == 1 || style == 4 || style == 10; }

void VTPayCell::setDic(const foundation::Value& dic) {
    dic_ = dic;
    const long style = dic["z"].integerValue();
    if (auto l = nameL()) l->setText(dic["b"].stringValue());
    if (auto icon = iconView()) {
        std::string name = iconNameForStyle(style);
        // An empty name clears the image rather than looking up a file.
        icon->setImage(name.empty() ? nullptr : VTColor::sdkImageNamed(name));
    }
    // Only styles 1, 4 and 10 show the label; its text is set elsewhere.
    if (auto l = moneyL()) l->setHidden(!showsBalance(style));
}

void VTPayCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (auto mark = statusBtn()) mark->setSelected(selected);
}

void VTPayCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    // Frames are redone on each layout so the mark stays 20 points from the right edge whatever
    // the width: a 320-point row puts it at x 280. The line's width is clamped at zero.
    if (auto mark = statusBtn()) mark->setFrame({width - 40, 15, 20, 20});
    if (auto l = line()) l->setFrame({15, bounds().size.height - 0.5, std::max(0.0, width - 15), 0.5});
}

}  // namespace channel
