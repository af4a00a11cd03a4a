/*
 * Drives the landscape hall's vertical menu, with cell code and controller code in one place. Each
 * ZelJHPropsMenuCell is built once in didInit and is then bound for each row it shows. It takes
 * its red dot from the list set on it just before binding, and setSelected swaps its look. The
 * controller builds its table on first use, serves one row per menuArray() entry, and hands row
 * touches to didPickRow. The hall base drives it through reloadList, selectInList and
 * showSelectedInList.
 */
#include "sdk/mall/hall/ZelJHPropsMenuController.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

// The same id is used to register the cell class in viewDidLoad and to dequeue it in
// cellForRowAtIndexPath, so the two must stay equal.
constexpr const char* kPropsMenuCellId = "ZelJHPropsMenuCell";

double landscapeScale(double x) {
    return publisher::ZelJHLandscapeScale(x);
}
using publisher::ZelJHLandscapeRect;

}  // namespace

// ---- row

void ZelJHPropsMenuCell::didInit() {
    // With no system highlight, the selected look comes only from the images and fonts that
    // setSelected sets.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    bgImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/page_menu_selected"));
    bgImage_->setFrame(ZelJHLandscapeRect(0, 0, 75, 52));
    menuLabel_ = makeLabel(ui::Font::named("FZCuYuan-M03S", 10), ui::Color::rgb255(113, 51, 39),
                           ui::TextAlignment::Center);
    menuLabel_->setFrame(ZelJHLandscapeRect(0, 0, 75, 52));
    hintImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/menu_hint"));
    hintImage_->setFrame(ZelJHLandscapeRect(0, 0, 12, 12));
    // The dot stays hidden until bindDtaForIndexPath finds the menu in the red-dot list.
    hintImage_->setHidden(true);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bgImage_, menuLabel_, hintImage_})
        contentView()->addSubview(v);
}

void ZelJHPropsMenuCell::bindDtaForIndexPath(const std::shared_ptr<ZelJHMenuItem>& record,
                                              const ui::IndexPath& indexPath) {
    if (!record) return;
    menuLabel_->setText(record->menu_name.value_or(""));
    // A menu the red-dot list does not name has nothing to claim: a reused cell does not keep
    // the dot of the menu it showed before.
    hintImage_->setHidden(!redDotShown(listArray_, record->menuId()).value_or(false));
    // The rows follow the curve of the window's frame.
    static constexpr double kShift[] = {0, 0, 1, 3, 5};
    // Only the background and the dot move, while the label keeps its full-width frame. For
    // example, row 3 places both 3 design units to the right.
    if (indexPath.row >= 0 && indexPath.row < 5) {
        double dx = kShift[indexPath.row];
        bgImage_->setFrame(ZelJHLandscapeRect(dx, 0, 75, 52));
        hintImage_->setFrame(ZelJHLandscapeRect(dx, 0, 12, 12));
    }
}

void ZelJHPropsMenuCell::setSelected(bool selected, bool animated) {
    // The base call keeps the cell's own selected state before the look follows it: the selected
    // look uses the selected picture, 12 points and the darker orange, and the unselected look
    // uses 10 points.
    TableViewCell::setSelected(selected, animated);
    bgImage_->setImage(ui::Image::named(selected ? "ZelFUNSDK.bundle/mall/page_menu_selected"
                                                 : "ZelFUNSDK.bundle/mall/page_menu_unselected"));
    menuLabel_->setFont(ui::Font::named("FZCuYuan-M03S", selected ? 12 : 10));
    menuLabel_->setTextColor(selected ? ui::Color::rgb255(155, 66, 17) : ui::Color::rgb255(113, 51, 39));
}

// ---- menu

void ZelJHPropsMenuController::loadView() {
    tableView_ = ui::make<ui::TableView>();
    setView(tableView_);
}

void ZelJHPropsMenuController::viewDidLoad() {
    // The height is set in three places, the estimate, the fixed row height and
    // heightForRowAtIndexPath, and all three use s·52.
    auto& table = *tableView_;
    zelPlainTable(table);
    table.setEstimatedRowHeight(landscapeScale(52));
    table.setRowHeight(landscapeScale(52));
    table.registerClass<ZelJHPropsMenuCell>(kPropsMenuCellId);
    // The controller implements both table interfaces, so these casts hand the table this same
    // object.
    table.setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table.setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
}

std::shared_ptr<ui::TableView> ZelJHPropsMenuController::tableView() {
    // view() makes the controller load its view, so loadView has set tableView_ before it is
    // returned.
    view();
    return tableView_;
}

long ZelJHPropsMenuController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(menuArray().size());
}

std::optional<double> ZelJHPropsMenuController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return landscapeScale(52);
}

std::shared_ptr<ui::TableViewCell> ZelJHPropsMenuController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZelJHPropsMenuCell>(
        tableView.dequeueReusableCell(kPropsMenuCellId, indexPath));
    // A cell of another class gets a blank stand-alone cell, so the table never receives null.
    if (!cell) return ui::make<ui::TableViewCell>();
    // The list must be set before binding, because binding reads it to decide the dot.
    cell->setListArray(listArray());
    cell->bindDtaForIndexPath(menuAt(indexPath.row), indexPath);
    return cell;
}

void ZelJHPropsMenuController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    didPickRow(indexPath);
}

void ZelJHPropsMenuController::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Reloading the row makes the table ask cellForRowAtIndexPath again, so the row is bound
    // afresh from its menu.
    tableView.reloadRowsAtIndexPaths({indexPath});
}

void ZelJHPropsMenuController::reloadList() { tableView()->reloadData(); }

void ZelJHPropsMenuController::selectInList(const ui::IndexPath& indexPath) {
    tableView()->selectRowAtIndexPath(indexPath, false, ui::TableViewScrollPosition::None);
}

void ZelJHPropsMenuController::showSelectedInList(const ui::IndexPath& indexPath) {
    // A null cell, that is a row with no cell to hand, is skipped.
    if (auto cell = tableView()->cellForRowAtIndexPath(indexPath)) cell->setSelected(true, false);
}

}  // namespace mall
