/*
 * Builds the server-openings list: each row shows a marker, the server's name, its opening day and
 * hour, and a status badge, all filled from one dictionary of the reply. The controller loads
 * pages through VTRefreshViewController's loadPage with the game's id and the reply keys in
 * kServerReply. On the first page it shows or drops the dynamic-opening note as the table header,
 * according to the reply's "auto". Cells are built in code by makeNib and registered under
 * kCellId, and they reach their labels through weak references.
 */
#include "sdk/channel/community/VTServerVC.h"

#include <initializer_list>

#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

// The design width the row's views are placed at; the status badge ends 15 points before it.
constexpr double kServerCellWidth = 375;
// The reply keys handed to loadPage for every page of this list.
const VTRefreshViewController::PageReplyKeys kServerReply{nullptr, "b", "lists", "now_page", "total_page", true};

}  // namespace

// ---- the row

ui::ViewPtr VTServerCell::makeNib() {
    auto cell = ui::make<VTServerCell>(ui::TableViewCellStyle::Default, VTServerVC::kCellId);
    cell->setFrame({0, 0, kServerCellWidth, VTServerVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell->bounds());
    // An 8×8 dot at y 18 with radius 4 is round and centred in the 44-point row (18 + 4 = 22).
    auto point = ui::make<ui::ImageView>(ui::Rect{15, 18, 8, 8});
    point->setImage(VTColor::imageWithColor(ui::Color::black()));
    Extension::setLayerCornerRadius(*point, 4);
    auto server = nibkit::label(ui::Rect{32, 12, 130, 20}, "", 14);
    auto time = nibkit::label(ui::Rect{165, 12, 120, 20}, "", 13, ui::Color::white(0.4));
    // The badge starts at 375 − 75 = 300 and is 60 wide; at y 11 and 22 high it is centred in the
    // row, and radius 11 rounds its ends.
    auto status = nibkit::label(ui::Rect{kServerCellWidth - 75, 11, 60, 22}, "", 12, ui::Color::whiteColor());
    status->setTextAlignment(ui::TextAlignment::Center);
    Extension::setLayerCornerRadius(*status, 11);
    // Each view is converted to ViewPtr so views of different types go through one loop.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{point, server, time, status}) content->addSubview(v);
    // Laid out at 375 points; the status keeps the row's right edge.
    status->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    // The cell keeps only weak references, and each accessor locks one, returning null once that
    // view is gone.
    cell->pointIcon_ = point;
    cell->serverL_ = server;
    cell->timeL_ = time;
    cell->statusL_ = status;
    // Runs last so that pointIcon is already set; called earlier, it would find no icon and the
    // dot would stay black.
    cell->awakeFromNib();
    return cell;
}

void VTServerCell::awakeFromNib() {
    // The marker takes the list's accent colour.
    if (auto icon = pointIcon()) {
        // Replaces the black image set at build time, so the dot matches the badge colour of a
        // server not yet opened.
        icon->setImage(VTColor::imageWithColor(KQExtention::colorWithHexString(kNotOpenedColor)));
        icon->setTintColor(KQExtention::colorWithHexString(kNotOpenedColor));
    }
}

void VTServerCell::setDic(const Value& dic) {
    dic_ = dic;
    if (auto l = serverL()) l->setText(dic["servername"].stringValue());
    // The day and the hour are joined by a single space.
    if (auto l = timeL()) l->setText(dic["day"].stringValue() + " " + dic["hour"].stringValue());
    if (auto l = statusL()) {
        // A true "status" gives kOpened on a grey badge; anything else gives kNotOpened on the
        // accent colour.
        const bool opened = dic["status"].boolValue();
        l->setText(opened ? kOpened : kNotOpened);
        l->setBackgroundColor(opened ? ui::Color::white(0.43) : KQExtention::colorWithHexString(kNotOpenedColor));
    }
}

// ---- the list

void VTServerVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

void VTServerVC::_initUI() {
    view()->setBackgroundColor(ui::Color::clear());
    auto& table = tableView();
    table->registerNib(kCellId, kCellId);
    table->setBackgroundColor(ui::Color::clear());
    table->setRowHeight(kRowHeight);
    // Loads the first page as soon as the table is ready.
    tableViewDidTriggerHeaderRefresh();
}

void VTServerVC::viewWillLayoutSubviews() {
    VTRefreshViewController::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    // Resized on every layout so the table follows the view's size.
    tableView()->setFrame({0, 0, size.width, size.height});
}

const std::shared_ptr<ui::View>& VTServerVC::headView() {
    // Built once and cached at the view's width at first use; later width changes do not resize
    // it.
    if (headView_) return headView_;
    const double width = view()->bounds().size.width;
    headView_ = ui::make<ui::View>(ui::Rect{0, 0, width, kNoteHeight});
    auto title = nibkit::label(ui::Rect{0, 10, width, 16}, kNoteTitle, 15);
    title->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
    title->setTextAlignment(ui::TextAlignment::Center);
    auto text = nibkit::label(ui::Rect{0, 36, width, 40},
                              "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准", 14,
                              ui::Color::white(1.0 / 3));
    // Zero lines lets the note wrap within its 40-point frame.
    text->setNumberOfLines(0);
    text->setTextAlignment(ui::TextAlignment::Center);
    headView_->addSubview(title);
    headView_->addSubview(text);
    return headView_;
}

void VTServerVC::tableViewDidTriggerHeaderRefresh() { loadServers(true); }

void VTServerVC::tableViewDidTriggerFooterRefresh() { loadServers(false); }

// Both refreshes share this request; `first` goes through to loadPage and comes back in
// pageApplied.
void VTServerVC::loadServers(bool first) {
    loadPage(first, endpoint::serverLists2, SuRequest::parameters({{"gid", ShareVale::sharedInstance()->gameID()}}),
             kServerReply, dictionaryRows());
}

void VTServerVC::pageApplied(bool first, const Value& reply) {
    // Only the first page decides the header, and a false "auto" removes the note.
    if (first) tableView()->setTableHeaderView(reply["auto"].boolValue() ? headView() : nullptr);
}

long VTServerVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTServerVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    // rowAt can give null for an index with no row; the cell is then returned unfilled.
    const auto* row = rowAt<Value>(indexPath.row);
    if (auto server = std::dynamic_pointer_cast<VTServerCell>(cell); server && row) server->setDic(*row);
    // Falls back to a plain cell when dequeueing gives none, so the table always gets a cell.
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

}  // namespace channel
