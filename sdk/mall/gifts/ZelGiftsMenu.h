#pragma once
// What the landscape and portrait gift menus share: the entries, the red list and the
// selection, the bind and the red-dot refresh.
//
// Bind: the entries are stored at once and the red list is requested; on the next turn
// of the main queue (the menu held weakly) the rows are reloaded, the entry at the index
// is selected without animation or scrolling, the selection block gets it, and only then
// does `selectedIndexPath` point at it. So the caller's code after the bind runs before
// the selection block.
//
// Red list: GET "/boot/redlist" through the menu's own view model; a "200" reply
// replaces the list, reloads the rows and selects `selectedIndexPath` again without
// telling the block. A failure changes nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"
#include "sdk/mall/core/models/ZelRedlist.h"

namespace mall {

class ZelGiftsMenu {
public:
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using RedList = std::vector<std::shared_ptr<ZelRedlistItem>>;
    using SelectedBlock = std::function<void(const std::shared_ptr<ZelJHMenuItem>& item, long index)>;

    virtual ~ZelGiftsMenu() = default;

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const ZelJHMenuList& menuArray() const { return menuArray_; }
    const RedList& listArray() const { return listArray_; }
    // The menu's own request object, made on first use.
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();
    const SelectedBlock& cellMenuSelectedBlock() const { return cellMenuSelectedBlock_; }
    void setCellMenuSelectedBlock(SelectedBlock block) { cellMenuSelectedBlock_ = std::move(block); }
    const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

    // Shows the entries and selects the one at the index (an index outside the entries
    // selects nothing).
    void bindMeniWithArray(ZelJHMenuList array, long index);
    void refreshRedList();

    // Menus whose rows use the blue discount look.
    static bool isDiscountMenu(const std::string& menuId);

protected:
    virtual std::weak_ptr<ZelGiftsMenu> weakMenu() = 0;
    // Reloads the rows, dropping the list's selection.
    virtual void reloadRows() = 0;
    // Selects the row in the list without animation, scrolling or telling anybody.
    virtual void selectRow(const ui::IndexPath& indexPath) = 0;

    void setSelectedIndexPath(const ui::IndexPath& indexPath) { selectedIndexPath_ = indexPath; }
    // The entry at a row, null outside the entries.
    std::shared_ptr<ZelJHMenuItem> entryAt(long row) const;
    void reportSelection(const std::shared_ptr<ZelJHMenuItem>& entry, long row) const {
        if (cellMenuSelectedBlock_) cellMenuSelectedBlock_(entry, row);
    }

private:
    Role userInfo_;
    ZelJHMenuList menuArray_;
    RedList listArray_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    SelectedBlock cellMenuSelectedBlock_;
    std::optional<ui::IndexPath> selectedIndexPath_;
};

}  // namespace mall
