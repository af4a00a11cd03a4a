/*
 * Lays out and binds the landscape menu-8 page. `drawIt` places the header strip (a fixed first
 * header plus five hidden title headers at a 64-unit pitch), the two summary strips and the table.
 * `binDataWithEvent` fills them from the cached `ZelOnlineTimeModel` and reloads the table from
 * `listArray_`. The cell is the table's data source and delegate: it dequeues `ZelOWChildCell`
 * rows and wires each row's claim to `claimRow`, which posts through `welfare::claimReward`. Views
 * are created lazily by their accessors, so the first call makes a view and every later call
 * returns the same one.
 */
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelOWChildCell.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHIsLandscape;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// Other menu ids are ignored by the bind, and the model is looked up in the cache under this key.
constexpr const char* kOnlineMenuId = "8";
// The reuse id registered in `tableView()` and dequeued in `cellForRowAtIndexPath`; both places
// must use the same value.
constexpr const char* kOnlineRowId = "ZelOWChildCell";

using publisher::ZelJHLandscapeRect;

}  // namespace

// ---- a column header

void ZelOWMenuView::didInit() {
    addSubview(marginBg());
    addSubview(menuLabel());
}

const std::shared_ptr<ui::View>& ZelOWMenuView::marginBg() {
    if (!marginBg_) {
        marginBg_ = ui::make<ui::View>();
        marginBg_->setBackgroundColor(ui::Color::whiteColor());
    }
    return marginBg_;
}

const std::shared_ptr<ui::Label>& ZelOWMenuView::menuLabel() {
    if (!menuLabel_) {
        menuLabel_ = makeLabel(ui::Color::rgb255(122, 91, 64), ui::TextAlignment::Center, 0);
    }
    return menuLabel_;
}

void ZelOWMenuView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Size size = bounds().size;
    marginBg()->setFrame({0, 0, 2, size.height});
    // The label starts after the 2-point bar and leaves 2 points free at the bottom.
    menuLabel()->setFrame({2, 0, size.width - 2, size.height - 2});
    // 9 in portrait, where the heading "累充(元)" has 36 points.
    menuLabel()->setFont(ui::Font::named("YouSheBiaoTiHei",
                                         ZelJHIsLandscape() ? ZelJHLandscapeScale(11) : ZelJHPortraitScale(9)));
}

// ---- the feature cell

const std::shared_ptr<ui::View>& ZelOnlineWelfareCell::menuBgView() {
    if (!menuBgView_) {
        menuBgView_ = ui::make<ui::View>();
        menuBgView_->setBackgroundColor(ui::Color::rgb255(246, 222, 157));
    }
    return menuBgView_;
}

const std::shared_ptr<ui::ImageView>& ZelOnlineWelfareCell::moneyBg() {
    if (!moneyBg_) {
        moneyBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
        moneyBg_->setUserInteractionEnabled(true);
    }
    return moneyBg_;
}

const std::shared_ptr<ui::ImageView>& ZelOnlineWelfareCell::countBg() {
    if (!countBg_) {
        countBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
        countBg_->setUserInteractionEnabled(true);
    }
    return countBg_;
}

namespace {
// Each call makes a new label, so the money and count labels are separate views with the same
// style.
std::shared_ptr<ui::Label> summaryLabel() {
    return makeLabel(ui::Font::named("FZCuYuan-M03S", 12), ui::Color::rgb255(186, 50, 50),
                     ui::TextAlignment::Right);
}
}  // namespace

const std::shared_ptr<ui::Label>& ZelOnlineWelfareCell::moneyLabel() {
    if (!moneyLabel_) moneyLabel_ = summaryLabel();
    return moneyLabel_;
}

const std::shared_ptr<ui::Label>& ZelOnlineWelfareCell::countLabel() {
    if (!countLabel_) countLabel_ = summaryLabel();
    return countLabel_;
}

