// The user centre's ledgers against the channel server's stand-in: the bill pages with their
// tabs and filter, the paging rule every paged list follows, the voucher claim page with
// its sub-account picker, and the player's own vouchers. Each page is opened from the home
// page as the player opens it.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/UrlOpener.h"
#include "platform/ui/HUD.h"
#include "platform/ui/RefreshControl.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/VTSuBillVC.h"
#include "sdk/channel/usercentre/VTSuCouponSubView.h"
#include "sdk/channel/usercentre/VTSuCouponVC.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuMyCouponVC.h"
#include "tests/sdk/channel/usercentre/UserCentreHomeFixture.h"
#include "tools/devserver/ChannelUserCentre.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// Tests for the user centre's ledger, voucher-claim and my-voucher pages, each opened from the
// home page as the player opens it. The fixture subclass adds openFromHome, which calls a
// home-page action through a member pointer, advances and lays out, then casts the top controller;
// openMyVouchers goes one step further through the claim page's bar button. Replies are scripted
// per path: setReply answers every request, queueReply answers once in order, and setReplyWhen
// answers only when a field matches. Request counts on a path add up over a whole test, so each
// landPage names the running total. RowNotingList is a minimal refresh list that records on which
// thread its rows were made.
class UserCentreListsTest : public testsupport::UserCentreHomeTest {
protected:
    // The home page, then the page its action pushes, loaded and laid out.
    template <class Page>
    std::shared_ptr<Page> openFromHome(void (VTSuUserVC::*action)()) {
        // Returns null if home fails to open or the pushed top controller is not a Page.
        auto home = openHome();
        if (!home) return nullptr;
        (home.get()->*action)();
        // One second covers the push animation; the layout then makes the table build its visible
        // cells.
        advance(1);
        driver.layout();
        return std::dynamic_pointer_cast<Page>(homeNav()->topViewController());
    }
    // The player's own vouchers, opened from the claim page's bar button.
    std::shared_ptr<VTSuMyCouponVC> openMyVouchers() {
        auto claim = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
        if (!claim) return nullptr;
        driver.tap(claim->navBtn());
        advance(1);
        return std::dynamic_pointer_cast<VTSuMyCouponVC>(homeNav()->topViewController());
    }
    // Lets the page's pending list requests answer and their rows land.
    void landPage(const std::string& path, int count) {
        // `count` is the total number of requests on `path` since the test began, not the number
        // added by this call.
        waitForRequests(path, count);
        driver.layout();
    }
    std::string sent(const std::string& path, const char* key) const {
        auto r = channelServer->lastRequest(path);
        // A readable marker in place of a field, so a missing request fails the comparison and
        // does not crash.
        return r ? r->field(key) : "<no request>";
    }
    static ui::RefreshState footerState(VTRefreshViewController& page) {
        auto footer = page.tableView()->refreshFooter();
        // A page without a footer reads as Idle, the same as an idle footer.
        return footer ? footer->state() : ui::RefreshState::Idle;
    }
    // The load-more footer comes into view and loads.
    static void pullFooter(VTRefreshViewController& page) {
        // Does nothing when the page has no footer.
        if (auto footer = page.tableView()->refreshFooter()) footer->beginRefreshing();
    }
    // Builds a one-off reply; status 200 and no delay unless given.
    static devserver::ChannelServer::Reply reply(const std::string& text, int status = 200, int delayMs = 0) {
        devserver::ChannelServer::Reply r;
        r.json = text;
        r.status = status;
        r.delayMs = delayMs;
        return r;
    }
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(VTRefreshViewController& page, long row) {
        // Null when the cell at that row is not a Cell.
        return std::dynamic_pointer_cast<Cell>(page.tableView()->cellForRowAtIndexPath({0, row}));
    }
    static double heightAt(VTRefreshViewController& page, long row) {
        // -1 when the page gives no height, to tell it apart from the 0 of a collapsed row.
        return page.heightForRowAtIndexPath(*page.tableView(), {0, row}).value_or(-1);
    }
};

// The footer text shown once the last page has landed.
const std::string kNoMore = VTRefreshViewController::kNoMoreDataTitle;

// ---- bills

