/*
 * Runs the portrait hall's horizontal menu, with cell code and controller code in one place. Each
 * ZelPorMallMenuCell builds its picture, label and dot once in didInit. It is then bound per item
 * with the red-dot list set on it first, and setSelected changes its picture, font and label
 * position. The controller builds a flow-layout collection view on first use and serves one item
 * per menuArray() entry. A touch scrolls the item to the middle before didPickRow runs, and the
 * hall base drives the strip through reloadList, selectInList and showSelectedInList.
 */
#include "sdk/mall/hall/ZelPorMallMenuView.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

constexpr const char* kMallMenuCellId = "ZelPorMallMenuCell";

double portraitScale(double x) {
    return publisher::ZelJHPortraitScale(x);
}
using publisher::ZelJHPortraitRect;
// The unselected label sits lower by the scale applied twice to 2 units.
ui::Rect unselectedLabelFrame() {
    // The width and height match the selected frame (96 x 38), so the two looks differ only in how
    // far down the label sits.
    return {0, portraitScale(portraitScale(2)), portraitScale(96), portraitScale(38)};
}

}  // namespace

// ---- item

void ZelPorMallMenuCell::didInit() {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    bgImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/pagemall_menu_selected"));
    bgImage_->setFrame(ZelJHPortraitRect(0, 0, 96, 41));
    menuLabel_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", 18), ui::Color::rgb255(113, 51, 39),
                           ui::TextAlignment::Center);
    // The label starts at 18 points, which is neither selected size; setSelected later sets 19 or
    // 17.
    menuLabel_->setFrame(unselectedLabelFrame());
    hintImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/menu_hint"));
    // The dot's right edge falls at 86 + 10 = 96, which is the item's right edge.
    hintImage_->setFrame(ZelJHPortraitRect(86, 5, 10, 10));
    hintImage_->setHidden(true);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bgImage_, menuLabel_, hintImage_})
        contentView()->addSubview(v);
}

void ZelPorMallMenuCell::bindDtaForIndexPath(const std::shared_ptr<ZelJHMenuItem>& record, const ui::IndexPath&) {
    // The record is stored before the null check, so a null record clears itemCell_ but leaves the
    // label and dot from the previous bind.
    itemCell_ = record;
    if (!record) return;
    menuLabel_->setText(record->menu_name.value_or(""));
    // A menu the red-dot list does not name has nothing to claim: a reused cell does not keep
    // the dot of the menu it showed before.
    hintImage_->setHidden(!redDotShown(listArray_, record->menuId()).value_or(false));
}

void ZelPorMallMenuCell::setSelected(bool selected) {
    CollectionViewCell::setSelected(selected);
    bgImage_->setImage(ui::Image::named(selected ? "ZelFUNSDK.bundle/portrait/pagemall_menu_selected"
                                                 : "ZelFUNSDK.bundle/portrait/pagemall_menu_unselected"));
    menuLabel_->setFont(ui::Font::named("FZLanTingHeiS-H-GB", selected ? 19 : 17));
    menuLabel_->setTextColor(selected ? ui::Color::rgb255(155, 66, 17) : ui::Color::rgb255(113, 51, 39));
    // The label moves up to y 0 when selected and drops back to unselectedLabelFrame() when
    // deselected.
    menuLabel_->setFrame(selected ? ZelJHPortraitRect(0, 0, 96, 38) : unselectedLabelFrame());
}

// ---- menu

void ZelPorMallMenuView::loadView() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {portraitScale(96), portraitScale(41)};
    // Because the layout scrolls horizontally, this spacing is the gap between neighbouring items.
    // It is 2 points and is not scaled.
    layout->minimumLineSpacing = 2;
    layout->minimumInteritemSpacing = 0;
    layout->sectionInset = {};
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    // The frame is left empty here; ZelPorPropsMallView::drawIt sets it to its place above the
    // content table.
    collectionView_ = ui::make<ui::CollectionView>(ui::Rect{}, layout);
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass<ZelPorMallMenuCell>(kMallMenuCellId);
    collectionView_->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(shared_from_this()));
    collectionView_->setCollectionDelegate(std::dynamic_pointer_cast<ui::CollectionViewDelegate>(shared_from_this()));
    setView(collectionView_);
}

std::shared_ptr<ui::CollectionView> ZelPorMallMenuView::collectionView() {
    // view() makes the controller load its view, so loadView has set collectionView_ before it is
    // returned.
    view();
    return collectionView_;
}

long ZelPorMallMenuView::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(menuArray().size());
}

std::shared_ptr<ui::CollectionViewCell> ZelPorMallMenuView::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                   const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<ZelPorMallMenuCell>(cv.dequeueReusableCell(kMallMenuCellId, ip));
    // A cell of another class gets a blank stand-alone cell, so the strip never receives null.
    if (!cell) return ui::make<ui::CollectionViewCell>();
    cell->setListArray(listArray());
    cell->bindDtaForIndexPath(menuAt(ip.row), ip);
    return cell;
}

void ZelPorMallMenuView::didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) {
    // The scroll starts before didPickRow, so the strip moves even while the picked menu loads.
    cv.scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPositionCenteredHorizontally, true);
    didPickRow(ip);
}

void ZelPorMallMenuView::reloadList() { collectionView()->reloadData(); }

void ZelPorMallMenuView::selectInList(const ui::IndexPath& indexPath) {
    collectionView()->selectItemAtIndexPath(indexPath, false, ui::CollectionViewScrollPositionNone);
}

void ZelPorMallMenuView::showSelectedInList(const ui::IndexPath& indexPath) {
    // A null cell, that is an item with no cell to hand, is skipped.
    if (auto cell = collectionView()->cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
}

}  // namespace mall
