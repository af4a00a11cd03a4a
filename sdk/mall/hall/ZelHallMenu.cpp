/*
 * Holds the hall menu's shared logic: binding a menu list, fetching red dots and reacting to a
 * touched row. A bind stores the list at once, then on a later main-queue turn reloads the skin's
 * list, selects the row and reports it through the selection block. Both a bind and a touch ask
 * for red dots, and their reply redraws the list and reselects the stored row. Every block holds
 * the menu weakly, so a menu destroyed meanwhile does nothing.
 */
#include "sdk/mall/hall/ZelHallMenu.h"

#include "platform/foundation/Dispatch.h"

namespace mall {

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelHallMenu::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

std::shared_ptr<ZelJHMenuItem> ZelHallMenu::menuAt(long row) const {
    // A negative row or one past the end (any row of an empty list) gives nullptr, so the caller
    // reports no selection.
    if (row < 0 || row >= static_cast<long>(menuArray_.size())) return nullptr;
    return menuArray_[static_cast<std::size_t>(row)];
}

void ZelHallMenu::bindMeniWithArrayIndex(const ZelJHMenuList& array, long index) {
    menuArray_ = array;
    if (!array.empty() || bindsEmptyList()) {
        foundation::dispatch::mainQueue()->async([weak = weakMenu(), index] {
            auto self = weak.lock();
            if (!self) return;
            auto row = ui::IndexPath::forRow(index, 0);
            self->reloadList();
            self->selectInList(row);
            auto item = self->menuAt(index);
            if (item && self->cellMenuSelectedBlock_) self->cellMenuSelectedBlock_(item, index);
            // selectedIndexPath_ is set only here, on the later turn, so a red-dot reply that
            // lands first reselects the earlier row.
            self->selectedIndexPath_ = row;
        });
    }
    refreshRedList();
}

void ZelHallMenu::refreshRedList() {
    // The failure block is nullptr, so a failed request leaves the dots and the selection as they
    // were.
    viewModel()->getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(
        userInfo_,
        [weak = weakMenu()](const ZelRedList& list) {
            auto self = weak.lock();
            if (!self) return;
            self->listArray_ = list;
            self->reloadList();
            if (self->selectedIndexPath_) self->selectInList(*self->selectedIndexPath_);
        },
        nullptr);
}

void ZelHallMenu::didPickRow(const ui::IndexPath& indexPath) {
    refreshRedList();
    selectedIndexPath_ = indexPath;
    showSelectedInList(indexPath);
    auto item = menuAt(indexPath.row);
    if (item && cellMenuSelectedBlock_) cellMenuSelectedBlock_(item, indexPath.row);
}

}  // namespace mall