TEST_F(UserCentreListsTest, BillsAskTheirLedgerByTabAndFilter) {
    struct Case {
        const char* name;
        void (VTSuUserVC::*open)();
        const char* title;
        const char* currency;
        const char* firstPath;
        const char* firstMenu;  // the dropdown's title on the first tab; nullptr: no dropdown
        const char* secondPath;
        bool secondMenuShown;
    };
    // For each ledger: the home action that opens it, its title and currency, the received (first)
    // and spent (second) tab paths, and the dropdown's title on the first tab. Only the voucher
    // ledger keeps its dropdown on the second tab.
    const Case cases[] = {
        {"platform coins", &VTSuUserVC::goToPtbVc, "平台币明细", "平台币", e::userexpandGetptblog, nullptr,
         e::userexpandPayptblog, false},
        {"vouchers", &VTSuUserVC::goToBillVc, "代金券明细", "代金券", e::sdkhomeGetdjqlog, "后台代充",
         e::sdkhomePaydjqlog, true},
        {"star coins", &VTSuUserVC::goToStarsVc, "星币明细", "星币", e::sdkhomeGetstarcoinlog, "后台发放",
         e::sdkhomePaystarcoinlog, false},
    };
    auto home = openHome();
    ASSERT_TRUE(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (home.get()->*c.open)();
        advance(1);
        auto page = std::dynamic_pointer_cast<VTSuBillVC>(homeNav()->topViewController());
        ASSERT_TRUE(page);
        landPage(c.firstPath, 1);
        EXPECT_EQ(page->navTitleL()->text(), c.title);
        EXPECT_EQ(page->showL()->text(), c.currency);
        auto first = channelServer->lastRequest(c.firstPath);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->keyProblem, "");
        EXPECT_EQ(first->field("screen"), "0") << "no filter chosen yet, whatever the dropdown shows";
        EXPECT_EQ(first->field("pagecode"), "1");
        EXPECT_EQ(first->field("username"), "player01");
        EXPECT_EQ(first->field("appid"), "77");
        EXPECT_EQ(first->field("type"), "ios");
        auto menu = page->menu();
        if (c.firstMenu) {
            // With filters, the dropdown sits in bgView and is visible on the first tab.
            EXPECT_EQ(menu->superview(), page->bgView().get());
            EXPECT_TRUE(ui::TestDriver::isVisible(*menu));
            EXPECT_EQ(menu->title(), c.firstMenu);
        } else {
            EXPECT_FALSE(menu->superview()) << "a ledger without filters never places the dropdown";
        }
        // A full first page of the server's page size.
        ASSERT_EQ(page->dataSource().size(), static_cast<std::size_t>(devserver::channelusercentre::kPageSize));
        EXPECT_EQ(cellAt<VTSuBillCell>(*page, 0)->numL()->text(), "+5");

        // Switching tabs asks the spent ledger from page 1.
        driver.tap(page->twoBtn());
        landPage(c.secondPath, 1);
        EXPECT_EQ(sent(c.secondPath, "screen"), "1") << "a tab switch sends 1, with or without a dropdown";
        EXPECT_EQ(sent(c.secondPath, "pagecode"), "1");
        EXPECT_EQ(ui::TestDriver::isVisible(*menu), c.secondMenuShown);
        EXPECT_EQ(cellAt<VTSuBillCell>(*page, 0)->numL()->text(), "-5") << "spent rows carry a minus";
        // A later layout pass keeps the underline under the selected tab.
        page->view()->setNeedsLayout();
        driver.layout();
        // The indicator's centre x must equal the second tab's centre x after a fresh layout.
        EXPECT_DOUBLE_EQ(Extension::centerX(*page->indicator()), Extension::centerX(*page->twoBtn()));

        // Tapping the selected tab again; settle lets any request it might send arrive before
        // counting.
        driver.tap(page->twoBtn());
        settle();
        EXPECT_EQ(channelServer->count(c.firstPath), 1);
        EXPECT_EQ(channelServer->count(c.secondPath), 1) << "the selected tab again sends nothing";
        homeNav()->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(UserCentreListsTest, BillFilterSendsTheChosenOption) {
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    auto menu = page->menu();
    // The voucher ledger's first tab offers three options; index 1 goes out as screen "2".
    ASSERT_EQ(menu->numberOfOptions(), 3);
    menu->selectOption(1);
    landPage(e::sdkhomeGetdjqlog, 2);
    EXPECT_EQ(menu->title(), "金币兑换");
    EXPECT_EQ(sent(e::sdkhomeGetdjqlog, "screen"), "2");
    EXPECT_EQ(sent(e::sdkhomeGetdjqlog, "pagecode"), "1");

    driver.tap(page->twoBtn());
    landPage(e::sdkhomePaydjqlog, 1);
    // On the second tab the dropdown's title resets to that tab's first option, and it offers two
    // options.
    EXPECT_EQ(menu->title(), "游戏充值");
    ASSERT_EQ(menu->numberOfOptions(), 2);
    menu->selectOption(1);
    landPage(e::sdkhomePaydjqlog, 2);
    EXPECT_EQ(sent(e::sdkhomePaydjqlog, "screen"), "2");
}

// A tab or a filter whose list is refused or not answered shows none of the previous
// choice's rows: received movements would read as spent ones under the second tab.
TEST_F(UserCentreListsTest, ARefusedOrFailedBillListShowsNoOtherChoicesRows) {
    devserver::ScriptedReply cut;
    cut.closeConnection = true;
    // Every second-tab list is refused.
    channelServer->setReply(e::sdkhomePaydjqlog, reply(R"({"a":0,"b":"登录已过期"})"));
    // Only the filter's request (screen 2) is cut, so the opening list of the first tab still
    // answers with rows.
    channelServer->setReplyWhen(e::sdkhomeGetdjqlog, "screen", "2", cut);
    struct Case {
        const char* name;
        std::function<void(VTSuBillVC&)> choose;
        const char* path;
        const char* toast;
    };
    const Case cases[] = {
        {"second tab refused", [&](VTSuBillVC& page) { driver.tap(page.twoBtn()); }, e::sdkhomePaydjqlog, "登录已过期"},
        {"filter not answered", [](VTSuBillVC& page) { page.menu()->selectOption(1); }, e::sdkhomeGetdjqlog,
         SuRequest::kServerError},
    };
    auto home = openHome();
    ASSERT_TRUE(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is opened anew in each pass, so the wait counts from the requests already made.
        const int lists = channelServer->count(e::sdkhomeGetdjqlog);
        home->goToBillVc();
        advance(1);
        auto page = std::dynamic_pointer_cast<VTSuBillVC>(homeNav()->topViewController());
        ASSERT_TRUE(page);
        landPage(e::sdkhomeGetdjqlog, lists + 1);
        settle();
        // Rows are on screen before the choice, so an empty table afterwards is the choice's
        // doing.
        ASSERT_GT(page->tableView()->numberOfRowsInSection(0), 0);
        ui::HUDRecorder::shared().clear();
        const int asked = channelServer->count(c.path);
        c.choose(*page);
        landPage(c.path, asked + 1);
        settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        // Both the data and the table's row count must be empty, and neither amount sign may show
        // anywhere.
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(driver.findByText("+5"));
        EXPECT_FALSE(driver.findByText("-5"));
        homeNav()->popViewControllerAnimated(false);
        advance(1);
    }
}

// ---- the paging rule

TEST_F(UserCentreListsTest, NextPagesAppendUntilTheLastPage) {
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    const auto size = static_cast<std::size_t>(devserver::channelusercentre::kPageSize);
    EXPECT_EQ(page->dataSource().size(), size);
    // page() is the last page landed; totalPage comes from the reply.
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->totalPage(), devserver::channelusercentre::kBillPages);
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);
    // Each footer pull asks the next page number and appends one page of rows, so after page n the
    // list holds n times the page size.
    for (int next = 2; next <= devserver::channelusercentre::kBillPages; ++next) {
        pullFooter(*page);
        landPage(e::sdkhomeGetdjqlog, next);
        EXPECT_EQ(sent(e::sdkhomeGetdjqlog, "pagecode"), std::to_string(next));
        EXPECT_EQ(page->dataSource().size(), size * static_cast<std::size_t>(next));
        EXPECT_EQ(page->page(), next);
    }
    // At the last page the footer reads no-more-data.
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
    EXPECT_EQ(page->tableView()->refreshFooter()->stateLabel()->text(), kNoMore);
    // The first page again replaces the rows.
    page->tableViewDidTriggerHeaderRefresh();
    // One more request on the path than the pages already asked.
    landPage(e::sdkhomeGetdjqlog, devserver::channelusercentre::kBillPages + 1);
    EXPECT_EQ(page->dataSource().size(), size);
    // Back at page 1 of several, the footer can load more again.
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);
}

