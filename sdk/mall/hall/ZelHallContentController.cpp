/*
 * Shows one menu's feature cell in a one-row table. Binding stores the menu id and model map and
 * reloads. The data source then dequeues the class registered for that menu in the controller's
 * skin, hands it the role and data, and routes its reports through the controller's own event
 * block. The row height is the skin's design height scaled for that skin.
 */
#include "sdk/mall/hall/ZelHallContentController.h"

#include "platform/foundation/Value.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

double ZelHallContentController::rowHeight() const {
    return isPortraitSkin() ? publisher::ZelJHPortraitScale(rowDesignHeight())
                            : publisher::ZelJHLandscapeScale(rowDesignHeight());
}

void ZelHallContentController::loadView() {
    tableView_ = ui::make<ui::TableView>();
    setView(tableView_);
}

void ZelHallContentController::viewDidLoad() {
    auto& table = *tableView_;
    zelPlainTable(table);
    table.setEstimatedRowHeight(rowHeight());
    table.setRowHeight(rowHeight());
    // Every class of the skin is registered before any dequeue, so the class name for any menu id
    // resolves.
    for (const auto& cellClass : ZelHallCellClasses::classesOf(isPortraitSkin()))
        table.registerCell(cellClass.name, cellClass.factory);
    table.setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table.setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
}

std::shared_ptr<ui::TableView> ZelHallContentController::tableView() {
    // Calling view() loads the view first, which sets tableView_ through loadView.
    view();
    return tableView_;
}

std::string ZelHallContentController::cellClassWithEvent(const std::string& menuId) const {
    // The string id is turned into an integer to look up the registry.
    return ZelHallCellClasses::classFor(foundation::Value(menuId).integerValue(), isPortraitSkin()).name;
}

void ZelHallContentController::bindViewWithEventData(const std::string& menuId, const ModelCache& data) {
    eventID_ = menuId;
    data_ = data;
    tableView()->reloadData();
}

void ZelHallContentController::clearContent() {
    eventID_.clear();
    data_.clear();
    tableView()->reloadData();
}

// There is always one row, even with no menu bound, in which case the cell is bound with an empty
// id.
long ZelHallContentController::numberOfRowsInSection(ui::TableView&, long) { return 1; }

std::optional<double> ZelHallContentController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return rowHeight();
}

std::shared_ptr<ui::TableViewCell> ZelHallContentController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZelHallCell>(
        tableView.dequeueReusableCell(cellClassWithEvent(eventID_), indexPath));
    // A dequeued cell that is not a hall cell is replaced by a plain empty cell.
    if (!cell) return ui::make<ui::TableViewCell>();
    cell->setUserInfo(userInfo_);
    cell->binDataWithEventData(eventID_, data_);
    std::weak_ptr<ZelHallContentController> weak =
        std::static_pointer_cast<ZelHallContentController>(shared_from_this());
    // The cell's reports name the menu it was bound with, whatever the table shows by the
    // time they come.
    cell->setEventHandlerBlock([weak, menuId = eventID_](long code, const ZelPropsEventData& data) {
        // The controller is held weakly because the cell keeps this block; reports that arrive
        // after the controller is gone, or while it has no block, are dropped.
        auto self = weak.lock();
        if (!self || !self->eventHandlerBlock_) return;
        // The data is copied so that the menu id can be stamped on the copy without changing the
        // cell's own value.
        ZelPropsEventData named = data;
        named.menuId = menuId;
        self->eventHandlerBlock_(code, named);
    });
    return cell;
}

}  // namespace mall
