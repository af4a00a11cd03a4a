#pragma once
// An item of the portrait gift menu: the background picture, the menu's name and its red
// dot. The look follows the selection, blue for the discount menus (2, 4, 7, 18, 19, 20)
// and brown for the others; the name of menu 9 is one point smaller (scaled). The dot
// shows only when the red list marks the menu.
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/gifts/ZelGiftsMenu.h"

namespace mall {

class ZelPorGiftMenuCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelPorGiftMenuCell, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;

    const std::shared_ptr<ui::ImageView>& bgImage();
    const std::shared_ptr<ui::Label>& menuLabel();
    const std::shared_ptr<ui::ImageView>& hintImage();
    const ZelGiftsMenu::RedList& listArray() const { return listArray_; }
    void setListArray(ZelGiftsMenu::RedList list) { listArray_ = std::move(list); }
    const std::shared_ptr<ZelJHMenuItem>& itemCell() const { return itemCell_; }

    void bindDta(const std::shared_ptr<ZelJHMenuItem>& item, const ui::IndexPath& indexPath);
    // Applies the selected or unselected look.
    void setSelected(bool selected) override;

private:
    void didInit();

    std::shared_ptr<ui::ImageView> bgImage_, hintImage_;
    std::shared_ptr<ui::Label> menuLabel_;
    ZelGiftsMenu::RedList listArray_;
    std::shared_ptr<ZelJHMenuItem> itemCell_;
};

}  // namespace mall