// A list page that loads the vouchers' ledger with a row maker of its own, which notes
// whether it ran on the main thread.
class RowNotingList : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(RowNotingList, VTRefreshViewController)
    void tableViewDidTriggerHeaderRefresh() override {
        auto share = ShareVale::sharedInstance();
        Value params = Value::dictionary(
            {{"username", share->userName()}, {"appid", share->appID()}, {"type", "ios"}, {"screen", 0}});
        loadPage(true, e::sdkhomeGetdjqlog, params, {"a", "b", "c.lists", "c.now_page", "c.total_page", true},
                 [onMain = rowsMadeOnMain](const Value& element) -> std::any {
                     // The flag is only ever set, so a single row made on the main thread leaves
                     // it true.
                     if (foundation::RunLoop::main().isCurrentThread()) *onMain = true;
                     // Each row is the element's remark text, held in std::any.
                     return element["remark"].stringValue();
                 });
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource().size()); }
    // Shared between the page and its row maker's copy.
    std::shared_ptr<std::atomic<bool>> rowsMadeOnMain = std::make_shared<std::atomic<bool>>(false);
};

// A page of 20,000 rows whose first row carries 100 kB of text: its rows are made off the
// main thread, all land, and the bills page builds only the rows in view.
TEST_F(UserCentreListsTest, ALongPageIsMadeOffTheMainThreadAndShowsWhatIsInView) {
    constexpr std::size_t kRows = 20000;
    std::string longRemark;
    while (longRemark.size() < 100 * 1024) longRemark += "代金券明细 ";
    Value rows = Value::array();
    for (std::size_t i = 0; i < kRows; ++i)
        rows.append(Value::dictionary({{"time", "2026-12-01"},
                                       {"money", "6"},
                                       {"remark", i == 0 ? longRemark : "充值" + std::to_string(i)}}));
    // Every request on the path gets this one page: kRows rows, page 1 of 1.
    channelServer->setReply(e::sdkhomeGetdjqlog,
                            Value::dictionary({{"a", 1},
                                               {"c", Value::dictionary(
                                                         {{"lists", rows}, {"now_page", 1}, {"total_page", 1}})}})
                                .toJSON());

    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    ASSERT_EQ(page->dataSource().size(), kRows);
    const auto shown = page->tableView()->visibleCells();
    EXPECT_GT(shown.size(), 0u);
    // A few dozen cells at most: the table builds only the rows in view, not 20,000.
    EXPECT_LT(shown.size(), 50u);
    auto first = cellAt<VTSuBillCell>(*page, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->extL()->text(), longRemark);
    // The long remark's label must stay within its cell's height.
    EXPECT_LE(first->extL()->frame().size.height, first->bounds().size.height);

    // A bare window hosts the list, with a 375 by 600 table, apart from the navigation stack.
    auto list = ui::makeController<RowNotingList>();
    auto host = ui::make<ui::Window>();
    host->makeKeyAndVisible();
    host->setRootViewController(list);
    list->tableView()->setFrame({0, 0, 375, 600});
    list->tableViewDidTriggerHeaderRefresh();
    // The bill page's request was the first on this path, so the list's request is the second.
    landPage(e::sdkhomeGetdjqlog, 2);
    ASSERT_EQ(list->dataSource().size(), kRows);
    // No row was made on the main thread.
    EXPECT_FALSE(*list->rowsMadeOnMain);
    EXPECT_EQ(*list->rowAt<std::string>(0), longRemark);
}

TEST_F(UserCentreListsTest, FailedOrRefusedNextPageIsAskedAgain) {
    const std::string row = R"({"time":"t","money":"1","remark":"r"})";
    // A first page of two rows, page 1 of 3.
    channelServer->queueReply(e::sdkhomeGetdjqlog,
                              reply(R"({"a":1,"c":{"lists":[)" + row + "," + row + R"(],"now_page":1,"total_page":3}})"));
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    ASSERT_EQ(page->dataSource().size(), 2u);

    struct Step {
        const char* name;
        devserver::ChannelServer::Reply answer;
        const char* pagecode;  // asked
        std::size_t rows;      // after the answer
        int page;
        ui::RefreshState footer;
        const char* toast;  // nullptr: none
    };
    // A refusal and a 500 keep page 1 and ask page 2 again. An answer without now_page still
    // appends its row and moves to page 2. A list that is an object adds nothing but takes
    // now_page 3, which equals the total and ends paging.
    const Step steps[] = {
        {"refused", reply(R"({"a":0,"b":"请稍后再试"})"), "2", 2, 1, ui::RefreshState::Idle, "请稍后再试"},
        {"server error", reply("{}", 500), "2", 2, 1, ui::RefreshState::Idle, "服务器错误"},
        {"no page number", reply(R"({"a":1,"c":{"lists":[)" + row + "]}}"), "2", 3, 2, ui::RefreshState::Idle, nullptr},
        {"list of the wrong type", reply(R"({"a":1,"c":{"lists":{"time":"t"},"now_page":3}})"), "3", 3, 3,
         ui::RefreshState::NoMoreData, nullptr},
    };
    // One request so far: the first page.
    int asked = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ui::HUDRecorder::shared().clear();
        channelServer->queueReply(e::sdkhomeGetdjqlog, step.answer);
        pullFooter(*page);
        landPage(e::sdkhomeGetdjqlog, ++asked);
        EXPECT_EQ(sent(e::sdkhomeGetdjqlog, "pagecode"), step.pagecode);
        EXPECT_EQ(page->dataSource().size(), step.rows);
        EXPECT_EQ(page->page(), step.page);
        // The next-page answers here carry no total_page, yet the count stays 3.
        EXPECT_EQ(page->totalPage(), 3) << "next pages keep the page count";
        EXPECT_EQ(footerState(*page), step.footer);
        EXPECT_EQ(toasts(), step.toast ? std::vector<std::string>{step.toast} : std::vector<std::string>{});
    }

    // A first page whose list is no array is an empty list.
    channelServer->queueReply(e::sdkhomeGetdjqlog, reply(R"({"a":1,"c":{"lists":"none","now_page":1,"total_page":1}})"));
    page->tableViewDidTriggerHeaderRefresh();
    landPage(e::sdkhomeGetdjqlog, ++asked);
    EXPECT_TRUE(page->dataSource().empty());
    // An empty first page of one leaves nothing to load.
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
}

