/*
 * Stores the menu's entries and red list, defers the first selection of a bind to the main queue,
 * and refreshes the red-dot list through a lazily made view model. It calls back into the subclass
 * to reload and select rows.
 */
#include "sdk/mall/gifts/ZelGiftsMenu.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace mall {

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelGiftsMenu::viewModel() {
    // Made on the first call and kept, so every red-list request of this menu goes through the
    // same object.
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

std::shared_ptr<ZelJHMenuItem> ZelGiftsMenu::entryAt(long row) const {
    // Negative rows and rows at or past the entry count give null instead of indexing the vector.
    if (row < 0 || row >= static_cast<long>(menuArray_.size())) return nullptr;
    return menuArray_[static_cast<std::size_t>(row)];
}

void ZelGiftsMenu::bindMeniWithArray(ZelJHMenuList array, long index) {
    menuArray_ = std::move(array);
    // With no entries nothing is scheduled, so the rows are not reloaded here; the red-list
    // request below still goes out.
    if (!menuArray_.empty()) {
        // The menu is held weakly, so a menu destroyed before the main queue runs skips the block.
        foundation::dispatch::mainQueue()->async([weak = weakMenu(), index] {
            auto self = weak.lock();
            if (!self) return;
            self->reloadRows();
            auto entry = self->entryAt(index);
            if (!entry) {
                foundation::logf(foundation::LogLevel::Error, "ZelGiftsMenu",
                                 "menu bound at index %ld of %zu entries; nothing selected", index,
                                 self->menuArray_.size());
                return;
            }
            ui::IndexPath indexPath = ui::IndexPath::forRow(index, 0);
            self->selectRow(indexPath);
            self->reportSelection(entry, index);
            // Set after the selection block runs, so the block still sees the previous selection.
            self->selectedIndexPath_ = indexPath;
        });
    }
    refreshRedList();
}

void ZelGiftsMenu::refreshRedList() {
    viewModel()->getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(
        userInfo_,
        [weak = weakMenu()](const RedList& list) {
            auto self = weak.lock();
            if (!self) return;
            self->listArray_ = list;
            self->reloadRows();
            // The reload drops the table's selection, so the stored row is selected again; before
            // any bind it is empty and nothing is reselected.
            if (self->selectedIndexPath_) self->selectRow(*self->selectedIndexPath_);
        },
        nullptr);
}

bool ZelGiftsMenu::isDiscountMenu(const std::string& menuId) {
    // Exact string match: "02" or " 2" is not a discount menu.
    for (const char* id : {"2", "4", "7", "18", "19", "20"})
        if (menuId == id) return true;
    return false;
}

}  // namespace mall
