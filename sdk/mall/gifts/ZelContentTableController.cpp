/*
 * Keeps the one row in step with the last binding: binding or clearing only stores state and
 * reloads, and the row's class and contents are read back from that state when the table asks for
 * the cell. The cell classes are registered once, in viewDidLoad, for the skin that isPortraitSkin
 * reports at that moment.
 */
#include "sdk/mall/gifts/ZelContentTableController.h"

#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"

namespace mall {

void ZelContentTableController::bindViewWithEvent(const std::string& menuId, ModelCache data, long index) {
    indexRow_ = index;
    eventID_ = menuId;
    data_ = std::move(data);
    tableView()->reloadData();
}

void ZelContentTableController::clearContent() {
    indexRow_ = 0;
    eventID_.reset();
    data_.clear();
    tableView()->reloadData();
}

std::string ZelContentTableController::cellClassWithEvent(const std::optional<std::string>& menuId) const {
    return ZelFeatureCellClasses::cellClassName(menuId, isPortraitSkin());
}

void ZelContentTableController::viewDidLoad() {
    auto table = tableView();
    zelPlainTable(*table);
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The estimate equals the fixed height that heightForRowAtIndexPath returns, so the table's
    // first guess is already the row's real height.
    table->setEstimatedRowHeight(rowHeight());
    bool portrait = isPortraitSkin();
    for (const std::string& name : ZelFeatureCellClasses::cellClassNames(portrait)) {
        ZelFeatureCellClasses::Maker maker = ZelFeatureCellClasses::makerFor(name, portrait);
        table->registerCell(name, [maker](const std::string& id) -> std::shared_ptr<ui::TableViewCell> {
            return maker(id);
        });
    }
}

std::shared_ptr<ui::TableViewCell> ZelContentTableController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
    // The class follows the stored menu id, so rebinding to another feature takes a cell of that
    // feature's class; a cell that is not a ZelFeatureCell yields no row.
    auto cell = std::dynamic_pointer_cast<ZelFeatureCell>(
        tableView.dequeueReusableCell(cellClassWithEvent(eventID_), indexPath));
    if (!cell) return nullptr;
    cell->setUserInfo(userInfo_);
    cell->binDataWithEvent(eventID_.value_or(""), data_, indexRow_);
    // The cell's events name the menu it was bound with, whatever the table shows by the
    // time they come.
    cell->setEventHandlerBlock([weak = weakSelf<ZelContentTableController>(), menuId = eventID_.value_or("")](
                                   long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (!self || !self->eventHandlerBlock_) return;
        ZelPropsEventData named = data;
        named.menuId = menuId;
        self->eventHandlerBlock_(type, named);
    });
    wireCell(*cell);
    return cell;
}

}  // namespace mall