// The player turns to the other ledger and scrolls to the end of the old one before the new
// one's first page came: no page after the old list's last is asked of the new ledger, whose
// first page then shows whole, and its next page is page 2.
TEST_F(UserCentreListsTest, TheEndOfAListBeingReplacedAsksNoNextPage) {
    // Builds a two-row page with the given amount and page number, out of 3 pages.
    auto ledger = [](const char* money, int page) {
        const std::string row = std::string(R"({"time":"t","money":")") + money + R"(","remark":"r"})";
        return R"({"a":1,"c":{"lists":[)" + row + "," + row + R"(],"now_page":)" + std::to_string(page) +
               R"(,"total_page":3}})";
    };
    channelServer->queueReply(e::sdkhomeGetdjqlog, reply(ledger("7", 1)));
    channelServer->queueReply(e::sdkhomeGetdjqlog, reply(ledger("8", 2)));
    // The second tab's first page answers 300 ms late, so the pull below comes while the old list
    // is still shown.
    channelServer->queueReply(e::sdkhomePaydjqlog, reply(ledger("3", 1), 200, 300));
    channelServer->queueReply(e::sdkhomePaydjqlog, reply(ledger("4", 2)));
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    pullFooter(*page);
    landPage(e::sdkhomeGetdjqlog, 2);
    ASSERT_EQ(page->dataSource().size(), 4u);

    driver.tap(page->twoBtn());
    // The old list is at page 2 of 3, so this pull would ask page 3 if it were still honoured.
    pullFooter(*page);
    landPage(e::sdkhomePaydjqlog, 1);
    settle();
    // Only the second tab's first page was asked.
    EXPECT_EQ(channelServer->count(e::sdkhomePaydjqlog), 1);
    EXPECT_EQ(page->dataSource().size(), 2u);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);
    // Paging resumes on the new list from page 1.
    pullFooter(*page);
    landPage(e::sdkhomePaydjqlog, 2);
    EXPECT_EQ(sent(e::sdkhomePaydjqlog, "pagecode"), "2");
    EXPECT_EQ(page->dataSource().size(), 4u);
    EXPECT_EQ(page->page(), 2);
}

TEST_F(UserCentreListsTest, ReplyOfAReplacedListIsDropped) {
    // The first tab's list answers late, after the second tab's.
    channelServer->queueReply(
        e::sdkhomeGetdjqlog,
        reply(R"({"a":1,"c":{"lists":[{"money":"7"}],"now_page":1,"total_page":1}})", 200, 400));
    // The second tab's two rows, answered at once.
    channelServer->setReply(e::sdkhomePaydjqlog,
                            R"({"a":1,"c":{"lists":[{"money":"3"},{"money":"4"}],"now_page":1,"total_page":1}})");
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    driver.tap(page->twoBtn());
    // Waiting for both paths means the late first-tab reply has arrived too.
    waitForRequests(e::sdkhomePaydjqlog);
    waitForRequests(e::sdkhomeGetdjqlog);
    driver.layout();
    ASSERT_EQ(page->dataSource().size(), 2u);
    // The rows are the second tab's, shown with a minus.
    EXPECT_EQ(cellAt<VTSuBillCell>(*page, 0)->numL()->text(), "-3");
}

// A bill's amount goes through the one money formatter: what is no amount shows as a figure
// not known, never as sent ("+0x10", "+1e300", "+inf", "+1" for true), nor as a bare sign.
TEST_F(UserCentreListsTest, BillAmountsAreShownAsMoneyOrAsNotKnown) {
    struct Case {
        const char* money;  // the row's "money" as JSON; nullptr: none
        const char* shown;
    } cases[] = {
        {R"("5")", "+5"},     {"5", "+5"},        {R"("12.50")", "+12.50"}, {R"("0x10")", "--"},
        {R"("1e300")", "--"}, {R"("inf")", "--"}, {"1e300", "--"},          {R"("")", "--"},
        {"null", "--"},       {nullptr, "--"},       {"true", "--"},           {"false", "--"},
    };
    std::string rows;
    // Joins one row per case; a null money leaves the key out of the row.
    for (const Case& c : cases)
        rows += std::string(rows.empty() ? "" : ",") + R"({"time":"t","remark":"r")" +
                (c.money ? std::string(R"(,"money":)") + c.money : std::string()) + "}";
    channelServer->setReply(e::sdkhomeGetdjqlog,
                            R"({"a":1,"c":{"lists":[)" + rows + R"(],"now_page":1,"total_page":1}})");
    auto page = openFromHome<VTSuBillVC>(&VTSuUserVC::goToBillVc);
    ASSERT_TRUE(page);
    landPage(e::sdkhomeGetdjqlog, 1);
    // One row per case, in the cases' order.
    ASSERT_EQ(page->dataSource().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cellAt<VTSuBillCell>(*page, static_cast<long>(i))->numL()->text(), cases[i].shown)
            << (cases[i].money ? cases[i].money : "(none)");
}

// ---- claimable vouchers

