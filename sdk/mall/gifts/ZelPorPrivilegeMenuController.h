#pragma once
// The portrait level list of the privilege offers (menus 3, 4 and 5) and the cumulative
// recharge (menu 6): a narrow table at the left of the feature cell, one row per level of
// the offer's list, 50 design units high. Rows of menus 3 to 5 show a lock before the title
// of a level not reached yet.
//
// A binding (`setPropsModel` / `setTotalChargeModel`) reloads the list and selects the row
// of the level index on the next main turn, without telling `selectBlock`; an offer
// without levels leaves the list as it was, and an index that is not a row selects
// nothing. A tap selects the row and calls `selectBlock` with it (again for the row
// already selected).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListViewControllers.h"
#include "sdk/mall/core/models/ActivityModels.h"

namespace mall {

class ZelPorPrivilegeMenuCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelPorPrivilegeMenuCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // A level of menus 3 to 5 (locked while not open), or of another menu (title only).
    void binData(const List& level, const std::string& menuId);
    void binData(const TCList& level, const std::string& menuId);

    const std::shared_ptr<ui::ImageView>& bgImage() const { return bgImage_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::string& menu_id() const { return menu_id_; }

    using ui::TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

private:
    void didInit();
    void showTitle(const std::string& title, bool locked);
    // The title on the lines the label's height holds, cut with "…" when longer, a closed
    // level's lock in front.
    void fitTitle();

    std::shared_ptr<ui::ImageView> bgImage_;
    std::shared_ptr<ui::Label> label_;
    std::string menu_id_;
    std::string title_;
    bool locked_ = false;
};

class ZelPorPrivilegeMenuController : public ui::TableViewController {
public:
    UI_CONTROLLER_CLASS(ZelPorPrivilegeMenuController, ui::TableViewController)
    using SelectBlock = std::function<void(long row)>;

    long type() const { return type_; }
    // The menu id as a number: 3, 4 and 5 list the privilege model, 6 the cumulative
    // recharge model, any other nothing.
    void setDataType(long type) { type_ = type; }
    const std::shared_ptr<ZelJHPropsModel>& propsmodel() const { return propsmodel_; }
    const std::shared_ptr<ZelTotalChargeModel>& tcmodel() const { return tcmodel_; }
    void setPropsModel(std::shared_ptr<ZelJHPropsModel> model, long index);
    void setTotalChargeModel(std::shared_ptr<ZelTotalChargeModel> model, long index);
    const SelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // Reloads and selects the row on the next main turn.
    void selectAfterBinding(long index);

    long type_ = 0;
    std::shared_ptr<ZelJHPropsModel> propsmodel_;
    std::shared_ptr<ZelTotalChargeModel> tcmodel_;
    SelectBlock selectBlock_;
};

// The table set-up both portrait level tables share: clear, no separators, scroll
// indicator or bouncing, insets left alone, and the estimated row height.
void setUpLevelTable(ui::TableView& table, double estimatedRowHeight);

// Menu types 3, 4 and 5 are the privilege menus; the others are total-charge menus.
bool isPrivilegeMenu(long type);

}  // namespace mall
