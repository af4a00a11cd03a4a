#pragma once
// The portrait gift menu: a horizontal strip of ZelPorGiftMenuCell items at the top of
// the window. Besides the shared bind and red dots (ZelGiftsMenu) a tap scrolls the item
// to the strip's centre, selects it and gives the selection block the entry and its
// index. It keeps no expansion state and never writes an entry's `isExpand` or
// `touchRect`.
#include <memory>

#include "platform/ui/ListViewControllers.h"
#include "sdk/mall/gifts/ZelGiftsMenu.h"

namespace mall {

class ZelPorGiftsMenuView : public ui::CollectionViewController, public ZelGiftsMenu {
public:
    UI_CONTROLLER_CLASS(ZelPorGiftsMenuView, ui::CollectionViewController)
    using ui::CollectionViewController::CollectionViewController;

    // The menu as the portrait windows build it: items 55 by 36 design units, 2 points
    // between them, scrolling sideways, on a clear strip without scroll indicators and
    // with a zero frame until the window places it.
    static std::shared_ptr<ZelPorGiftsMenuView> create();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

protected:
    std::weak_ptr<ZelGiftsMenu> weakMenu() override;
    void reloadRows() override;
    void selectRow(const ui::IndexPath& indexPath) override;
};

}  // namespace mall