constexpr const char* kVouchers =
    R"({"a":1,"c":{"data":[{"cid":31,"coupon_money":"5","pay_money":"50","gamename":"示例","time":"今日","is_get":"0"},)"
    R"({"cid":"32","coupon_money":8,"is_get":"1"},{"cid":33,"coupon_money":"10","pay_money":100,"is_get":0}]}})";

TEST_F(UserCentreListsTest, ClaimOneOrAllVouchers) {
    // Three vouchers mixing numeric and string ids, amounts and claimed flags; the second is
    // already claimed.
    channelServer->setReply(e::sdkdetailxiaoCouponlists, kVouchers);
    auto page = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
    ASSERT_TRUE(page);
    landPage(e::sdkdetailxiaoCouponlists, 1);
    EXPECT_EQ(page->navTitleL()->text(), "抵扣券领取");
    auto list = channelServer->lastRequest(e::sdkdetailxiaoCouponlists);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->keyProblem, "");
    EXPECT_EQ(list->field("cpsId"), "agent7");
    EXPECT_EQ(list->field("gid"), "88");
    ASSERT_EQ(page->dataSource().size(), 3u);
    // Unclaimed rows are 110 points high and a claimed one is 0.
    EXPECT_EQ(heightAt(*page, 0), 110);
    EXPECT_EQ(heightAt(*page, 1), 0) << "a claimed voucher keeps its place without height";
    EXPECT_EQ(heightAt(*page, 2), 110);
    auto hidden = page->cellForRowAtIndexPath(*page->tableView(), {0, 1});
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isHidden());
    // The claim list is a single page, so the footer reads no-more-data at once.
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
    auto cell = cellAt<VTSuCouponCell>(*page, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->moneyL()->text(), "5");
    EXPECT_EQ(cell->manL()->text(), "满50元可用");
    EXPECT_EQ(cell->showL()->text(), "适用于《示例》");
    ASSERT_TRUE(cellAt<VTSuCouponCell>(*page, 2));
    EXPECT_EQ(cellAt<VTSuCouponCell>(*page, 2)->showL()->text(), "适用于《》") << "a missing value shows empty";

    // A refused claim leaves the voucher claimable.
    channelServer->queueReply(e::sdkdetailxiaoGetcoupon, reply(R"({"a":0,"b":"已领完"})"));
    driver.tap(page->tableView()->cellForRowAtIndexPath({0, 2}));
    landPage(e::sdkdetailxiaoGetcoupon, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"已领完"});
    EXPECT_EQ(heightAt(*page, 2), 110);

    // The claim sends the row's id as "31", whether the reply gave it as a number or a string.
    driver.tap(page->tableView()->cellForRowAtIndexPath({0, 0}));
    landPage(e::sdkdetailxiaoGetcoupon, 2);
    auto claim = channelServer->lastRequest(e::sdkdetailxiaoGetcoupon);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->keyProblem, "");
    EXPECT_EQ(claim->field("cid"), "31");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"已领完", "领取成功"}));
    EXPECT_EQ(heightAt(*page, 0), 0) << "the claimed row collapses";
    EXPECT_EQ(heightAt(*page, 2), 110) << "the others stay";

    // Claim all empties the list without asking the list again.
    driver.tapText("一键领取");
    landPage(e::sdkdetailxiaoGetcouponall, 1);
    EXPECT_EQ(sent(e::sdkdetailxiaoGetcouponall, "gid"), "88");
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(channelServer->count(e::sdkdetailxiaoCouponlists), 1) << "claiming all does not ask the list again";
}

// Only a whole number above 0 (or its digits) names a voucher: one with any other id is
// claimed by nobody (sent, a word or a fraction went out as voucher "0", which asks for
// every voucher elsewhere, or as another voucher's id). Its tap tells the player so and
// sends nothing; a voucher with a valid id is claimed by its digits.
TEST_F(UserCentreListsTest, AVoucherWithoutAValidIdIsNotClaimable) {
    // Each id here is no whole number above 0 in digits: a word, a fraction, zero, a negative, an
    // empty or padded string, a boolean, null, an object, and a number too large to hold.
    const char* const ids[] = {R"("abc")", "35.7", "0", R"("0")", "-5", R"("")", R"(" 7")", R"("7a")",
                               "true", "null", R"({"v":7})", R"("99999999999999999999")"};
    std::string list = R"({"a":1,"c":{"data":[)";
    for (const char* id : ids) list += std::string(R"({"cid":)") + id + R"(,"coupon_money":"5","is_get":"0"},)";
    // Adds a row without any id, then two valid rows: "0040" is claimed as 40 and 41.0 as 41.
    list += R"({"coupon_money":"5","is_get":"0"},{"cid":"0040","coupon_money":"5","is_get":"0"},)"
            R"({"cid":41.0,"coupon_money":"5","is_get":"0"}]}})";
    channelServer->setReply(e::sdkdetailxiaoCouponlists, list);
    auto page = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
    ASSERT_TRUE(page);
    landPage(e::sdkdetailxiaoCouponlists, 1);
    const long invalid = static_cast<long>(std::size(ids)) + 1;  // the last without any id
    ASSERT_EQ(page->dataSource().size(), static_cast<std::size_t>(invalid + 2));
    for (long row = 0; row < invalid; ++row) {
        SCOPED_TRACE(row < static_cast<long>(std::size(ids)) ? ids[row] : "no id");
        ui::HUDRecorder::shared().clear();
        page->didSelectRowAtIndexPath(*page->tableView(), {0, row});  // rows below the screen too
        // The claim toast comes a tenth of a second after the tap.
        advance(0.1);
        EXPECT_EQ(toasts(), std::vector<std::string>{"该抵扣券无法领取"});
        EXPECT_EQ(channelServer->count(e::sdkdetailxiaoGetcoupon), 0) << "nothing sent";
        EXPECT_EQ(heightAt(*page, row), 110) << "the voucher stays in the list";
    }
    int claims = 0;
    // Valid rows are claimed one by one, and each sends its id's digits.
    for (const auto& [row, cid] : {std::pair<long, const char*>{invalid, "40"}, {invalid + 1, "41"}}) {
        page->didSelectRowAtIndexPath(*page->tableView(), {0, row});
        landPage(e::sdkdetailxiaoGetcoupon, ++claims);
        EXPECT_EQ(sent(e::sdkdetailxiaoGetcoupon, "cid"), cid);
    }
}

