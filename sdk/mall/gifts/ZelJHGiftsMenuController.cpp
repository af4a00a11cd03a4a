/*
 * Runs the landscape gift menu's table. It registers one row class, sizes rows at 40 scaled units,
 * and fills each row from the shared entries and red list. On a tap it updates the expand flag,
 * the tapped entry and the selection before the shared block hears of it.
 */
#include "sdk/mall/gifts/ZelJHGiftsMenuController.h"

#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/gifts/ZelJHGiftMenuCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {
constexpr const char* kGiftMenuRowId = "ZelJHGiftMenuCell";
}

void ZelJHGiftsMenuController::viewDidLoad() {
    isExpand_ = false;
    auto table = tableView();
    // The plain-table styling is applied before the row settings below.
    zelPlainTable(*table);
    setAutomaticallyAdjustsScrollViewInsets(false);
    table->setEstimatedRowHeight(publisher::ZelJHLandscapeScale(40));
    // The identifier must match the one dequeued in cellForRowAtIndexPath.
    table->registerClass<ZelJHGiftMenuCell>(kGiftMenuRowId);
}

long ZelJHGiftsMenuController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(menuArray().size());
}

std::shared_ptr<ui::TableViewCell> ZelJHGiftsMenuController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZelJHGiftMenuCell>(
        tableView.dequeueReusableCell(kGiftMenuRowId, indexPath));
    // A dequeued row of another class yields no cell.
    if (!cell) return nullptr;
    // The list is set before binding because bindDta reads it for the red dot.
    cell->setListArray(listArray());
    cell->bindDta(entryAt(indexPath.row), indexPath);
    return cell;
}

std::optional<double> ZelJHGiftsMenuController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return publisher::ZelJHLandscapeScale(40);
}

void ZelJHGiftsMenuController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Every tap also asks for a fresh red list, whose reply selects the stored row again.
    refreshRedList();
    // Example: after a bind at row 0 the flag is false. Tapping row 0 makes it true, tapping row 0
    // again makes it false, and tapping row 1 makes it true.
    isExpand_ = selectedIndexPath() == indexPath ? !isExpand_ : true;
    auto entry = entryAt(indexPath.row);
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    if (entry) {
        if (isExpand_ && cell) {
            // The holder is two levels up from the row, which is the table's own superview when
            // the row sits directly in the table.
            ui::View* holder = cell->superview() ? cell->superview()->superview() : nullptr;
            entry->touchRect = cell->convertRectToView(cell->contentView()->frame(), holder);
        }
        entry->isExpand = isExpand_;
    }
    // Runs after the entry is updated, so the block reads the new isExpand and touchRect. It runs
    // before the stored selection moves, so selectedIndexPath still names the old row.
    reportSelection(entry, indexPath.row);
    setSelectedIndexPath(indexPath);
    // Applies the selected look directly.
    if (cell) cell->setSelected(true);
}

void ZelJHGiftsMenuController::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
}

std::weak_ptr<ZelGiftsMenu> ZelJHGiftsMenuController::weakMenu() {
    // The controller base supplies shared_from_this; the casts reach the ZelGiftsMenu base, which
    // is a second base class of this controller.
    return std::static_pointer_cast<ZelGiftsMenu>(std::dynamic_pointer_cast<ZelJHGiftsMenuController>(shared_from_this()));
}

void ZelJHGiftsMenuController::reloadRows() { tableView()->reloadData(); }

void ZelJHGiftsMenuController::selectRow(const ui::IndexPath& indexPath) {
    // No animation and no scrolling, as ZelGiftsMenu asks of selectRow.
    tableView()->selectRowAtIndexPath(indexPath, false, ui::TableViewScrollPosition::None);
}

}  // namespace mall
