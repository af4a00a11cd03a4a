/*
 * Builds and drives the portrait gift menu strip. `create` sets up a horizontal flow layout and
 * registers `ZelPorGiftMenuCell`. The data-source methods take their count, red list and entries
 * from the shared `ZelGiftsMenu` state. A tap refreshes the red list, centres and selects the
 * item, then reports it. The protected hooks let `ZelGiftsMenu` reload the strip, select an item
 * without scrolling and hold the menu weakly.
 */
#include "sdk/mall/gifts/ZelPorGiftsMenuView.h"

#include "sdk/mall/gifts/ZelPorGiftMenuCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {
// Reuse identifier: `create` registers the cell class under it and `cellForItemAtIndexPath`
// dequeues with it, so the two must match.
constexpr const char* kItemIdentifier = "ZelPorGiftMenuCell";
}

std::shared_ptr<ZelPorGiftsMenuView> ZelPorGiftsMenuView::create() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {publisher::ZelJHPortraitScale(55), publisher::ZelJHPortraitScale(36)};
    layout->minimumLineSpacing = 2;
    layout->minimumInteritemSpacing = 0;
    layout->sectionInset = {};
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    auto menu = ui::make<ZelPorGiftsMenuView>(layout);
    auto strip = menu->collectionView();
    strip->setFrame({});
    strip->setBackgroundColor(ui::Color::clear());
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->registerClass<ZelPorGiftMenuCell>(kItemIdentifier);
    return menu;
}

// The strip has one section in practice; the count is the number of menu entries.
long ZelPorGiftsMenuView::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(menuArray().size());
}

std::shared_ptr<ui::CollectionViewCell> ZelPorGiftsMenuView::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                    const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<ZelPorGiftMenuCell>(collectionView.dequeueReusableCell(kItemIdentifier, indexPath));
    // A dequeued cell that is not a `ZelPorGiftMenuCell` gives no cell at all.
    if (!cell) return nullptr;
    // Copies the menu's current red list into the cell before `bindDta` binds the entry at this
    // item.
    cell->setListArray(listArray());
    cell->bindDta(entryAt(indexPath.item()), indexPath);
    return cell;
}

void ZelPorGiftsMenuView::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    refreshRedList();
    // The order is scroll, store the selection, set the cell's look, then report. A cell not on
    // screen yields null, so only a visible cell gets the selected look here.
    collectionView.scrollToItemAtIndexPath(indexPath, ui::CollectionViewScrollPositionCenteredHorizontally, true);
    setSelectedIndexPath(indexPath);
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
    reportSelection(entryAt(indexPath.item()), indexPath.item());
}

std::weak_ptr<ZelGiftsMenu> ZelPorGiftsMenuView::weakMenu() {
    // `shared_from_this` yields the controller base; the downcast to this class and the upcast to
    // `ZelGiftsMenu` give the menu interface that is handed out weakly.
    return std::static_pointer_cast<ZelGiftsMenu>(std::dynamic_pointer_cast<ZelPorGiftsMenuView>(shared_from_this()));
}

void ZelPorGiftsMenuView::reloadRows() { collectionView()->reloadData(); }

void ZelPorGiftsMenuView::selectRow(const ui::IndexPath& indexPath) {
    // Selects without animation and with no scroll position.
    collectionView()->selectItemAtIndexPath(indexPath, false, ui::CollectionViewScrollPositionNone);
}

}  // namespace mall