TEST_F(UserCentreListsTest, VoucherRequestsCarryTheSubAccountOnlyWhenOneWasChosen) {
    channelServer->setReply(e::sdkdetailxiaoCouponlists, kVouchers);
    auto home = openHome();
    ASSERT_TRUE(home);
    int round = 0;
    // First without a sub-account, then with id 12; each round opens the claim page again.
    for (const Value& sub : {Value(), Value(12)}) {
        SCOPED_TRACE(sub.description());
        ++round;
        ShareVale::sharedInstance()->setXiaohao_id(sub);
        home->goToCouponVc();
        advance(1);
        auto page = std::dynamic_pointer_cast<VTSuCouponVC>(homeNav()->topViewController());
        ASSERT_TRUE(page);
        // `round` counts the requests on each path, since every round sends one of each.
        landPage(e::sdkdetailxiaoCouponlists, round);
        driver.tap(page->tableView()->cellForRowAtIndexPath({0, 0}));
        landPage(e::sdkdetailxiaoGetcoupon, round);
        page->getAllCoupons();
        landPage(e::sdkdetailxiaoGetcouponall, round);
        for (const char* path : {e::sdkdetailxiaoCouponlists, e::sdkdetailxiaoGetcoupon, e::sdkdetailxiaoGetcouponall}) {
            auto r = channelServer->lastRequest(path);
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->keyProblem, "") << path;
            // The sub-account field is present only when one was chosen, and then it is "12".
            EXPECT_EQ(r->hasField("xiaohao_id"), !sub.isNil()) << path;
            if (!sub.isNil()) EXPECT_EQ(r->field("xiaohao_id"), "12") << path;
        }
        homeNav()->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(UserCentreListsTest, VoucherPageOpensTheBoxOnlyOverTheWebAndItsOwnVouchers) {
    auto page = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
    ASSERT_TRUE(page);
    landPage(e::sdkdetailxiaoCouponlists, 1);
    // Only the https prefix opens; a javascript URL and an empty string open nothing.
    for (const char* box : {"https://box.example/p", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(box);
        device::UrlOpener::shared().reset();
        ShareVale::sharedInstance()->setIosWapBoxUrl(Value(box));
        page->goToBox();
        EXPECT_EQ(device::UrlOpener::shared().opened(),
                  std::string(box).rfind("https", 0) == 0 ? std::vector<std::string>{box} : std::vector<std::string>{});
    }
    driver.tap(page->navBtn());
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VTSuMyCouponVC>(homeNav()->topViewController()));
}

TEST_F(UserCentreListsTest, PickerClaimsForTheChosenSubAccount) {
    auto page = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
    ASSERT_TRUE(page);
    landPage(e::sdkdetailxiaoCouponlists, 1);

    // Every voucher: the picker's own paths, with the game.
    ASSERT_TRUE(driver.tapText("选择小号领取"));
    landPage(e::sdkdetailxiaoAllRecord, 1);
    auto picker = driver.find<VTSuCouponSubView>("VTSuCouponSubView");
    ASSERT_TRUE(picker);
    // The picker for every voucher sends cid "0" with the game id.
    EXPECT_EQ(sent(e::sdkdetailxiaoAllRecord, "cid"), "0");
    EXPECT_EQ(sent(e::sdkdetailxiaoAllRecord, "gid"), "88");
    auto items = picker->collectionView();
    // Two sub-accounts: the first not yet claimed (clear status background), the second claimed
    // (the claimed colour).
    ASSERT_EQ(items->numberOfItemsInSection(0), 2);
    auto unclaimed = std::dynamic_pointer_cast<VTSuCouponSubViewCol>(items->cellForItemAtIndexPath({0, 0}));
    auto claimed = std::dynamic_pointer_cast<VTSuCouponSubViewCol>(items->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(unclaimed && claimed);
    EXPECT_EQ(unclaimed->statusL()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(claimed->statusL()->backgroundColor(), KQExtention::colorWithHexString(VTSuCouponSubViewCol::kClaimedBackground));

    ui::HUDRecorder::shared().clear();
    // Confirming with no sub-account chosen shows a toast and sends nothing.
    ASSERT_TRUE(driver.tapText("确认领取"));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请选择要领取的小号"});
    EXPECT_EQ(channelServer->count(e::sdkdetailxiaoGetcouponall), 0) << "no choice, no request";

    driver.tap(unclaimed);
    // A chosen sub-account's label turns to the selection colour.
    EXPECT_EQ(unclaimed->subL()->textColor(), KQExtention::colorWithHexString("#4958A7"));
    ASSERT_TRUE(driver.tapText("确认领取"));
    landPage(e::sdkdetailxiaoGetcouponall, 1);
    auto all = channelServer->lastRequest(e::sdkdetailxiaoGetcouponall);
    EXPECT_EQ(all->keyProblem, "");
    EXPECT_EQ(all->field("cid"), "0");
    EXPECT_EQ(all->field("gid"), "88");
    // The chosen first sub-account goes out as "1".
    EXPECT_EQ(all->field("xiaohao_id"), "1");
    EXPECT_EQ(toasts().back(), "领取成功");
    EXPECT_FALSE(picker->superview()) << "a successful claim closes the picker";
    EXPECT_FALSE(driver.find<VTSuCouponSubView>("VTSuCouponSubView"));
    // Recorded after the picker closes, to check later that the single-voucher picker's cover
    // leaves no extra view.
    const std::size_t pageViews = page->view()->subviews().size();

    // One voucher: its own paths, without the game.
    page->showCouponSubView("31");
    // The single-voucher picker asks its own record path with the voucher's id.
    landPage(e::sdkdetailxiaoRecord, 1);
    EXPECT_EQ(sent(e::sdkdetailxiaoRecord, "cid"), "31");
    picker = driver.find<VTSuCouponSubView>("VTSuCouponSubView");
    ASSERT_TRUE(picker);
    // Chooses the second sub-account and confirms directly through doGet; it goes out as "2" with
    // cid 31.
    driver.tap(picker->collectionView()->cellForItemAtIndexPath({0, 1}));
    picker->doGet();
    landPage(e::sdkdetailxiaoGetcoupon, 1);
    auto one = channelServer->lastRequest(e::sdkdetailxiaoGetcoupon);
    EXPECT_EQ(one->field("cid"), "31");
    EXPECT_EQ(one->field("xiaohao_id"), "2");
    // A single-voucher claim carries no game id.
    EXPECT_FALSE(one->hasField("gid"));
    EXPECT_EQ(page->view()->subviews().size(), pageViews) << "the cover goes with the picker";
}

// ---- my vouchers

TEST_F(UserCentreListsTest, MyVouchersByStatusTab) {
    auto page = openMyVouchers();
    ASSERT_TRUE(page);
    landPage(e::sdkhomexiaoMycoupon, 1);
    EXPECT_EQ(page->navTitleL()->text(), "我的抵扣券");
    auto first = channelServer->lastRequest(e::sdkhomexiaoMycoupon);
    EXPECT_EQ(first->keyProblem, "");
    // The first tab is status "1", page 1.
    EXPECT_EQ(first->field("status"), "1");
    EXPECT_EQ(first->field("pagecode"), "1");

    auto cell = cellAt<VTSuMyCouponCell>(*page, 0);
    ASSERT_TRUE(cell);
    const auto& money = cell->moneyL()->attributedText();
    ASSERT_TRUE(money);
    EXPECT_EQ(money->string(), "¥10");
    ASSERT_TRUE(money->attributesAt(0).font);
    EXPECT_EQ(money->attributesAt(0).font->pointSize, 20) << "the sign is set in system font 20";
    EXPECT_FALSE(money->attributesAt(1).font) << "the amount keeps the label's font";
    EXPECT_EQ(cell->manL()->text(), "满100可用");
    EXPECT_EQ(cell->showL()->text(), "满100减10");
    EXPECT_EQ(cell->nameL()->text(), "示例游戏可用");
    EXPECT_EQ(cell->timeL()->text(), "2027-01-31到期");
    // Rows of the first tab use background 1; the other tabs use background 0.
    EXPECT_NE(cell->bgPic()->image()->name().find("vt_tab_myCouponBg1"), std::string::npos);

    pullFooter(*page);
    landPage(e::sdkhomexiaoMycoupon, 2);
    EXPECT_EQ(sent(e::sdkhomexiaoMycoupon, "pagecode"), "2");
    // Two pages land, and the second ends paging.
    EXPECT_EQ(page->dataSource().size(), 2u * devserver::channelusercentre::kPageSize);
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);

    struct Tab {
        const char* title;
        const char* status;
    };
    int asked = 2;
    // Each other tab asks its status from page 1: "已使用" sends 2 and "不可用" sends 0.
    for (const Tab& tab : {Tab{"已使用", "2"}, Tab{"不可用", "0"}}) {
        SCOPED_TRACE(tab.title);
        ASSERT_TRUE(driver.tapText(tab.title));
        landPage(e::sdkhomexiaoMycoupon, ++asked);
        EXPECT_EQ(page->status(), tab.status);
        EXPECT_EQ(sent(e::sdkhomexiaoMycoupon, "status"), tab.status);
        EXPECT_EQ(sent(e::sdkhomexiaoMycoupon, "pagecode"), "1");
        EXPECT_NE(cellAt<VTSuMyCouponCell>(*page, 0)->bgPic()->image()->name().find("vt_tab_myCouponBg0"),
                  std::string::npos);
        // Tapping the now-selected tab again must not ask again.
        driver.tap(page->nowBtn());
        settle();
        EXPECT_EQ(channelServer->count(e::sdkhomexiaoMycoupon), asked) << "the selected tab again sends nothing";
    }

    // A voucher without values shows its figures as not known, not as broken sentences.
    channelServer->setReply(e::sdkhomexiaoMycoupon, R"({"lists":[{}],"now_page":1,"total_page":1})");
    // A header refresh asks page 1 with the tab's status.
    page->tableViewDidTriggerHeaderRefresh();
    landPage(e::sdkhomexiaoMycoupon, ++asked);
    cell = cellAt<VTSuMyCouponCell>(*page, 0);
    // Every missing figure is shown as "--" inside its sentence, and a missing date leaves only
    // the suffix.
    EXPECT_EQ(cell->moneyL()->attributedText()->string(), "¥--");
    EXPECT_EQ(cell->manL()->text(), "满--可用");
    EXPECT_EQ(cell->showL()->text(), "满--减--");
    EXPECT_EQ(cell->timeL()->text(), "到期");
}

// A refused voucher list ("a" other than 1) says the server's text, or 服务器错误, and
// keeps what the page showed: never an empty list that reads as all loaded. A list that
// carries "a" 1 is a list like one that carries none.
TEST_F(UserCentreListsTest, ARefusedVoucherListSaysWhyAndKeepsWhatWasShown) {
    // The first list is already refused as the page opens.
    channelServer->setReply(e::sdkhomexiaoMycoupon, R"({"a":0,"b":"登录已过期"})");
    auto claim = openFromHome<VTSuCouponVC>(&VTSuUserVC::goToCouponVc);
    ASSERT_TRUE(claim);
    ui::HUDRecorder::shared().clear();
    driver.tap(claim->navBtn());
    advance(1);
    auto page = std::dynamic_pointer_cast<VTSuMyCouponVC>(homeNav()->topViewController());
    ASSERT_TRUE(page);
    landPage(e::sdkhomexiaoMycoupon, 1);
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"登录已过期"});
    // The refused first load leaves nothing shown, and the footer does not claim all is loaded.
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_NE(footerState(*page), ui::RefreshState::NoMoreData) << "nothing reads as all loaded";

    // The same list with "a":1 lands like one without it.
    channelServer->setReply(e::sdkhomexiaoMycoupon,
                            R"({"a":1,"lists":[{"coupon_money":"10"},{"coupon_money":"5"}],"now_page":1,)"
                            R"("total_page":2})");
    page->tableViewDidTriggerHeaderRefresh();
    landPage(e::sdkhomexiaoMycoupon, 2);
    ASSERT_EQ(page->dataSource().size(), 2u);
    // Recorded, so each refusal below must leave the footer exactly as this good load set it.
    const ui::RefreshState footer = footerState(*page);

    int asked = 2;
    struct Refusal {
        const char* reply;
        const char* toast;
    };
    // A refusal with a text and an empty list still counts as a refusal. An "a" of "0" without b
    // and an "a" of -1 whose b is no text both fall back to the server-error text.
    for (const Refusal& r : {Refusal{R"({"a":0,"b":"服务器繁忙","lists":[]})", "服务器繁忙"},
                             Refusal{R"({"a":"0"})", "服务器错误"}, Refusal{R"({"a":-1,"b":{"x":1}})", "服务器错误"}}) {
        SCOPED_TRACE(r.reply);
        ui::HUDRecorder::shared().clear();
        channelServer->setReply(e::sdkhomexiaoMycoupon, r.reply);
        page->tableViewDidTriggerHeaderRefresh();
        landPage(e::sdkhomexiaoMycoupon, ++asked);
        settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{r.toast});
        // The two rows of the last good load stay, down to the second row's amount.
        EXPECT_EQ(page->dataSource().size(), 2u);
        EXPECT_EQ(cellAt<VTSuMyCouponCell>(*page, 1)->moneyL()->attributedText()->string(), "¥5");
        EXPECT_EQ(footerState(*page), footer);
    }
}

