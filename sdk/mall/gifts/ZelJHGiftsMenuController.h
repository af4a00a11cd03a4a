#pragma once
// The landscape gift menu: a table of ZelJHGiftMenuCell rows, 40 design units high, on
// the window's left. Besides the shared bind and red dots (ZelGiftsMenu) it drives the
// level drop-down of the menus with levels: its `isExpand` (NO after the view loads)
// flips when the selected row is tapped again and becomes YES on a tap on another row.
// A tap copies the flag onto the tapped entry and, on the taps that open, records in
// `touchRect` where the row lies in the window that holds the menu (the table's scroll
// offset included). Then the selection block gets the entry and its row.
#include <memory>

#include "platform/ui/ListViewControllers.h"
#include "sdk/mall/gifts/ZelGiftsMenu.h"

namespace mall {

class ZelJHGiftsMenuController : public ui::TableViewController, public ZelGiftsMenu {
public:
    UI_CONTROLLER_CLASS(ZelJHGiftsMenuController, ui::TableViewController)

    bool isExpand() const { return isExpand_; }

    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    std::weak_ptr<ZelGiftsMenu> weakMenu() override;
    void reloadRows() override;
    void selectRow(const ui::IndexPath& indexPath) override;

private:
    bool isExpand_ = false;
};

}  // namespace mall
