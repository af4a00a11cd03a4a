#pragma once
// The base of the user centre's paged lists: a plain table without separators, a title
// label in the bar, pull-down refresh and load-more at the end, and the rule that ends a
// page load: after the first page the footer can load more while `page` < `totalPage`,
// after a next page the footer stops for good once `page` reaches `totalPage`
// ("已全部加载完毕").
//
// A subclass sets the table's frame, switches the controls on, loads page 1 in
// tableViewDidTriggerHeaderRefresh and page + 1 in tableViewDidTriggerFooterRefresh, sets
// `page` and `totalPage` from the reply and calls tableViewDidFinishTriggerHeader.
#include <any>
#include <cstdint>
#include <memory>
#include <vector>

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
    // Ends a page load (successful or not) on a later turn of the main queue: reloads the
    // table when asked, then applies the completion rule to the header or the footer.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

    // One section, no rows, plain cells.
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    void finishPageLoad(bool isHeader, bool reload);

    std::shared_ptr<ui::Label> navTitleL_;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::any> dataSource_;
    std::shared_ptr<ui::View> defaultFooterView_;
    std::int32_t page_ = 0;
    std::int32_t totalPage_ = 0;
    bool showRefreshHeader_ = false;
    bool showRefreshFooter_ = false;
};

}  // namespace channel