// A tab shows its own vouchers or none: the previous tab's rows go when another tab is
// tapped, so a refused tab shows the refusal's text over an empty list (no footer saying
// all is loaded), and a tab tapped again later shows its rows anew.
TEST_F(UserCentreListsTest, ARefusedTabShowsNoOtherTabsVouchers) {
    // Only the status "2" tab is refused; the other tabs get the server's usual list.
    channelServer->setReplyWhen(e::sdkhomexiaoMycoupon, "status", "2", reply(R"({"a":0,"b":"登录已过期"})"));
    auto page = openMyVouchers();
    ASSERT_TRUE(page);
    landPage(e::sdkhomexiaoMycoupon, 1);
    settle();
    const std::size_t usable = page->dataSource().size();
    ASSERT_GT(usable, 0u);
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<long>(usable));

    ui::HUDRecorder::shared().clear();
    ASSERT_TRUE(driver.tapText("已使用"));
    // Rows go on the tap itself, before the new tab's reply comes.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0) << "no usable voucher waits under 已使用";
    landPage(e::sdkhomexiaoMycoupon, 2);
    settle();
    EXPECT_EQ(sent(e::sdkhomexiaoMycoupon, "status"), "2");
    EXPECT_EQ(toasts(), std::vector<std::string>{"登录已过期"});
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(driver.findByText("满100减10")) << "no row of the usable tab shows";
    // The refused tab's empty list must not read as all loaded.
    EXPECT_NE(footerState(*page), ui::RefreshState::NoMoreData);

    // Going back to the first tab asks it again and shows its rows anew.
    ASSERT_TRUE(driver.tapText("可用"));
    landPage(e::sdkhomexiaoMycoupon, 3);
    settle();
    EXPECT_EQ(page->dataSource().size(), usable);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<long>(usable));
}

