#pragma once
// The hall's content table: one section with one row, always, whose cell is the feature
// cell of the bound menu id (the base cell before anything is bound or for an id without
// a feature). Each bind reloads the table, so the row's cell is made or reused and bound
// again: role first, then the menu's data, then the event block, which forwards the
// cell's reports to the window's handler while the table lives, each named with the menu
// the cell was bound with (ZelPropsEventData::menuId).
// ZelPropsMallRightBaseController is the landscape skin (rows s·375), ZelPorMallContentController
// the portrait skin (rows s·440).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "sdk/mall/hall/ZelHallCell.h"

namespace mall {

class ZelHallContentController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(ZelHallContentController, ui::ViewController)

    using Role = ZelHallCell::Role;
    using ModelCache = ZelHallCell::ModelCache;
    using EventHandlerBlock = ZelHallCell::EventHandlerBlock;

    virtual bool isPortraitSkin() const = 0;
    // The row height in design units.
    virtual double rowDesignHeight() const = 0;

    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const Role& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(EventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    const std::string& eventID() const { return eventID_; }
    const ModelCache& data() const { return data_; }

    // Stores the menu id and the window's map and builds the row again.
    void bindViewWithEventData(const std::string& menuId, const ModelCache& data);
    // No menu, no data: the row is the skin's base cell, with nothing to buy or claim.
    void clearContent();
    // The class name of the menu id's cell in this skin.
    std::string cellClassWithEvent(const std::string& menuId) const;
    // The table (made with the controller's view).
    std::shared_ptr<ui::TableView> tableView();

    void loadView() override;
    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    double rowHeight() const;

    Role userInfo_;
    EventHandlerBlock eventHandlerBlock_;
    std::string eventID_;
    ModelCache data_;
    std::shared_ptr<ui::TableView> tableView_;
};

class ZelPropsMallRightBaseController : public ZelHallContentController {
public:
    UI_CONTROLLER_CLASS(ZelPropsMallRightBaseController, ZelHallContentController)
    bool isPortraitSkin() const override { return false; }
    double rowDesignHeight() const override { return 375; }
};

class ZelPorMallContentController : public ZelHallContentController {
public:
    UI_CONTROLLER_CLASS(ZelPorMallContentController, ZelHallContentController)
    bool isPortraitSkin() const override { return true; }
    double rowDesignHeight() const override { return 440; }
};

}  // namespace mall
