/*
 * Builds a two-tab bill list page in code. The tabs choose between received and spent records of
 * one ledger, which isPtb_ and isStars_ select; an optional dropdown narrows the list by a screen
 * filter. Each change of tab or filter sets url_ and flag_, clears the rows and runs a header
 * refresh. loadBills then sends username, appid, type and screen through the refresh base's
 * loadPage. Each row is a VTSuBillCell showing time, remark and a signed amount; the sign follows
 * the tab selected when the row is drawn.
 */
#include "sdk/channel/usercentre/VTSuBillVC.h"

#include <initializer_list>

#include "platform/foundation/MoneyText.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kBillCellWidth = 343;
constexpr double kTabsHeight = 44;
constexpr double kBandHeight = 40;
const ui::Color kBillGrey = ui::Color::white(1.0 / 3);

// One ledger: its texts and, per tab, the list's path, the dropdown's options (none: the
// options stay as they are) and whether the dropdown shows.
struct Ledger {
    const char* title;
    const char* currency;
    struct Tab {
        const char* path;
        std::initializer_list<const char*> options;
        bool dropdown;
    } tabs[2];
};

const Ledger kPlatformCoins{"平台币明细",
                            "平台币",
                            {{endpoint::userexpandGetptblog, {}, false}, {endpoint::userexpandPayptblog, {}, false}}};
const Ledger kVouchers{"代金券明细",
                       "代金券",
                       {{endpoint::sdkhomeGetdjqlog, {"后台代充", "金币兑换", "渠道代充"}, true},
                        {endpoint::sdkhomePaydjqlog, {"游戏充值", "代理撤回"}, true}}};
const Ledger kStarCoins{"星币明细",
                        "星币",
                        {{endpoint::sdkhomeGetstarcoinlog, {"后台发放", "金币兑换"}, true},
                         {endpoint::sdkhomePaystarcoinlog, {}, false}}};

// isPtb_ wins over isStars_: when both are true this still gives the platform coin ledger, and
// when both are false it gives vouchers.
const Ledger& ledgerOf(bool ptb, bool stars) {
    if (ptb) return kPlatformCoins;
    return stars ? kStarCoins : kVouchers;
}

// The bill lists keep their rows and page numbers under the reply's c.
const VTRefreshViewController::PageReplyKeys kBillReply{"a", "b", "c.lists", "c.now_page", "c.total_page", true};

}  // namespace

// ---- the row

