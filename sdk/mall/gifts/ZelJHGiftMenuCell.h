#pragma once
// A row of the landscape gift menu: the background picture, the menu's name and its red
// dot. The look follows the selection: the selected background spans the row and the
// name is centred over all of it; unselected, the name sits in the first 80 units. Menus
// 2, 4, 7, 18, 19 and 20 use the blue discount pictures and colours, the others the
// brown ones. The names of the menus with levels (3, 4 and 5) end in a down arrow that
// does not change with their expansion.
//
// The red dot follows the menu's entries in the red list; a row whose menu is missing
// from the list keeps the dot it had for that menu (none when it showed another before).
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/gifts/ZelGiftsMenu.h"

namespace mall {

class ZelJHGiftMenuCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHGiftMenuCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    using ui::TableViewCell::setSelected;

    const std::shared_ptr<ui::ImageView>& bgImage();
    const std::shared_ptr<ui::Label>& menuLabel();
    const std::shared_ptr<ui::ImageView>& hintImage();
    const ZelGiftsMenu::RedList& listArray() const { return listArray_; }
    void setListArray(ZelGiftsMenu::RedList list) { listArray_ = std::move(list); }
    const std::shared_ptr<ZelJHMenuItem>& itemCell() const { return itemCell_; }

    void bindDta(const std::shared_ptr<ZelJHMenuItem>& item, const ui::IndexPath& indexPath);
    // Applies the selected or unselected look.
    void setSelected(bool selected, bool animated) override;

private:
    void didInit();
    void applyLook(bool selected);

    std::shared_ptr<ui::ImageView> bgImage_, hintImage_;
    std::shared_ptr<ui::Label> menuLabel_;
    ZelGiftsMenu::RedList listArray_;
    std::shared_ptr<ZelJHMenuItem> itemCell_;
};

}  // namespace mall
