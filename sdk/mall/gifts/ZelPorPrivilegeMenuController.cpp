/*
 * Implements the portrait level list. `ZelPorPrivilegeMenuCell` draws a level title over a
 * selected or unselected plate. `ZelPorPrivilegeMenuController` feeds it rows from the props model
 * for menus 3 to 5, or from the total-charge model for menu 6, chosen by `type_`. A binding stores
 * the model and defers the reload and selection to the main queue. A tap sets the cell's look and
 * calls the select block. `setUpLevelTable` and `isPrivilegeMenu` are also used by the level
 * content controller.
 */
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {
// Title colour of a selected plate, and the label's colour before any selection.
const ui::Color kSelectedText = ui::Color::rgb255(85, 53, 61);
// Darker than the design's (157, 132, 78), which reads at under 4.5:1 on the unselected
// plate, down to its lighter foot where a third line stands.
const ui::Color kUnselectedText = ui::Color::rgb255(107, 90, 53);
}  // namespace

bool isPrivilegeMenu(long type) {
    return type == 3 || type == 4 || type == 5;
}

void setUpLevelTable(ui::TableView& table, double estimatedRowHeight) {
    zelPlainTable(table);
    table.setEstimatedRowHeight(estimatedRowHeight);
}

// Level row

void ZelPorPrivilegeMenuCell::didInit() {
    // Backgrounds are cleared and the system selection style is turned off, so only the plate
    // picture set in `setSelected` shows the state.
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    bgImage_ = ui::make<ui::ImageView>();
    contentView()->addSubview(bgImage_);
    label_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(12)), kSelectedText,
                       ui::TextAlignment::Center, 0);
    contentView()->addSubview(label_);
}

void ZelPorPrivilegeMenuCell::layoutSubviews() {
    // The base layout runs first so the content view's size is final before the plate and label
    // follow it.
    ui::TableViewCell::layoutSubviews();
    const ui::Size size = contentView()->frame().size;
    bgImage_->setFrame({0, 0, size.width, size.height});
    // The label is inset 2 at the top and left. The title is refit because the label's height
    // decides how many lines it gets.
    label_->setFrame({2, 2, size.width - 2, size.height - 2});
    fitTitle();
}

void ZelPorPrivilegeMenuCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    bgImage_->setImage(ui::Image::named(selected ? "ZelFUNSDK.bundle/portrait/page_submenu_selected"
                                                 : "ZelFUNSDK.bundle/portrait/page_submenu_unselected"));
    label_->setTextColor(selected ? kSelectedText : kUnselectedText);
}

void ZelPorPrivilegeMenuCell::binData(const List& level, const std::string& menuId) {
    menu_id_ = menuId;
    // Compares the id as text, unlike `isPrivilegeMenu`, which takes a number.
    bool privilege = menuId == "3" || menuId == "4" || menuId == "5";
    // The lock shows only for a privilege menu level whose `is_open` is 0.
    showTitle(level.title.value_or(""), privilege && level.is_open == 0);
}

void ZelPorPrivilegeMenuCell::binData(const TCList& level, const std::string& menuId) {
    menu_id_ = menuId;
    // Total-charge levels never show the lock.
    showTitle(level.title.value_or(""), false);
}

void ZelPorPrivilegeMenuCell::showTitle(const std::string& title, bool locked) {
    title_ = title;
    locked_ = locked;
    fitTitle();
}

void ZelPorPrivilegeMenuCell::fitTitle() {
    // Lines of the whole title overflowed the row above and below, the lock with them.
    const double line = ui::TextMeasurer::current().lineHeight(label_->font());
    // Lines are the label height divided by the line height, rounded down and at least 1. A height
    // of 46 with 15-point lines gives 3; a line height of 0 gives 1.
    const int lines = line > 0 ? std::max(1, static_cast<int>(label_->bounds().height() / line)) : 1;
    std::optional<ui::TextAttachment> lock;
    if (locked_)
        lock = ui::TextAttachment{ui::Image::named("ZelFUNSDK.bundle/gifts/image_lock"),
                                  {ZelJHPortraitScale(-2), 0, ZelJHPortraitScale(10), ZelJHPortraitScale(10)}};
    showFittedTitle(*label_, title_, lines, lock);
}

