/*
 * Builds the landscape gift-menu row from three lazily made subviews, stacked as background, name
 * and red dot. The bind sets the name, sets the dot from the cell's own copy of the red list and,
 * for menus 3 to 5, adds an arrow. The selection override swaps the background picture, the text
 * colour and the label width.
 */
#include "sdk/mall/gifts/ZelJHGiftMenuCell.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {
using publisher::ZelJHLandscapeRect;
}  // namespace

void ZelJHGiftMenuCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // Added in this order, so the name draws over the background and the dot over both.
    contentView()->addSubview(bgImage());
    contentView()->addSubview(menuLabel());
    contentView()->addSubview(hintImage());
}

const std::shared_ptr<ui::ImageView>& ZelJHGiftMenuCell::bgImage() {
    // 96 design units wide, the full selected width the label grows to.
    if (!bgImage_) bgImage_ = ui::make<ui::ImageView>(ZelJHLandscapeRect(0, 0, 96, 38));
    return bgImage_;
}

const std::shared_ptr<ui::Label>& ZelJHGiftMenuCell::menuLabel() {
    if (!menuLabel_) {
        // Starts at the unselected width of 80; applyLook widens it to 96 on selection.
        menuLabel_ = ui::make<ui::Label>(ZelJHLandscapeRect(0, 0, 80, 38));
        menuLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(16)));
        menuLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    return menuLabel_;
}

const std::shared_ptr<ui::ImageView>& ZelJHGiftMenuCell::hintImage() {
    if (!hintImage_) {
        hintImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/menu_hint"));
        hintImage_->setFrame(ZelJHLandscapeRect(0, 0, 10, 10));
        // Hidden until the red list says the menu has a dot.
        hintImage_->setHidden(true);
    }
    return hintImage_;
}

void ZelJHGiftMenuCell::bindDta(const std::shared_ptr<ZelJHMenuItem>& item, const ui::IndexPath&) {
    // A null item reads as the empty id and an empty name, and sameMenu is then false.
    std::string menuId = item ? item->menuId() : "";
    // A menu the red list leaves out keeps its dot; a row shown again for another menu (the
    // list scrolled) does not carry over the dot of the menu it showed before.
    const bool sameMenu = itemCell_ && item && itemCell_->menuId() == menuId;
    itemCell_ = item;
    std::string name = item ? item->menu_name.value_or("") : "";
    menuLabel()->setText(name);
    // An answer from the red list decides. With no answer the dot is hidden only when the row now
    // shows another menu, for example a row that showed menu 6 and is now bound to menu 8.
    if (auto shown = redDotShown(listArray_, menuId)) hintImage()->setHidden(!*shown);
    else if (!sameMenu) hintImage()->setHidden(true);
    if (menuId == "3" || menuId == "4" || menuId == "5") {
        // Menu 4 is a discount menu, so it gets the discount arrow to match its blue look.
        const char* arrow = menuId == "4" ? "ZelFUNSDK.bundle/gifts/page_dis_down" : "ZelFUNSDK.bundle/gifts/page_menu_down";
        ui::AttributedString text(name);
        text.append(
            ui::AttributedString::withAttachment({ui::Image::named(arrow), ZelJHLandscapeRect(2, 0, 10, 6)}));
        // Replaces the plain text set above with the name followed by the arrow picture, 10 by 6
        // units and offset 2.
        menuLabel()->setAttributedText(text);
    }
}

void ZelJHGiftMenuCell::setSelected(bool selected, bool animated) {
    // The base update runs first, then the look follows the new state.
    ui::TableViewCell::setSelected(selected, animated);
    applyLook(selected);
}

void ZelJHGiftMenuCell::applyLook(bool selected) {
    // With no item bound yet, the brown look applies.
    bool discount = itemCell_ && ZelGiftsMenu::isDiscountMenu(itemCell_->menuId());
    const char* image;
    ui::Color color;
    if (selected) {
        image = discount ? "ZelFUNSDK.bundle/gifts/page_discount_selected" : "ZelFUNSDK.bundle/gifts/page_menu_selected";
        color = discount ? ui::Color::rgb255(6, 60, 118) : ui::Color::rgb255(85, 53, 61);
    } else {
        image = discount ? "ZelFUNSDK.bundle/gifts/page_discount_unselected"
                         : "ZelFUNSDK.bundle/gifts/page_menu_unselected";
        color = discount ? ui::Color::rgb255(87, 115, 130) : ui::Color::rgb255(103, 81, 48);
    }
    bgImage()->setImage(ui::Image::named(image));
    menuLabel()->setTextColor(color);
    // Selected, the label is 96 wide so the name centres over the whole background; unselected, it
    // is 80 wide.
    menuLabel()->setFrame(ZelJHLandscapeRect(0, 0, selected ? 96 : 80, 38));
}

}  // namespace mall
