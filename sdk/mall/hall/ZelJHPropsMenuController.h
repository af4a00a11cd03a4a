#pragma once
// The landscape hall's menu: a vertical table of ZelJHPropsMenuCell rows (s·52 high), one
// per menu, with the red dots and the selected look. A deselected row is drawn again
// with the unselected look.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/hall/ZelHallMenu.h"

namespace mall {

class ZelJHPropsMenuCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHPropsMenuCell, ui::TableViewCell)
    using TableViewCell::TableViewCell;

    void setListArray(ZelRedList list) { listArray_ = std::move(list); }
    // Shows the menu's name and red dot; rows 2 to 4 move right by 1, 3 and 5 units.
    void bindDtaForIndexPath(const std::shared_ptr<ZelJHMenuItem>& record, const ui::IndexPath& indexPath);
    void setSelected(bool selected, bool animated) override;

    const std::shared_ptr<ui::ImageView>& bgImage() const { return bgImage_; }
    const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }
    const std::shared_ptr<ui::ImageView>& hintImage() const { return hintImage_; }

private:
    void didInit();

    std::shared_ptr<ui::ImageView> bgImage_;
    ZelRedList listArray_;
    std::shared_ptr<ui::Label> menuLabel_;
    std::shared_ptr<ui::ImageView> hintImage_;
};

class ZelJHPropsMenuController : public ZelHallMenu,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(ZelJHPropsMenuController, ZelHallMenu)

    std::shared_ptr<ui::TableView> tableView();

    void loadView() override;
    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    bool bindsEmptyList() const override { return true; }
    void reloadList() override;
    void selectInList(const ui::IndexPath& indexPath) override;
    void showSelectedInList(const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace mall