const std::shared_ptr<ui::TableView>& ZelOnlineWelfareCell::tableView() {
    if (!tableView_) {
        tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        zelPlainTable(*tableView_);
        // The estimate equals the fixed height returned by `heightForRowAtIndexPath`.
        tableView_->setEstimatedRowHeight(ZelJHLandscapeScale(78));
        tableView_->registerClass<ZelOWChildCell>(kOnlineRowId);
        auto self = sharedSelf<ZelOnlineWelfareCell>();
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
    return tableView_;
}

void ZelOnlineWelfareCell::drawIt() {
    ZelRightViewCell::drawIt();
    // Every bind replaces this frame with its own.
    ruleLabel()->setFrame(ZelJHLandscapeRect(28, 90, 452, 25));
    menuBgView()->setFrame(ZelJHLandscapeRect(20, 136, 460, 32));

    menuArray_.clear();
    // The first header is 48 units wide, over the rows' title column. Its bar is cleared because
    // it is the leftmost header.
    auto first = ui::make<ZelOWMenuView>(ZelJHLandscapeRect(0, 0, 48, 32));
    first->marginBg()->setBackgroundColor(ui::Color::clear());
    first->menuLabel()->setText("累充(元)");
    menuBgView()->addSubview(first);
    for (std::size_t k = 0; k < kTitleHeaders; ++k) {
        // Header k starts at 48 + 64k, where row column k's line stands (54 + 64k − 6), so each
        // header's bar lines up with that line. For example, k = 4 spans 304 to 368.
        auto header =
            ui::make<ZelOWMenuView>(ZelJHLandscapeRect(48 + 64.0 * static_cast<double>(k), 0, 64, 32));
        header->setHidden(true);
        menuBgView()->addSubview(header);
        menuArray_.push_back(header);
    }

    moneyBg()->setFrame(ZelJHLandscapeRect(321, 76, 159, 20));
    moneyBg()->addSubview(moneyLabel());
    moneyLabel()->setFrame(ZelJHLandscapeRect(0, 0, 149, 20));
    countBg()->setFrame(ZelJHLandscapeRect(321, 98, 159, 20));
    countBg()->addSubview(countLabel());
    countLabel()->setFrame(ZelJHLandscapeRect(0, 0, 149, 20));
    // The separator is not kept in a member, so a bind never hides it.
    auto separator = ui::make<ui::View>(ZelJHLandscapeRect(20, 168, 460, 2));
    separator->setBackgroundColor(ui::Color::whiteColor());
    tableView()->setFrame(ZelJHLandscapeRect(20, 170, 460, 199));

    // Added in this order, so the table lies above the strips.
    const ui::ViewPtr& content = contentView();
    for (const ui::ViewPtr& view :
         std::initializer_list<ui::ViewPtr>{menuBgView(), moneyBg(), countBg(), separator, tableView()})
        content->addSubview(view);
}

std::string ZelOnlineWelfareCell::minutesText(const std::string& seconds) { return welfare::minutesText(seconds); }

void ZelOnlineWelfareCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != kOnlineMenuId) return;
    auto it = data.find(kOnlineMenuId);
    // A missing entry, or one of another model type, falls back to an empty model. The rest of the
    // bind then runs on empty values and shows the ended notice.
    otmodel_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelOnlineTimeModel>(it->second);
    if (!otmodel_) otmodel_ = std::make_shared<ZelOnlineTimeModel>();
    const ZelOnlineTimeModel& model = *otmodel_;
    // The daily gift is bound before any early return, so it shows even without rows.
    bindDayGift(model);

    topTipLabel()->setText(model.rule_1.value_or(""));
    std::string title = model.title.value_or("");
    titleLabel()->setText(title);
    placeMeasuredTitle(PUXGeneral::sizeWithString(title, titleLabel()->font()));
    ruleLabel()->setText(model.rule_2.value_or(""));
    ruleLabel()->setFrame(ZelJHLandscapeRect(30, 92, 280, 40));

    static const OTMenu_Info empty;
    const OTMenu_Info& info = model.menu_info ? *model.menu_info : empty;
    const bool hasRows = !info.list.empty();
    nosetLabel()->setHidden(hasRows);
    for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{menuBgView(), moneyBg(), countBg(), tableView()})
        view->setHidden(!hasRows);
    // Without rows, the previous figures, titles and rows are left in place but hidden.
    if (!hasRows) return;

    const ui::Font font = ui::Font::named("FZCuYuan-M03S", 12);
    moneyLabel()->setAttributedText(welfare::rechargeTotal(info.total_money.value_or(""), font));
    countLabel()->setAttributedText(welfare::onlineTotal(info.online_times.value_or(""), font));

    // Without column titles the bind stops here, so `listArray_` keeps its old rows and the table
    // is not reloaded.
    if (info.horizontal_title.empty()) return;
    // Example: with 3 titles, headers 0 to 2 show and 3 to 4 hide. A null title entry shows its
    // header with the text it had before.
    for (std::size_t k = 0; k < menuArray_.size(); ++k) {
        const bool shown = k < info.horizontal_title.size();
        menuArray_[k]->setHidden(!shown);
        if (shown && info.horizontal_title[k])
            menuArray_[k]->menuLabel()->setText(info.horizontal_title[k]->title.value_or(""));
    }
    listArray_ = info.list;
    // The reload comes after the replacement, since the row count and cells read `listArray_`.
    tableView()->reloadData();
}

long ZelOnlineWelfareCell::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(listArray_.size()); }

std::shared_ptr<ui::TableViewCell> ZelOnlineWelfareCell::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    auto row =
        std::dynamic_pointer_cast<ZelOWChildCell>(tableView.dequeueReusableCell(kOnlineRowId, indexPath));
    // An unmatched cell type or an out-of-range index returns the row unbound.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    auto model = listArray_[static_cast<std::size_t>(indexPath.row)];
    row->binData(model);
    // The handler captures the row's model rather than its index, so a tap claims the model bound
    // here; each dequeue replaces the handler of a reused row.
    row->setEventHandlerBlock([weak = weakSelf<ZelOnlineWelfareCell>(), model](long, const ZelPropsEventData&) {
        if (auto self = weak.lock()) self->claimRow(model);
    });
    return row;
}

std::optional<double> ZelOnlineWelfareCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // A fixed height, equal to the 78-unit row design.
    return ZelJHLandscapeScale(78);
}

void ZelOnlineWelfareCell::claimRow(const std::shared_ptr<OTMenu_InfoList>& row) {
    // With no row or no bound model, nothing is sent.
    if (!row || !otmodel_) return;
    const std::string tid = row->tid.value_or("");
    welfare::claimReward(sharedSelf<ZelOnlineWelfareCell>(), otmodel_->menu_id.value_or(""), tid, tid,
                         "/getprop/online");
}

}  // namespace mall
