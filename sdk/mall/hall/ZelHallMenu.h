#pragma once
// The hall's menu, shared by both skins: the menus in the window's order, the red-dot
// entries of the last successful "/boot/redlist" reply, the selected row, and the block
// that reports each selection (by the user or by the initial selection of a bind) to the
// window. ZelJHPropsMenuController (landscape, a vertical table) and ZelPorMallMenuView
// (portrait, a horizontal strip) give it their list view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ViewController.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"
#include "sdk/mall/core/models/ZelRedlist.h"

namespace mall {

using ZelRedList = std::vector<std::shared_ptr<ZelRedlistItem>>;

class ZelHallMenu : public ui::ViewController {
public:
    UI_CONTROLLER_CLASS(ZelHallMenu, ui::ViewController)

    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using SelectedBlock = std::function<void(const std::shared_ptr<ZelJHMenuItem>& item, long row)>;

    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const Role& userInfo() const { return userInfo_; }
    void setCellMenuSelectedBlock(SelectedBlock block) { cellMenuSelectedBlock_ = std::move(block); }
    const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
    const ZelJHMenuList& menuArray() const { return menuArray_; }
    const ZelRedList& listArray() const { return listArray_; }
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();

    // Shows the menus and, on the next turn of the main queue, selects the one at index
    // and reports it; the red dots are asked for at once.
    void bindMeniWithArrayIndex(const ZelJHMenuList& array, long index);
    // Asks the server for the red dots; a successful reply redraws the list and selects
    // the selected row again, a failure changes nothing.
    void refreshRedList();

protected:
    // What the skins give: whether an empty list is bound at all, the list reload, the
    // programmatic selection and the look of the touched row.
    virtual bool bindsEmptyList() const = 0;
    virtual void reloadList() = 0;
    virtual void selectInList(const ui::IndexPath& indexPath) = 0;
    virtual void showSelectedInList(const ui::IndexPath& indexPath) = 0;
    // A row touched by the user.
    void didPickRow(const ui::IndexPath& indexPath);
    std::shared_ptr<ZelJHMenuItem> menuAt(long row) const;
    // The weak pointer the blocks hold.
    std::weak_ptr<ZelHallMenu> weakMenu() { return std::static_pointer_cast<ZelHallMenu>(shared_from_this()); }

private:
    SelectedBlock cellMenuSelectedBlock_;
    Role userInfo_;
    std::optional<ui::IndexPath> selectedIndexPath_;
    ZelJHMenuList menuArray_;
    ZelRedList listArray_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
};

}  // namespace mall
