/*
 * Draws the level drop-down: a table that is its own data source and delegate, and the level rows
 * inside it. setMenuInfoModel stores the levels and queues a reload plus an initial selection on
 * the main queue. Rows come from cellForRowAtIndexPath, which binds each cell with its level and
 * the entry's menu id; the menu id picks blue or brown pictures and colours. A tap goes through
 * didSelectRowAtIndexPath, which records the row, marks the cell and reports the row index.
 */
#include "sdk/mall/gifts/ZelJHMenuSubView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {
// The same id is used for registerClass in didInit and for dequeue in cellForRowAtIndexPath.
constexpr const char* kSubViewRowId = "ZelJHMenuSubViewCell";
constexpr double kRowHeight = 30;
}  // namespace

// ---- a level row

bool ZelJHMenuSubViewCell::isBlueMenu(const std::string& menuId) {
    return menuId == "2" || menuId == "4" || menuId == "7";
}

void ZelJHMenuSubViewCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // Adding the views through the getters creates them on first use.
    contentView()->addSubview(bgImage());
    contentView()->addSubview(label());
}

const std::shared_ptr<ui::Label>& ZelJHMenuSubViewCell::label() {
    if (!label_) {
        label_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(12)),
                           ui::Color::rgb255(85, 53, 61), ui::TextAlignment::Center);
    }
    return label_;
}

const std::shared_ptr<ui::ImageView>& ZelJHMenuSubViewCell::bgImage() {
    if (!bgImage_) bgImage_ = ui::make<ui::ImageView>();
    return bgImage_;
}

void ZelJHMenuSubViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Both views take the fixed 30-unit row height, not the cell's own height, and the content
    // view's full width.
    ui::Rect frame{0, 0, contentView()->bounds().size.width, ZelJHLandscapeScale(kRowHeight)};
    bgImage()->setFrame(frame);
    label()->setFrame(frame);
    // Refitting after layout lets the title be cut against the current width.
    fitTitle();
}

void ZelJHMenuSubViewCell::binData(const std::shared_ptr<List>& level, const std::string& menuId) {
    menu_id_ = menuId;
    // A null level shows an empty title and counts as locked.
    title_ = level ? level->title.value_or("") : "";
    locked_ = !level || level->is_open == 0;
    fitTitle();
}

void ZelJHMenuSubViewCell::fitTitle() {
    // One line, a long title cut with "…" and a closed level's lock kept in front: the whole
    // line centred in the row lost both its ends, the lock with them.
    std::optional<ui::TextAttachment> lock;
    // Lock size: 10 by 10 design units. Its x of -2 units pulls it against the title.
    if (locked_)
        lock = ui::TextAttachment{
            ui::Image::named(isBlueMenu(menu_id_) ? "ZelFUNSDK.bundle/gifts/image_blue_lock"
                                                  : "ZelFUNSDK.bundle/gifts/image_lock"),
            {ZelJHLandscapeScale(-2), 0, ZelJHLandscapeScale(10), ZelJHLandscapeScale(10)}};
    // Passes 1 to showFittedTitle together with the optional lock.
    showFittedTitle(*label(), title_, 1, lock);
}

void ZelJHMenuSubViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    applyLook(selected);
}

// The picture and the text colour both follow selection and the menu's colour family, so a rebound
// row needs a setSelected call to change its look.
void ZelJHMenuSubViewCell::applyLook(bool selected) {
    bool blue = isBlueMenu(menu_id_);
    const char* image;
    ui::Color color;
    if (selected) {
        image = blue ? "ZelFUNSDK.bundle/gifts/page_subdis_selected" : "ZelFUNSDK.bundle/gifts/page_submenu_selected";
        color = blue ? ui::Color::rgb255(6, 60, 118) : ui::Color::rgb255(85, 53, 61);
    } else {
        image = blue ? "ZelFUNSDK.bundle/gifts/page_subdis_unselected" : "ZelFUNSDK.bundle/gifts/page_submenu_unselected";
        // Deep enough to read at 4.5:1 on the lower, darker end of the rows' pale pictures.
        color = blue ? ui::Color::rgb255(74, 98, 120) : ui::Color::rgb255(96, 78, 40);
    }
    bgImage()->setImage(ui::Image::named(image));
    label()->setTextColor(color);
}

// ---- the drop-down table

void ZelJHMenuSubView::didInit() {
    zelPlainTable(*this);
    setEstimatedRowHeight(ZelJHLandscapeScale(kRowHeight));
    registerClass<ZelJHMenuSubViewCell>(kSubViewRowId);
    auto self = sharedSelf<ZelJHMenuSubView>();
    // The table's data source and delegate are this same object, cast to each interface.
    setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

void ZelJHMenuSubView::setMenuInfoModel(std::shared_ptr<Menu_Info> menuInfo, std::shared_ptr<ZelJHMenuItem> item,
                                        long index) {
    menuInfo_ = std::move(menuInfo);
    item_ = std::move(item);
    // With no levels, the new model is stored but no reload or selection is queued.
    if (!menuInfo_ || menuInfo_->list.empty()) return;
    // The weak capture lets the queued block do nothing if the view is gone before the next turn.
    foundation::dispatch::mainQueue()->async([weak = weakSelf<ZelJHMenuSubView>(), index] {
        auto self = weak.lock();
        if (!self) return;
        self->reloadData();
        // An index outside the levels still reloads the rows but selects none. For example, index
        // 3 with 3 levels gives levelAt(3) = nullptr.
        if (!self->levelAt(index)) return;
        self->selectRowAtIndexPath(ui::IndexPath{0, index}, false, ui::TableViewScrollPosition::Top);
    });
}

std::shared_ptr<List> ZelJHMenuSubView::levelAt(long row) const {
    if (!menuInfo_ || row < 0 || row >= static_cast<long>(menuInfo_->list.size())) return nullptr;
    return menuInfo_->list[static_cast<std::size_t>(row)];
}

long ZelJHMenuSubView::numberOfRowsInSection(ui::TableView&, long) {
    return menuInfo_ ? static_cast<long>(menuInfo_->list.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ZelJHMenuSubView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZelJHMenuSubViewCell>(
        tableView.dequeueReusableCell(kSubViewRowId, indexPath));
    if (!cell) return nullptr;
    // A missing entry passes "" as the menu id, which picks the brown look.
    cell->binData(levelAt(indexPath.row), item_ ? item_->menuId() : "");
    return cell;
}

std::optional<double> ZelJHMenuSubView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHLandscapeScale(kRowHeight);
}

void ZelJHMenuSubView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The row is recorded and marked selected before selectBlock hears of it, so the block sees a
    // consistent selection.
    selectedIndexPath_ = indexPath;
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
    if (selectBlock_) selectBlock_(indexPath.row);
}

void ZelJHMenuSubView::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
}

}  // namespace mall