// Level list

void ZelPorPrivilegeMenuController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    // The estimate equals the fixed row height of 50 scaled units.
    setUpLevelTable(*table, ZelJHPortraitScale(50));
    setAutomaticallyAdjustsScrollViewInsets(false);
    table->registerClass<ZelPorPrivilegeMenuCell>("ZelPorPrivilegeMenuCell");
}

void ZelPorPrivilegeMenuController::setPropsModel(std::shared_ptr<ZelJHPropsModel> model, long index) {
    propsmodel_ = std::move(model);
    // A missing model, `menu_info` or empty list schedules nothing, so the table keeps its rows
    // and selection.
    if (propsmodel_ && propsmodel_->menu_info && !propsmodel_->menu_info->list.empty()) selectAfterBinding(index);
}

void ZelPorPrivilegeMenuController::setTotalChargeModel(std::shared_ptr<ZelTotalChargeModel> model, long index) {
    tcmodel_ = std::move(model);
    if (tcmodel_ && tcmodel_->menu_info && !tcmodel_->menu_info->list.empty()) selectAfterBinding(index);
}

void ZelPorPrivilegeMenuController::selectAfterBinding(long index) {
    // Runs on a later main-queue turn through a weak capture; a controller freed by then does
    // nothing.
    foundation::dispatch::mainQueue()->async([weak = weakSelf<ZelPorPrivilegeMenuController>(), index] {
        auto self = weak.lock();
        if (!self) return;
        auto table = self->tableView();
        table->reloadData();
        // A list that shrank since the index was chosen has no such row: nothing is selected.
        if (index < 0 || index >= table->numberOfRowsInSection(0)) return;
        const ui::IndexPath row = ui::IndexPath::forRow(index, 0);
        // Selects with no animation and scrolls the row to the top; the visible cell also gets its
        // selected look directly.
        table->selectRowAtIndexPath(row, false, ui::TableViewScrollPosition::Top);
        if (auto cell = table->cellForRowAtIndexPath(row)) cell->setSelected(true);
    });
}

long ZelPorPrivilegeMenuController::numberOfRowsInSection(ui::TableView&, long) {
    // Privilege menus count the props model's levels and menu 6 counts the total-charge levels; a
    // missing model or `menu_info` gives 0 rows.
    if (isPrivilegeMenu(type_))
        return propsmodel_ && propsmodel_->menu_info ? static_cast<long>(propsmodel_->menu_info->list.size()) : 0;
    if (type_ == 6) return tcmodel_ && tcmodel_->menu_info ? static_cast<long>(tcmodel_->menu_info->list.size()) : 0;
    return 0;
}

std::optional<double> ZelPorPrivilegeMenuController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHPortraitScale(50);
}

std::shared_ptr<ui::TableViewCell> ZelPorPrivilegeMenuController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZelPorPrivilegeMenuCell>(
        tableView.dequeueReusableCell("ZelPorPrivilegeMenuCell", indexPath));
    if (!cell) return nullptr;
    // The numeric type is turned into the text id `binData` expects.
    const std::string menuId = std::to_string(type_);
    const long row = indexPath.row;
    if (isPrivilegeMenu(type_) && propsmodel_ && propsmodel_->menu_info) {
        const auto& list = propsmodel_->menu_info->list;
        // Only an entry in range and not null is bound; the same check guards the menu 6 branch.
        if (row >= 0 && row < static_cast<long>(list.size()) && list[row]) cell->binData(*list[row], menuId);
    } else if (type_ == 6 && tcmodel_ && tcmodel_->menu_info) {
        const auto& list = tcmodel_->menu_info->list;
        if (row >= 0 && row < static_cast<long>(list.size()) && list[row]) cell->binData(*list[row], menuId);
    }
    return cell;
}

void ZelPorPrivilegeMenuController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    // A tap sets the look and reports the row every time, even for the row that is already
    // selected.
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
    if (selectBlock_) selectBlock_(indexPath.row);
}

void ZelPorPrivilegeMenuController::didDeselectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
}

}  // namespace mall
