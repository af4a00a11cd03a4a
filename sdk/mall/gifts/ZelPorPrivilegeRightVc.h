#pragma once
// The portrait level content of the privilege offers and the cumulative recharge: the
// table beside the level list (ZelPorPrivilegeMenuController.h) and the rows it holds.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListViewControllers.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"

namespace mall {

// What the content tables of ZelPorPrivilegeRightVc hold: the level view of a feature,
// bound with the feature's model and the level index, with the role for its claims and
// an event block to its host.
class ZelPorLevelContentRow : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelPorLevelContentRow, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    // The row's own request object, made on first use.
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();

    virtual void bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) = 0;

protected:
    void reportEvent(long type, const ZelPropsEventData& data) {
        if (eventHandlerBlock_) eventHandlerBlock_(type, data);
    }

private:
    void didInit();

    Role userInfo_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
};

// The level content beside the list: a table of one row, 378 design units high, the
// feature's level view (ZelPorPrivilegeRightCell for menus 3 to 5, the cumulative
// recharge's for any other type). Every production of the row gives it the role, binds it
// with the model and the level index, and passes its events on unchanged to
// `eventHandlerBlock` (dropped while none is set).
class ZelPorPrivilegeRightVc : public ui::TableViewController {
public:
    UI_CONTROLLER_CLASS(ZelPorPrivilegeRightVc, ui::TableViewController)
    using Role = ZelPorLevelContentRow::Role;

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    const std::shared_ptr<ZelJHPropsModel>& propsmodel() const { return propsmodel_; }
    const std::shared_ptr<ZelTotalChargeModel>& tcmodel() const { return tcmodel_; }
    long type() const { return type_; }
    long currentindex() const { return currentindex_; }

    void bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long type, long index);

    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // The level view class of a type: privilege levels for 3 to 5, else the cumulative
    // recharge's.
    static const char* rowClassFor(long type);

private:
    Role userInfo_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ZelJHPropsModel> propsmodel_;
    std::shared_ptr<ZelTotalChargeModel> tcmodel_;
    long type_ = 0;
    long currentindex_ = 0;
};

class ZelPorPrivilegeMenuController;

// The framed panel of a portrait feature cell with its own levels, over the cell's base:
// the level list in a strip at the left (its outer corners rounded) and the level content
// beside it. A level picked in the list goes to `levelPicked`; the content's events go on
// unchanged to the cell's `eventHandlerBlock` (dropped while none is set).
template <class Cell>
class ZelPorLevelPanel : public Cell {
public:
    using Cell::Cell;

    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ZelPorPrivilegeMenuController>& propsMenuVC() const { return propsMenuVC_; }
    const std::shared_ptr<ZelPorPrivilegeRightVc>& rightDataVC() const { return rightDataVC_; }

protected:
    // Builds the panel on the content view; the content table lies at `contentX` with
    // `contentWidth` (design units).
    void makeLevelPanel(double contentX, double contentWidth);
    virtual void levelPicked(long index) = 0;

private:
    std::shared_ptr<ui::ImageView> contentBg_;
    std::shared_ptr<ui::View> listHolder_;
    std::shared_ptr<ZelPorPrivilegeMenuController> propsMenuVC_;
    std::shared_ptr<ZelPorPrivilegeRightVc> rightDataVC_;
};

extern template class ZelPorLevelPanel<ZelPorContentGiftCell>;

}  // namespace mall