// A voucher's amount is read whole on its stub: a long one shrinks (to 13 points at the
// least), sign and figures alike, and is never cut; a short one keeps the design's sizes.
TEST(UserCentreRows, AVoucherAmountIsReadWholeOnItsStub) {
    // A cell from its nib, outside any table; setModel fills and sizes its labels.
    auto cell = std::static_pointer_cast<VTSuMyCouponCell>(VTSuMyCouponCell::makeNib());
    for (const char* amount : {"10", "1000.50", "99999999.99"}) {
        SCOPED_TRACE(amount);
        // pay_money is long in every pass, so the condition label is tested at its widest.
        cell->setModel(VTSuCouponModel::modelWithDic(
            Value::dictionary({{"coupon_money", amount}, {"pay_money", "99999999.99"}})));
        auto money = cell->moneyL();
        const auto& text = money->attributedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), std::string("¥") + amount);
        // The text measured at the label's current font must fit the label's width.
        const double width = ui::TextMeasurer::current().attributedSize(*text, 0, money->font()).width;
        EXPECT_LE(width, money->bounds().width()) << "the amount fits its label";
        EXPECT_FALSE(money->isTruncated());
        // The font may shrink, but never below 13 points; the small tolerance allows for
        // floating-point shrink results.
        EXPECT_GE(money->font().pointSize, 13 - 1e-9);
        // A short amount keeps 26 points for the figures and 20 for the sign.
        if (std::string(amount) == "10") {
            EXPECT_EQ(money->font().pointSize, 26);
            EXPECT_EQ(text->attributesAt(0).font->pointSize, 20);
        }
        EXPECT_FALSE(cell->manL()->isTruncated()) << cell->manL()->text();
    }
}

TEST(UserCentreRows, VoucherRowsFollowTheTablesRealWidth) {
    // Two table widths; each cell is set to that width and laid out.
    for (double width : {320.0, 414.0}) {
        auto mine = std::static_pointer_cast<VTSuMyCouponCell>(VTSuMyCouponCell::makeNib());
        mine->setFrame({0, 0, width, mine->frame().size.height});
        mine->layoutIfNeeded();
        // The background ends 15 points from the right edge and the amount 30 points from it, at
        // every width.
        EXPECT_DOUBLE_EQ(mine->bgPic()->frame().maxX(), width - 15) << width;
        EXPECT_DOUBLE_EQ(mine->moneyL()->frame().maxX(), width - 30) << "the amount keeps the right edge";
        auto claim = std::static_pointer_cast<VTSuCouponCell>(VTSuCouponCell::makeNib());
        claim->setFrame({0, 0, width, claim->frame().size.height});
        claim->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(claim->bgPic()->frame().maxX(), width - 15) << width;
        // The claim cell's text must end within its background's right edge.
        EXPECT_LE(claim->showL()->frame().maxX(), width - 15) << width;
    }
}

}  // namespace
