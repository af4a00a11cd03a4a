#include "sdk/channel/core/controllers/VTRefreshViewController.h"

#include <algorithm>
#include <iterator>

#include "platform/foundation/Dispatch.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel {

void VTRefreshViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navTitleL_ = ui::make<ui::Label>();
    navTitleL_->setFont(ui::Font::systemFont(18));
    navTitleL_->setTextColor(ui::Color::black());
    navTitleL_->sizeToFit();
    navigationItem().setTitleView(navTitleL_);
    page_ = 0;
    showRefreshHeader_ = false;
    showRefreshFooter_ = false;
    view()->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(tableView());
}

const std::shared_ptr<ui::TableView>& VTRefreshViewController::tableView() {
    if (!tableView_) {
        tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        std::weak_ptr<VTRefreshViewController> self = weakSelf<VTRefreshViewController>();
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
        tableView_->setTableFooterView(defaultFooterView());
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->registerClass<ui::TableViewCell>(kDefaultCellIdentifier);
    }
    return tableView_;
}

const std::shared_ptr<ui::View>& VTRefreshViewController::defaultFooterView() {
    if (!defaultFooterView_) defaultFooterView_ = ui::make<ui::View>();
    return defaultFooterView_;
}

void VTRefreshViewController::setShowRefreshHeader(bool show) {
    if (show == showRefreshHeader_) return;
    showRefreshHeader_ = show;
    if (!show) {
        tableView()->setRefreshHeader(nullptr);
        return;
    }
    auto weak = weakSelf<VTRefreshViewController>();
    auto header = ui::RefreshHeader::create([weak] {
        if (auto self = weak.lock()) self->tableViewDidTriggerHeaderRefresh();
    });
    header->stateLabel()->setHidden(true);
    header->setAccessibilityIdentifier(kHeaderAccessibilityId);
    tableView()->setRefreshHeader(header);
}

void VTRefreshViewController::setShowRefreshFooter(bool show) {
    if (show == showRefreshFooter_) return;
    showRefreshFooter_ = show;
    if (!show) {
        tableView()->setRefreshFooter(nullptr);
        return;
    }
    auto weak = weakSelf<VTRefreshViewController>();
    auto footer = ui::RefreshFooter::create([weak] {
        if (auto self = weak.lock()) self->tableViewDidTriggerFooterRefresh();
    });
    footer->setTitle(kNoMoreDataTitle, ui::RefreshState::NoMoreData);
    footer->setAccessibilityIdentifier(kFooterAccessibilityId);
    tableView()->setRefreshFooter(footer);
}

bool VTRefreshViewController::isHeaderRefreshing() const {
    return tableView_ && tableView_->refreshHeader() && tableView_->refreshHeader()->isRefreshing();
}

bool VTRefreshViewController::isFooterRefreshing() const {
    return tableView_ && tableView_->refreshFooter() && tableView_->refreshFooter()->isRefreshing();
}

void VTRefreshViewController::autoTriggerHeaderRefresh() {
    if (showRefreshHeader_) tableViewDidTriggerHeaderRefresh();
}

void VTRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    auto weak = weakSelf<VTRefreshViewController>();
    foundation::dispatch::mainQueue()->async([weak, isHeader, reload] {
        if (auto self = weak.lock()) self->finishPageLoad(isHeader, reload);
    });
}

void VTRefreshViewController::finishPageLoad(bool isHeader, bool reload) {
    auto& table = tableView();
    if (reload) table->reloadData();
    const auto& footer = table->refreshFooter();
    const bool more = page_ < totalPage_;
    if (isHeader) {
        if (const auto& header = table->refreshHeader()) header->endRefreshing();
        // A next page that this load made stale is not answered: its footer stops here.
        if (footer && footer->isRefreshing()) footer->endRefreshing();
        if (footer && showRefreshFooter_) {
            if (more) footer->resetNoMoreData();
            else footer->endRefreshingWithNoMoreData();
        }
        return;
    }
    // A footer load on a list whose footer was taken away has nothing to end.
    if (!footer) return;
    if (more) footer->endRefreshing();
    else footer->endRefreshingWithNoMoreData();
}