ui::ViewPtr VTSuBillCell::makeNib() {
    // The cell is built in code, 343 points wide. The amount label starts at x 233 (343 - 110) and
    // is right-aligned, so amounts end at the cell's right edge.
    auto cell = ui::make<VTSuBillCell>(ui::TableViewCellStyle::Default, VTSuBillVC::kCellId);
    cell->setFrame({0, 0, kBillCellWidth, VTSuBillVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    auto time = nibkit::label(ui::Rect{0, 4, 200, 18}, "", 13, ui::Color::black());
    auto ext = nibkit::label(ui::Rect{0, 24, 230, 16}, "", 11, ui::Color::white(0.43));
    auto num =
        nibkit::label(ui::Rect{kBillCellWidth - 110, 12, 110, 20}, "", 15, ui::Color::rgb255(184, 82, 0));
    num->setTextAlignment(ui::TextAlignment::Right);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{time, ext, num}) content->addSubview(v);
    // The cell keeps its labels, so setDic and setIsGet can write to them later.
    cell->timeL_ = time;
    cell->extL_ = ext;
    cell->numL_ = num;
    return cell;
}

void VTSuBillCell::setDic(const Value& dic) {
    // The row is stored first because setIsGet reads money from dic_, so setDic must run before
    // setIsGet.
    dic_ = dic;
    if (auto l = timeL()) l->setText(dic_["time"].stringValue());
    if (auto l = extL()) l->setText(dic_["remark"].stringValue());
}

// The amount through the one money formatter: what is no amount ("0x10", "1e300", "inf",
// a boolean, nothing) shows as a figure not known, never as sent.
void VTSuBillCell::setIsGet(bool isGet) {
    isGet_ = isGet;
    const Value& sent = dic_["money"];
    // Only a text or a number is handed to the formatter. For a received row the formatter's text
    // gets a "+" in front, for a spent row a "-".
    const bool figure = sent.isString() || sent.isInteger() || sent.isDouble();
    const auto amount =
        foundation::money::text(figure ? std::optional<std::string>(sent.stringValue()) : std::nullopt, "money");
    if (auto l = numL())
        l->setText(amount ? std::string(isGet ? "+" : "-") + *amount : foundation::money::kNoFigure);
}

// ---- the page

void VTSuBillVC::loadView() {
    // Everything sits below the navigation bar: the tabs at y 64 (or 88), the band at y 108 (or
    // 132).
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    const double top = SuLayout::navigationBarBottom();
    auto root = ui::make<ui::View>(screen);
    auto tabs = ui::make<ui::View>(ui::Rect{0, top, width, kTabsHeight});
    tabs->setBackgroundColor(ui::Color::whiteColor());
    auto one =
        nibkit::button(ui::Rect{0, 0, width / 2, kTabsHeight}, "获得明细", kBillGrey, ui::Color::clear());
    auto two = nibkit::button(ui::Rect{width / 2, 0, width / 2, kTabsHeight}, "消费明细", kBillGrey,
                              ui::Color::clear());
    // A 3-point line at the bottom of the tabs; placeIndicator centres it under the selected tab
    // at each layout pass.
    auto indicator = ui::make<ui::View>(ui::Rect{0, kTabsHeight - 3, 40, 3});
    indicator->setBackgroundColor(ui::Color::rgb255(73, 136, 253));
    tabs->addSubview(one);
    tabs->addSubview(two);
    tabs->addSubview(indicator);
    auto band = ui::make<ui::View>(ui::Rect{0, top + kTabsHeight, width, kBandHeight});
    auto show = nibkit::label(ui::Rect{width - 116, 5, 100, 30}, "", 12, kBillGrey);
    show->setTextAlignment(ui::TextAlignment::Right);
    band->addSubview(show);
    root->addSubview(tabs);
    root->addSubview(band);
    setView(root);
    // The views are kept after setView, so _initUI and the layout pass can reach them.
    bgView_ = band;
    oneBtn_ = one;
    twoBtn_ = two;
    indicator_ = indicator;
    showL_ = show;
    auto weak = weakSelf<VTSuBillVC>();
    // Both tabs share one handler, which tells them apart by sender.
    nibkit::onTap(one, weak, &VTSuBillVC::doTypeBtnClick);
    nibkit::onTap(two, weak, &VTSuBillVC::doTypeBtnClick);
}

void VTSuBillVC::viewDidLoad() {
    // The base sets up first; _initUI then uses the base's table view and navigation title label.
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

const std::shared_ptr<ui::DropdownMenuView>& VTSuBillVC::menu() {
    if (!menu_) {
        menu_ = ui::make<ui::DropdownMenuView>(ui::Rect{0, 0, 100, 30});
        // The page passes itself as data source and delegate through weak pointers, so the menu
        // does not keep the page alive. shared_from_this needs the page to be owned by a
        // shared_ptr already.
        auto self = std::dynamic_pointer_cast<VTSuBillVC>(shared_from_this());
        menu_->setDataSource(std::weak_ptr<ui::DropdownMenuDataSource>(self));
        menu_->setDelegate(std::weak_ptr<ui::DropdownMenuDelegate>(self));
        menu_->setBackgroundColor(ui::Color::clear());
        // A starting title; _initUI and tab changes overwrite it with the current first option.
        menu_->setTitle("后台代充");
        menu_->titleLabel()->setFont(ui::Font::boldSystemFont(12));
        menu_->titleLabel()->setTextColor(kBillGrey);
        menu_->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
        menu_->setTitleLeftInset(15);
        menu_->setArrowImage(VTColor::sdkImageNamed(kArrowImage), {15, 15});
        menu_->setOptionFont(ui::Font::systemFont(12));
        menu_->setOptionTextColor(kBillGrey);
        menu_->setOptionBackgroundColor(ui::Color::whiteColor());
        menu_->setSeparatorColor(ui::Color::rgb255(240, 240, 240));
        menu_->setOptionTextAlignment(ui::TextAlignment::Center);
        menu_->setOptionIconSize({1, 1});
    }
    return menu_;
}

void VTSuBillVC::_initUI() {
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const Ledger& ledger = ledgerOf(isPtb_, isStars_);
    if (auto l = showL()) l->setText(ledger.currency);
    navTitleL()->setText(ledger.title);
    navTitleL()->sizeToFit();
    // The page opens on the first tab (received) of the chosen ledger, with that tab's path and
    // options. Vouchers, for example, start with three options and the dropdown showing.
    menuArr_.assign(ledger.tabs[0].options.begin(), ledger.tabs[0].options.end());
    url_ = ledger.tabs[0].path;
    nowBtn_ = oneBtn_;
    // A ledger without filters never shows the dropdown.
    if (!menuArr_.empty()) {
        menu()->setTitle(menuArr_.front());
        if (auto band = bgView()) band->addSubview(menu());
    }
    auto& table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(kRowHeight);
    // The first load runs with the current flag_.
    tableViewDidTriggerHeaderRefresh();
}

void VTSuBillVC::viewDidLayoutSubviews() {
    VTRefreshViewController::viewDidLayoutSubviews();
    placeIndicator();
    // The table starts 5 points below the band's bottom, sits 16 points in from each side and runs
    // to the view's bottom.
    const double top = (bgView() ? Extension::bottom(*bgView()) : 0) + 5;
    const ui::Size size = view()->bounds().size;
    tableView()->setFrame({16, top, size.width - 32, size.height - top});
}

void VTSuBillVC::placeIndicator() {
    auto line = indicator();
    auto selected = nowBtn();
    if (line && selected) Extension::setCenterX(*line, Extension::centerX(*selected));
}

void VTSuBillVC::tableViewDidTriggerHeaderRefresh() { loadBills(true); }

void VTSuBillVC::tableViewDidTriggerFooterRefresh() { loadBills(false); }

void VTSuBillVC::loadBills(bool first) {
    auto share = ShareVale::sharedInstance();
    // Every load sends the current url_ and flag_. A header refresh passes first as true, a footer
    // refresh passes false.
    Value params = SuRequest::parameters({{"username", share->userName()},
                                          {"appid", share->appID()},
                                          {"type", Value("ios")},
                                          {"screen", Value(static_cast<long long>(flag_))}});
    // A row is the reply's record itself.
    loadPage(first, url_, std::move(params), kBillReply, nullptr);
}

void VTSuBillVC::doTypeBtnClick(ui::Control& sender) {
    auto selected = nowBtn();
    // A tap on the tab that is already selected does nothing.
    if (selected.get() == &sender) return;
    auto tapped = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
    if (!tapped) return;
    nowBtn_ = tapped;
    placeIndicator();
    const Ledger& ledger = ledgerOf(isPtb_, isStars_);
    const Ledger::Tab& tab = ledger.tabs[tapped == oneBtn() ? 0 : 1];
    url_ = tab.path;
    // Each tab decides for itself whether the dropdown shows.
    menu()->setHidden(!tab.dropdown);
    // A tab without options keeps the previous options in menuArr_, while its dropdown is hidden.
    if (tab.options.size() > 0) menuArr_.assign(tab.options.begin(), tab.options.end());
    if (!menuArr_.empty()) menu()->setTitle(menuArr_.front());
    // Screen 1 goes with the first option, the one the menu's title shows now.
    flag_ = 1;
    reloadList();
}

void VTSuBillVC::reloadList() {
    // The rows shown belong to the previous tab or filter: they go at once, with the footer
    // that counted their pages, so that a list refused or not answered shows none of them
    // under the new choice (received movements drawn with the spent tab's minus).
    dataSource().clear();
    setPage(0);
    setTotalPage(0);
    setShowRefreshFooter(false);
    tableView()->reloadData();
    tableViewDidTriggerHeaderRefresh();
}

long VTSuBillVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTSuBillVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    auto row = std::dynamic_pointer_cast<VTSuBillCell>(cell);
    // Rows outside the data leave the dequeued cell as it came.
    if (row && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource().size())) {
        const auto* dic = rowAt<Value>(indexPath.row);
        row->setDic(dic ? *dic : Value());
        // The sign follows the tab selected when the row is drawn.
        row->setIsGet(nowBtn() && nowBtn() == oneBtn());
    }
    // A new default cell is used only when dequeue returns none.
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

long VTSuBillVC::numberOfOptionsInDropdownMenu(ui::DropdownMenuView&) { return static_cast<long>(menuArr_.size()); }

std::string VTSuBillVC::titleForOptionAtIndex(ui::DropdownMenuView&, long index) {
    // An index out of range gives an empty title.
    if (index < 0 || index >= static_cast<long>(menuArr_.size())) return {};
    return menuArr_[static_cast<std::size_t>(index)];
}

void VTSuBillVC::dropdownMenuDidSelectOptionAtIndex(ui::DropdownMenuView&, long index) {
    // flag_ is the option's index plus one, so the first option sends screen 1 and the third sends
    // screen 3.
    flag_ = index + 1;
    reloadList();
}

}  // namespace channel
