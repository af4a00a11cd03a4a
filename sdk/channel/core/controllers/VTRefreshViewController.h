#pragma once
// The base of the user centre's paged lists: a plain table without separators, a title
// label in the bar, pull-down refresh and load-more at the end, and the rule that ends a
// page load: after the first page the footer can load more while `page` < `totalPage`,
// after a next page the footer stops for good once `page` reaches `totalPage`
// ("已全部加载完毕").
//
// A subclass sets the table's frame, switches the controls on, and loads its pages with
// loadPage (page 1 from tableViewDidTriggerHeaderRefresh, the next one from
// tableViewDidTriggerFooterRefresh), which applies the list rule to every reply: page 1
// replaces the rows and takes the page count, a next page appends; a page that fails
// (no answer, or a refusal where the reply carries a status) changes neither the rows nor
// the page number, so the same page is asked again next time, and shows its toast (the
// server's message, else "服务器错误"); a reply without its page
// number (a whole number from 1) counts as the page asked for; a list that is no array is
// an empty list; while a first page is on its way no next page is asked; a page
// that brings no rows ends the list (the page count goes down to the page's number), since a
// server whose count says more pages may send empty ones for ever; a reply to a load
// that a later first-page load replaced is dropped.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace channel {

class VTRefreshViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTRefreshViewController, ui::ViewController)

    static constexpr const char* kHeaderAccessibilityId = "refresh_header";
    static constexpr const char* kFooterAccessibilityId = "refresh_footer";
    static constexpr const char* kNoMoreDataTitle = "已全部加载完毕";
    static constexpr const char* kDefaultCellIdentifier = "UITableViewCell";

    // The title label in the bar, the table in the view, page 0, no refresh controls.
    void viewDidLoad() override;

    const std::shared_ptr<ui::Label>& navTitleL() const { return navTitleL_; }
    // The list, made on first use (its frame is the subclass's).
    const std::shared_ptr<ui::TableView>& tableView();
    // The rows: what each subclass keeps per row (a dictionary Value, a model pointer).
    std::vector<std::any>& dataSource() { return dataSource_; }
    const std::shared_ptr<ui::View>& defaultFooterView();

    std::int32_t page() const { return page_; }
    void setPage(std::int32_t page) { page_ = page; }
    std::int32_t totalPage() const { return totalPage_; }
    void setTotalPage(std::int32_t total) { totalPage_ = total; }

    bool showRefreshHeader() const { return showRefreshHeader_; }
    // Attaches (true) or removes (false) the pull-down header; the same value again does nothing.
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return showRefreshFooter_; }
    // Attaches (true) or removes (false) the load-more footer; the same value again does nothing.
    void setShowRefreshFooter(bool show);
    bool isHeaderRefreshing() const;
    bool isFooterRefreshing() const;

    // Starts a first-page load at once when the header is attached.
    void autoTriggerHeaderRefresh();
    // Page loads of the subclasses; empty here.
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}
    // Runs when a page's reply was applied to the rows and the page numbers, before the
    // load ends: what a subclass shows beside the rows (an empty-list view, a header).
    virtual void pageApplied(bool first, const foundation::Value& reply) {}
    // Ends a page load (successful or not) on a later turn of the main queue: reloads the
    // table when asked, then applies the completion rule to the header or the footer.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

    // Where a list reply keeps its parts, as dotted key paths ("c.lists").
    struct PageReplyKeys {
        // The status that must read 1 for the page to count ("a"); its message ("b") is
        // shown on the page otherwise. nullptr: the reply carries no status.
        const char* status = nullptr;
        const char* message = "b";
        const char* list = "lists";
        const char* nowPage = "now_page";
        const char* totalPage = "total_page";
        // false: the list comes whole in one reply; no page number is sent and the reply's
        // page numbers are not read (the list is page 1 of 1).
        bool paged = true;
        // true: a list's reply need not carry the status; one that does and reads other
        // than 1 is a refusal all the same.
        bool statusOnlyRefuses = false;
    };
    // One row of the reply's list, or an empty std::any to leave that element out. Without
    // one, each element of the list is a row as it is. It runs off the main thread, while
    // the reply is read: it reads the element and touches nothing else.
    using MakeRow = std::function<std::any(const foundation::Value& element)>;
    // POSTs the parameters on the form transport to the relative path, with "pagecode" 1
    // (first) or the page after `page`, and applies the reply by the list rule above.
    void loadPage(bool first, const std::string& path, foundation::Value parameters, const PageReplyKeys& keys,
                  MakeRow makeRow);
    // Rows made by Model::modelWithDic (a shared pointer, null for an element it refuses).
    template <class Model>
    static MakeRow modelRows() {
        return [](const foundation::Value& element) -> std::any {
            auto model = Model::modelWithDic(element);
            return model ? std::any(std::move(model)) : std::any();
        };
    }
    // Rows kept as the reply's dictionaries; other elements are left out.
    static MakeRow dictionaryRows() {
        return [](const foundation::Value& element) { return element.isDictionary() ? std::any(element) : std::any(); };
    }
    // The row at the index as a T, null outside the list or for another type.
    template <class T>
    const T* rowAt(long index) const {
        if (index < 0 || index >= static_cast<long>(dataSource_.size())) return nullptr;
        return std::any_cast<T>(&dataSource_[static_cast<std::size_t>(index)]);
    }

    // One section, no rows, plain cells.
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    void finishPageLoad(bool isHeader, bool reload);
    // Applies a page's reply with the rows made of its list.
    void applyPage(bool first, std::int32_t requested, const foundation::Value& reply, const PageReplyKeys& keys,
                   std::vector<std::any>& rows);

    std::shared_ptr<ui::Label> navTitleL_;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::any> dataSource_;
    std::shared_ptr<ui::View> defaultFooterView_;
    std::int32_t page_ = 0;
    std::int32_t totalPage_ = 0;
    bool showRefreshHeader_ = false;
    bool showRefreshFooter_ = false;
    // Bumped by every first-page load: replies of older loads are stale.
    std::uint64_t listGeneration_ = 0;
    // A first-page load is on its way: the list on screen is being replaced.
    bool firstPageLoading_ = false;
};

}  // namespace channel