void VTRefreshViewController::loadPage(bool first, const std::string& path, foundation::Value parameters,
                                       const PageReplyKeys& keys, MakeRow makeRow) {
    using foundation::Value;
    // A next page of a list whose first page is on its way would be the page after the old
    // list's last, joined to the new list's first page: none is asked meanwhile.
    if (!first && firstPageLoading_) {
        tableViewDidFinishTriggerHeader(false, false);
        return;
    }
    // The page number changes only when the page arrives: a failed page is asked again.
    const std::int32_t requested = first ? 1 : page_ + 1;
    const std::uint64_t generation = first ? ++listGeneration_ : listGeneration_;
    if (first) firstPageLoading_ = true;
    if (!parameters.isDictionary()) parameters = Value::dictionary();
    if (keys.paged) parameters.set("pagecode", Value(requested));
    auto weak = weakSelf<VTRefreshViewController>();
    // The page's rows are made off the main thread, while the transport reads the reply; the
    // main thread only takes them over.
    auto rows = std::make_shared<std::vector<std::any>>();
    HOBSdpNetTool::sharedTool()->PostWithURLString(
        path, parameters,
        [weak, first, requested, generation, keys, rows](const Value& reply) {
            auto self = weak.lock();
            if (!self || generation != self->listGeneration_) return;
            if (first) self->firstPageLoading_ = false;
            self->applyPage(first, requested, reply, keys, *rows);
        },
        [weak, first, generation](const net::URLError&) {
            auto self = weak.lock();
            if (!self || generation != self->listGeneration_) return;
            if (first) self->firstPageLoading_ = false;
            // A page that could not be had says so, as a refusal does; the list keeps its
            // rows and asks the page again on the next pull.
            if (self->isViewLoaded()) HOBMessage::showFailure(foundation::Value(), self->view());
            self->tableViewDidFinishTriggerHeader(first, false);
        },
        [keys, makeRow = std::move(makeRow), rows](const Value& reply) {
            const Value& list = reply.valueForKeyPath(keys.list);
            if (!list.isArray()) return;
            rows->reserve(list.count());
            for (const Value& element : list.asArray()) {
                std::any row = makeRow ? makeRow(element) : std::any(element);
                if (row.has_value()) rows->push_back(std::move(row));
            }
        });
}

namespace {

// A page number: a whole number from 1 below a billion (the page after it is a number too),
// as a number or as a text of digits only. Page 0 or less would ask the first page again.
bool isPageNumber(const foundation::Value& value) {
    if (value.isInteger() || value.isDouble()) {
        const double page = value.doubleValue();
        return page >= 1 && page < 1e9 && page == static_cast<double>(value.intValue());
    }
    if (!value.isString()) return false;
    const std::string& text = value.asString();
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos &&
           text.find_first_not_of('0') != std::string::npos;
}

}  // namespace

void VTRefreshViewController::applyPage(bool first, std::int32_t requested, const foundation::Value& reply,
                                        const PageReplyKeys& keys, std::vector<std::any>& rows) {
    const foundation::Value* status = keys.status ? &reply.valueForKeyPath(keys.status) : nullptr;
    if (status && !(keys.statusOnlyRefuses && status->isNothing()) && !replyCodeIs(*status, 1)) {
        if (isViewLoaded()) HOBMessage::showFailure(reply.valueForKeyPath(keys.message), view());
        tableViewDidFinishTriggerHeader(first, false);
        return;
    }
    if (first) dataSource_.clear();
    const bool noRows = rows.empty();
    if (dataSource_.empty()) dataSource_.swap(rows);
    else dataSource_.insert(dataSource_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows.clear();
    if (!keys.paged) {
        page_ = 1;
        totalPage_ = 1;
    } else {
        // The server's page number when it is one; a missing or unreadable one (which
        // would read 0 and ask page 1 again) is the page that was asked for.
        const foundation::Value& now = reply.valueForKeyPath(keys.nowPage);
        page_ = isPageNumber(now) ? now.intValue() : requested;
        if (first) totalPage_ = reply.valueForKeyPath(keys.totalPage).intValue();
        // A page without rows is the end of the list, whatever the page count says: the
        // pages after it would come empty too.
        if (noRows) totalPage_ = std::min(totalPage_, page_);
    }
    pageApplied(first, reply);
    if (first) setShowRefreshFooter(true);
    tableViewDidFinishTriggerHeader(first, true);
}

std::shared_ptr<ui::TableViewCell> VTRefreshViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
    return tableView.dequeueReusableCell(kDefaultCellIdentifier, indexPath);
}

}  // namespace channel
