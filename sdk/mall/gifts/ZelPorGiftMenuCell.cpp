/*
 * A cell of the portrait menu strip, on a clear background, holding a background image, a centred
 * menu name and a hint dot that starts hidden. `bindDta` sets the name, the dot (from
 * `redDotShown`) and the font size. `setSelected` swaps the background picture and the text
 * colour, with one pair for discount menus and another for the rest.
 */
#include "sdk/mall/gifts/ZelPorGiftMenuCell.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {
using publisher::ZelJHPortraitRect;
// Sizes are given in design points and scaled for portrait.
ui::Font menuFont(double size) { return ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(size)); }
}  // namespace

void ZelPorGiftMenuCell::didInit() {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(bgImage());
    contentView()->addSubview(menuLabel());
    contentView()->addSubview(hintImage());
}

const std::shared_ptr<ui::ImageView>& ZelPorGiftMenuCell::bgImage() {
    if (!bgImage_) bgImage_ = ui::make<ui::ImageView>(ZelJHPortraitRect(0, 0, 55, 36));
    return bgImage_;
}

const std::shared_ptr<ui::Label>& ZelPorGiftMenuCell::menuLabel() {
    if (!menuLabel_) {
        menuLabel_ = ui::make<ui::Label>(ZelJHPortraitRect(0, 15, 55, 18));
        menuLabel_->setFont(menuFont(12));
        menuLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    return menuLabel_;
}

const std::shared_ptr<ui::ImageView>& ZelPorGiftMenuCell::hintImage() {
    if (!hintImage_) {
        hintImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/menu_hint"));
        hintImage_->setFrame(ZelJHPortraitRect(45, 5, 10, 10));
        hintImage_->setHidden(true);
    }
    return hintImage_;
}

void ZelPorGiftMenuCell::bindDta(const std::shared_ptr<ZelJHMenuItem>& item, const ui::IndexPath&) {
    itemCell_ = item;
    // A null item gives an empty id and name.
    std::string menuId = item ? item->menuId() : "";
    menuLabel()->setText(item ? item->menu_name.value_or("") : "");
    // A `redDotShown` with no value counts as no dot.
    hintImage()->setHidden(!redDotShown(listArray_, menuId).value_or(false));
    // Menu "9" gets 11 points instead of 12.
    menuLabel()->setFont(menuFont(menuId == "9" ? 11 : 12));
}

void ZelPorGiftMenuCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    // With no item bound, the cell uses the non-discount look.
    bool discount = itemCell_ && ZelGiftsMenu::isDiscountMenu(itemCell_->menuId());
    const char* image;
    ui::Color color;
    if (selected) {
        image = discount ? "ZelFUNSDK.bundle/portrait/pagedis_menu_selected"
                         : "ZelFUNSDK.bundle/portrait/page_menu_selected";
        color = discount ? ui::Color::rgb255(6, 60, 118) : ui::Color::rgb255(114, 68, 11);
    } else {
        image = discount ? "ZelFUNSDK.bundle/portrait/pagedis_menu_unselected"
                         : "ZelFUNSDK.bundle/portrait/page_menu_unselected";
        color = discount ? ui::Color::rgb255(87, 115, 130) : ui::Color::rgb255(103, 81, 48);
    }
    bgImage()->setImage(ui::Image::named(image));
    menuLabel()->setTextColor(color);
}

}  // namespace mall
