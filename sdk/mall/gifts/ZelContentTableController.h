#pragma once
// The content table of the gift-centre and super-discount windows, the same in both
// skins: a table with exactly one row, the feature cell of the bound menu id. Every
// binding stores the level index, the menu id and the data, in this order, and reloads
// the table, so the row is made (or taken from the reuse pool) and bound again. The row
// gets the role, the binding and an event block that passes the cell's events on to the
// controller's `eventHandlerBlock` (dropped while none is set), each named with the menu
// the cell was bound with (ZelPropsEventData::menuId). Blocks hold the controller weakly.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ListViewControllers.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"

namespace mall {

class ZelContentTableController : public ui::TableViewController {
public:
    UI_CONTROLLER_CLASS(ZelContentTableController, ui::TableViewController)
    using Role = ZelFeatureCell::Role;
    using ModelCache = ZelFeatureCell::ModelCache;

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    // The bound menu id; none before the first binding.
    const std::optional<std::string>& eventID() const { return eventID_; }
    const ModelCache& data() const { return data_; }
    long indexRow() const { return indexRow_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    void bindViewWithEvent(const std::string& menuId, ModelCache data, long index);
    // No menu, no data: the row is the skin's bare cell, with nothing to buy or claim.
    void clearContent();
    // The cell class of a menu id in this skin.
    std::string cellClassWithEvent(const std::optional<std::string>& menuId) const;

    // A clear table without separators, scroll indicator or bouncing, insets left alone,
    // and every cell class of the skin registered under its name.
    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rowHeight();
    }

    virtual bool isPortraitSkin() const = 0;
    // The one row's height in points, whatever its class.
    virtual double rowHeight() const = 0;

protected:
    // The skin's extra wiring of a row, after its event block.
    virtual void wireCell(ZelFeatureCell& cell) {}

private:
    Role userInfo_;
    std::optional<std::string> eventID_;
    ModelCache data_;
    long indexRow_ = 0;
    ZelPropsEventHandler eventHandlerBlock_;
};

}  // namespace mall
