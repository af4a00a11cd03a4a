/*
 * Declares the portrait menu as two parts. ZelPorMallMenuCell draws one menu item and its red dot.
 * ZelPorMallMenuView is the ZelHallMenu that serves those cells from menuArray() and reports
 * touches through didPickRow.
 */
#pragma once
// The portrait hall's menu: a horizontal strip of ZelPorMallMenuCell items (s·96 x s·41,
// 2 points apart), one per menu, with the red dots and the selected look. A touched item
// scrolls to the middle.
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/hall/ZelHallMenu.h"

namespace mall {

// One item of the strip; its size comes from the layout, not from the cell.
class ZelPorMallMenuCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelPorMallMenuCell, ui::CollectionViewCell)
    using CollectionViewCell::CollectionViewCell;

    // This must be called before bindDtaForIndexPath, because binding reads the list to set the
    // dot.
    void setListArray(ZelRedList list) { listArray_ = std::move(list); }
    void bindDtaForIndexPath(const std::shared_ptr<ZelJHMenuItem>& record, const ui::IndexPath& indexPath);
    // Unlike the table cell, this override has no animated flag.
    void setSelected(bool selected) override;

    const std::shared_ptr<ui::ImageView>& bgImage() const { return bgImage_; }
    const std::shared_ptr<ui::ImageView>& hintImage() const { return hintImage_; }
    // Returns the record from the last bind, or null after a null one.
    const std::shared_ptr<ZelJHMenuItem>& itemCell() const { return itemCell_; }
    const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }

private:
    void didInit();

    std::shared_ptr<ui::ImageView> bgImage_;
    ZelRedList listArray_;
    std::shared_ptr<ui::ImageView> hintImage_;
    std::shared_ptr<ZelJHMenuItem> itemCell_;
    std::shared_ptr<ui::Label> menuLabel_;
};

class ZelPorMallMenuView : public ZelHallMenu,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate {
public:
    UI_CONTROLLER_CLASS(ZelPorMallMenuView, ZelHallMenu)

    std::shared_ptr<ui::CollectionView> collectionView();

    void loadView() override;
    long numberOfItemsInSection(ui::CollectionView& cv, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;

protected:
    // Returns false here, while the landscape menu returns true.
    bool bindsEmptyList() const override { return false; }
    void reloadList() override;
    void selectInList(const ui::IndexPath& indexPath) override;
    void showSelectedInList(const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ui::CollectionView> collectionView_;
};

}  // namespace mall
