// The user centre's message centre, game bookings, welfare tab container and welfare page
// against the channel server's stand-in, each opened as the player opens it: the message
// centre and the bookings from the home page's shortcuts, the container from the tab bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/HUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/render/ViewRenderer.h"
#include "sdk/channel/community/Community.h"
#include "sdk/channel/community/VTSuWelfareVC.h"
#include "sdk/channel/community/VTWelfareVC.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/usercentre/VTSuOrderVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "sdk/channel/usercentre/VTUserMsgVC.h"
#include "tests/sdk/channel/community/CommunityFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

using UserCentreCommunityTest = testsupport::CommunityTest;

// Two messages on page 1 of a count of 3: id 7 has status "0" and so shows as unread with its dot,
// and id 8 has status "1" with no content or addtime. The tests read "allnum" as the number of
// pages, not of messages.
constexpr const char* kMessages =
    R"({"a":1,"c":[{"id":7,"status":"0","title":"维护公告","content":"今晚维护","addtime":"12-01",)"
    R"("url":"https://news.example/7"},{"id":8,"status":"1","title":"已读","url":"https://news.example/8"}],)"
    R"("nowpage":1,"allnum":3})";

// ---- messages

TEST_F(UserCentreCommunityTest, MessagesPageByNowpageAndAllnum) {
    // The list reply is set before the page opens, so the page's first request, sent as it
    // appears, already gets it.
    channelServer->setReply(e::mynewsListnews, kMessages);
    // openShortcut also answers the home page's summary with an unread count of 0, opens the home
    // page, and taps the shortcut carrying this tag.
    auto page = openShortcut<VTUserMsgVC>(VTSuUserVC::kMessageTag);
    ASSERT_TRUE(page);
    // Waits until the server has had one list request, then lays out so the table's cells exist
    // before they are read.
    land(e::mynewsListnews, 1);
    EXPECT_EQ(page->navTitleL()->text(), "消息中心");
    auto sent = channelServer->lastRequest(e::mynewsListnews);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("channel"), "agent7");
    // The first load always asks for page 1.
    EXPECT_EQ(sent->field("pagecode"), "1");
    ASSERT_EQ(page->dataSource().size(), 2u);
    // totalPage is taken from the reply's "allnum" of 3, not from the two rows that came.
    EXPECT_EQ(page->totalPage(), 3);
    // With page 1 of 3 loaded, the footer stays Idle and a pull up can still ask for more.
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle) << "page 1 of 3: more to load";
    auto unread = std::dynamic_pointer_cast<VTUserMsgCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    auto read = std::dynamic_pointer_cast<VTUserMsgCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(unread && read);
    EXPECT_EQ(unread->nameL()->text(), "维护公告");
    EXPECT_EQ(unread->showL()->text(), "今晚维护");
    EXPECT_FALSE(unread->pointView()->isHidden());
    EXPECT_TRUE(read->pointView()->isHidden());
    // Message 8 has no "addtime", so its time label is expected to be empty.
    EXPECT_EQ(read->timeL()->text(), "") << "a missing value shows empty";

    // The next reply says "nowpage" 3 and "allnum" 9. The test expects the count of 3 from the
    // first page to stay, and the list to end once this page lands.
    channelServer->setReply(e::mynewsListnews, R"({"a":1,"c":[{"id":9}],"nowpage":3,"allnum":9})");
    // Starting the footer's refresh by hand asks for the next page, which is page 2 here, as a
    // pull up would.
    page->tableView()->refreshFooter()->beginRefreshing();
    land(e::mynewsListnews, 2);
    // The asked page counts on from the first: 1, then 2.
    EXPECT_EQ(channelServer->lastRequest(e::mynewsListnews)->field("pagecode"), "2");
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(page->totalPage(), 3) << "a next page keeps the page count";
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
    EXPECT_EQ(page->tableView()->refreshFooter()->stateLabel()->text(), VTRefreshViewController::kNoMoreDataTitle);
}

// A page count that says more pages than come: each pull up at the end of the list asks
// for one next page, however long the content glides or springs back after it, and the
// first page that comes empty ends the list.
TEST_F(UserCentreCommunityTest, EachPullAsksOnePageAndAnEmptyPageEndsTheMessages) {
    // Builds a reply with `count` read messages numbered from `from`. For example, (21, 1, 2)
    // gives one message, id 21, as page 2. Every reply claims 39 pages, so only an empty page can
    // end the list.
    auto messages = [](int from, int count, int nowpage) {
        std::string rows;
        for (int i = from; i < from + count; ++i)
            rows += std::string(i > from ? "," : "") + R"({"id":)" + std::to_string(i) +
                    R"(,"status":"1","title":"消息)" + std::to_string(i) + R"("})";
        return R"({"a":1,"c":[)" + rows + R"(],"nowpage":)" + std::to_string(nowpage) + R"(,"allnum":39})";
    };
    // The two queued replies answer the first two list requests in turn, 20 rows and then 1 row.
    // The reply set next answers every later request with an empty page 3.
    channelServer->queueReply(e::mynewsListnews, reply(messages(1, 20, 1)));
    channelServer->queueReply(e::mynewsListnews, reply(messages(21, 1, 2)));
    channelServer->setReply(e::mynewsListnews, R"({"a":1,"c":[],"nowpage":3,"allnum":39})");
    auto page = openShortcut<VTUserMsgVC>(VTSuUserVC::kMessageTag);
    ASSERT_TRUE(page);
    land(e::mynewsListnews, 1);
    // Twenty rows fill more than the table's height, so the content can be scrolled to its end.
    ASSERT_EQ(page->dataSource().size(), 20u);
    auto table = page->tableView();
    // The table's area in window points, since the driver drags in screen coordinates.
    const ui::Rect area = table->convertRectToView(table->bounds(), nullptr);
    auto pullAtTheEnd = [&] {
        // The drag starts at the bottom of the content, so it pulls past the end instead of
        // scrolling the list.
        table->setContentOffset(table->maximumContentOffset());
        // Drags from 40 points above the table's bottom to 40 below its top, in 10 steps over 0.2
        // s.
        driver.drag({area.midX(), area.maxY() - 40}, {area.midX(), area.minY() + 40}, 10, 0.2);
        // The glide and the spring back, a reply landing as soon as it comes.
        for (int i = 0; i < 60; ++i) {
            // Sixty steps of 0.05 s give 3 s of glide and spring back. After each step every
            // request in flight is let land, so a reply can arrive in the middle of the motion.
            advance(0.05);
            waitFor([] { return HOBSdpNetTool::sharedTool()->requestsInFlight() == 0; });
        }
        // Lets any animation still running end before the counts are read.
        settle();
    };
    struct Pull {
        int requests;
        std::size_t rows;
        ui::RefreshState footer;
    };
    // The first pull asks for page 2 and gets one row, 21 in all, with the footer still Idle. The
    // second asks for page 3, which comes empty and ends the list. The third sends no request, so
    // the count stays at 3.
    for (const Pull& pull : {Pull{2, 21, ui::RefreshState::Idle}, Pull{3, 21, ui::RefreshState::NoMoreData},
                             Pull{3, 21, ui::RefreshState::NoMoreData}}) {
        SCOPED_TRACE(pull.requests);
        pullAtTheEnd();
        EXPECT_EQ(channelServer->count(e::mynewsListnews), pull.requests) << "one page a pull";
        EXPECT_EQ(page->dataSource().size(), pull.rows);
        EXPECT_EQ(footerState(*page), pull.footer);
    }
    // The last request asked for page 3, the empty one.
    EXPECT_EQ(channelServer->lastRequest(e::mynewsListnews)->field("pagecode"), "3");
    EXPECT_EQ(table->refreshFooter()->stateLabel()->text(), VTRefreshViewController::kNoMoreDataTitle);
}

// A message's title of any length opens its web page under a bar whose title stands
// between the back arrow and the bar's end, cut to the room, whichever way the game was
// turned when the user centre opened (the centre shows in portrait).
TEST_F(UserCentreCommunityTest, ALongMessageTitleIsCutToTheWebPagesBar) {
    // Repeats the phrase until the title holds at least 184 UTF-16 units, then cuts it to exactly
    // 184.
    std::string title;
    while (foundation::utf16::length(title) < 184) title += "新服开启庆典活动火热进行中，首充双倍、累计充值豪华好礼等你来领取";
    title = foundation::utf16::substringTo(title, 184);
    // The same checks run once with the game in portrait and once in landscape when the centre
    // opens.
    for (auto orientation : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(ui::orientationName(orientation));
        // turnTo sets the screen's profile to the orientation and rebuilds the floating button and
        // the root controller, so the centre opens under that profile.
        turnTo(orientation);
        channelServer->setReply(e::mynewsListnews, R"({"a":1,"c":[{"id":7,"status":"1","title":")" + title +
                                                       R"(","url":"https://news.example/7"}],"nowpage":1,"allnum":1})");
        // The list count is read before opening, so land waits for this round's request and not an
        // earlier one.
        const int lists = channelServer->count(e::mynewsListnews);
        auto page = openShortcut<VTUserMsgVC>(VTSuUserVC::kMessageTag);
        ASSERT_TRUE(page);
        // This round's single list request is expected to make the count one higher.
        land(e::mynewsListnews, lists + 1);
        // Tapping the only row pushes its web page onto the home's navigation stack.
        tapRow(driver, *page, 0);
        advance(1);
        driver.layout();
        auto web = std::dynamic_pointer_cast<VTSuWebVC>(homeNav()->topViewController());
        ASSERT_TRUE(web);
        // The web page carries the whole title, though the bar shows it cut.
        EXPECT_EQ(web->name(), title);
        auto bar = homeNav()->navigationBar();
        auto shown = std::dynamic_pointer_cast<ui::Label>(bar->titleView());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), title);
        const ui::Rect f = shown->frame();
        // Places the title between the back arrow's right edge and the bar's safe right edge, and
        // more than half the bar wide.
        EXPECT_GE(f.minX(), web->backBtn()->frame().maxX()) << "clear of the back arrow";
        EXPECT_LE(f.maxX(), bar->bounds().size.width - bar->safeAreaInsets().right);
        EXPECT_GE(f.minX(), bar->safeAreaInsets().left);
        EXPECT_GT(f.size.width, bar->bounds().size.width / 2);
        // One displayed line, starting with the title's first characters and marked as truncated,
        // means the title is cut at its end.
        ASSERT_EQ(shown->displayedLines().size(), 1u);
        EXPECT_EQ(shown->displayedLines()[0].rfind("新服开启", 0), 0u) << "the title's start shows";
        EXPECT_TRUE(shown->isTruncated());
        // The centre is closed so the next orientation opens a new one.
        closeCentre();
        settle();
    }
}

TEST_F(UserCentreCommunityTest, UnreadMessageOpensItsPageAndLowersTheBadgeOnce) {
    struct Case {
        int unread;
        const char* badge;  // nullptr: hidden after the read
    };
    // Three unread messages drop to "2" after one is read. One unread drops to none, and the badge
    // is hidden.
    for (const Case& c : {Case{3, "2"}, Case{1, nullptr}}) {
        SCOPED_TRACE(c.unread);
        // The list reply is set again at the start of each round.
        channelServer->setReply(e::mynewsListnews, kMessages);
        const int lists = channelServer->count(e::mynewsListnews);
        const int marks = channelServer->count(e::mynewsNews);
        // The unread count goes into the home summary's "weidu" field, which feeds the badge.
        auto page = openShortcut<VTUserMsgVC>(VTSuUserVC::kMessageTag, c.unread);
        ASSERT_TRUE(page);
        land(e::mynewsListnews, lists + 1);
        // Two quick taps on the same unread message before the server answers.
        channelServer->setReply(e::mynewsNews, reply(R"({"a":1,"b":"ok"})", 300));
        tapRow(driver, *page, 0);
        advance(1);
        auto web = std::dynamic_pointer_cast<VTSuWebVC>(homeNav()->topViewController());
        ASSERT_TRUE(web);
        EXPECT_EQ(web->name(), "维护公告");
        EXPECT_EQ(web->url(), "https://news.example/7");
        // Expects the message's web page to report isShowSuperVc as true.
        EXPECT_TRUE(web->isShowSuperVc());
        // Back to the list for a second tap on the same message.
        homeNav()->popViewControllerAnimated(false);
        advance(1);
        tapRow(driver, *page, 0);
        advance(1);
        // Both taps on the message send a mark request, yet the badge is expected to go down by
        // one only.
        land(e::mynewsNews, marks + 2);
        auto mark = channelServer->lastRequest(e::mynewsNews);
        EXPECT_EQ(mark->keyProblem, "");
        // The mark names the message by its id, 7, together with the player's username.
        EXPECT_EQ(mark->field("id"), "7");
        EXPECT_EQ(mark->field("username"), "player01");
        if (c.badge)
            EXPECT_EQ(home->msgNumL()->text(), c.badge) << "the badge goes down once for one message";
        else
            EXPECT_TRUE(home->msgNumL()->isHidden());
        // Once marked, the first row's unread dot is hidden.
        EXPECT_TRUE(std::dynamic_pointer_cast<VTUserMsgCell>(page->tableView()->cellForRowAtIndexPath({0, 0}))
                        ->pointView()
                        ->isHidden());
        // A read message opens its page and sends no mark.
        homeNav()->popToRootViewControllerAnimated(false);
        advance(1);
        driver.tap(home->btnsView()->viewWithTag(VTSuUserVC::kMessageTag));
        advance(1);
        page = std::dynamic_pointer_cast<VTUserMsgVC>(homeNav()->topViewController());
        ASSERT_TRUE(page);
        land(e::mynewsListnews, lists + 2);
        // Row 1 is message 8, whose status "1" marks it as read.
        tapRow(driver, *page, 1);
        advance(1);
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<VTSuWebVC>(homeNav()->topViewController()));
        // The mark count stays where the first tap left it: a read message sends none.
        EXPECT_EQ(channelServer->count(e::mynewsNews), marks + 2);
        closeCentre();
    }
}

// ---- bookings

// A booking's discount tag shows within its row, in portrait and in landscape: as wide as
// its text where the row has room (a tag of 9 characters and more reaches left from the
// row's right edge), at most half the row and cut with "…" beyond; the name ends short of it.
TEST_F(UserCentreCommunityTest, BookingDiscountTagsStayWithinTheRowAndClearOfTheName) {
    // A discount text far longer than half a row at either width.
    const std::string endless = "首充0.1折送VIP再送648元大礼包限时三天每日登录再领豪华元宝礼盒一份";
    // A portrait-wide row of 375 points and a landscape-wide row of 812 points.
    for (const double width : {375.0, 812.0}) {
        for (const std::string& discount : {std::string("0.1折"), std::string("首充0.1折送VIP"), endless}) {
            SCOPED_TRACE(std::to_string(width) + " " + discount);
            auto cell = std::dynamic_pointer_cast<VTSuOrderCell>(VTSuOrderCell::makeNib());
            ASSERT_TRUE(cell);
            // The row is sized by hand and its content view matched to it, since no table lays
            // this cell out.
            cell->setFrame({0, 0, width, VTSuBookingListVC::kRowHeight});
            cell->contentView()->setFrame(cell->bounds());
            auto model = std::make_shared<VTSuOrderModel>();
            model->setGamename(Value("新游1"));
            model->setBox_discount(Value(discount));
            cell->setModel(model);
            cell->layoutIfNeeded();
            auto tag = cell->tagL();
            const ui::Rect f = tag->frame();
            EXPECT_FALSE(tag->isHidden());
            EXPECT_GE(f.minX(), 0);
            // The tag keeps a 15-point margin from the row's right edge.
            EXPECT_LE(f.maxX(), width - 15);
            // The tag is at most half the row minus 15, and never less than 60: 172.5 points at
            // 375 wide, 391 at 812.
            EXPECT_LE(f.size.width, std::max(60.0, width / 2 - 15));
            EXPECT_EQ(tag->numberOfLines(), 1);
            const double text = tag->sizeThatFits({0, 0}).width;
            // The endless text fits in 391 points at 812 wide, so only at 375 wide is it expected
            // to be cut.
            if (discount != endless || width > 800) EXPECT_GE(f.size.width, text) << "the tag shows whole";
            else EXPECT_LT(f.size.width, text) << "the tag is cut at half the row";
            EXPECT_LE(cell->nameL()->frame().maxX(), f.minX()) << "the name ends short of the tag";
            // A short tag starts 75 points from the right: at 300 in a 375-point row, at 737 in an
            // 812-point row.
            if (discount == "0.1折") EXPECT_EQ(f.minX(), width - 75) << "a short tag keeps its place";
        }
    }
}

TEST_F(UserCentreCommunityTest, BookingRowsShowTheirTagsAndOpenTheBox) {
    // Row 0 has a pic1 that is no address, a welfare text, a size, a player count, five fuli and a
    // discount. Row 1 has one fuli. Row 2 has no fuli and no name.
    channelServer->setReply(
        e::sdkhomeBookinglist,
        R"({"lists":[{"id":1,"gamename":"甲","pic1":"not a url","welfare":"送VIP","gamesize":"1G","downloadnum":12,)"
        R"("fuli":["a","b","c","d","e"],"box_discount":"0.1折"},{"id":2,"gamename":"乙","fuli":["a"]},)"
        R"({"id":3,"fuli":[]}],"now_page":1,"total_page":1})");
    // The box's address that tapping a booking opens.
    ShareVale::sharedInstance()->setIosWapBoxUrl(Value("https://box.example/home"));
    auto page = openShortcut<VTSuOrderVC>(VTSuUserVC::kBookingTag);
    ASSERT_TRUE(page);
    land(e::sdkhomeBookinglist, 1);
    EXPECT_EQ(page->navTitleL()->text(), "游戏预约");
    EXPECT_EQ(channelServer->lastRequest(e::sdkhomeBookinglist)->keyProblem, "");
    // With "total_page" 1, the first page is the last, and the footer shows no more data.
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);

    struct Row {
        long row;
        int tags;
        const char* summary;
    };
    // Row 0 shows three of its five fuli, and its summary joins the welfare text, the size and the
    // player count. Rows without those values keep the spaces and the "人在玩" suffix.
    for (const Row& r : {Row{0, 3, "送VIP 1G 12人在玩"}, Row{1, 1, "  人在玩"}, Row{2, 0, "  人在玩"}}) {
        SCOPED_TRACE(r.row);
        // One cell for every row: each model fills it anew, as a reused cell.
        auto cell = std::dynamic_pointer_cast<VTSuOrderCell>(VTSuOrderCell::makeNib());
        // rowAt gives a pointer to the row's model, which setModel takes by value.
        cell->setModel(*page->rowAt<std::shared_ptr<VTSuOrderModel>>(r.row));
        for (int i = 0; i < VTSuOrderCell::kTagLabels; ++i) {
            // The cell's tag labels carry view tags counting from 10. A label past the model's
            // fuli is expected hidden and emptied.
            auto tag = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(10 + i));
            EXPECT_EQ(tag->isHidden(), i >= r.tags) << i;
            // Each shown fuli is padded with one space on each side, for example " a ".
            EXPECT_EQ(tag->text(), i < r.tags ? " " + std::string(1, static_cast<char>('a' + i)) + " " : "") << i;
        }
        EXPECT_EQ(cell->showL()->text(), r.summary);
    }
    auto reused = std::dynamic_pointer_cast<VTSuOrderCell>(VTSuOrderCell::makeNib());
    reused->setModel(*page->rowAt<std::shared_ptr<VTSuOrderModel>>(0));
    EXPECT_FALSE(reused->tagL()->isHidden());
    // The discount is padded with two spaces on each side.
    EXPECT_EQ(reused->tagL()->text(), "  0.1折  ");
    // pic1 "not a url" leaves the cell's placeholder image in place. The next line checks the
    // placeholder by its name.
    EXPECT_NE(reused->iconView()->image(), nullptr) << "an icon that is no address keeps the placeholder";
    EXPECT_NE(reused->iconView()->image()->name().find("vt_tab_gamePlace"), std::string::npos);
    // Row 1 has no discount, so the same cell filled again must hide the tag and clear its text.
    reused->setModel(*page->rowAt<std::shared_ptr<VTSuOrderModel>>(1));
    EXPECT_TRUE(reused->tagL()->isHidden()) << "a reused cell hides the discount it showed";
    EXPECT_EQ(reused->tagL()->text(), "");

    // Rows 0 and 2 each open the same box address exactly once: the row tapped does not change
    // where it goes.
    for (long row : {0L, 2L}) {
        device::UrlOpener::shared().reset();
        tapRow(driver, *page, row);
        EXPECT_EQ(device::UrlOpener::shared().opened(), std::vector<std::string>{"https://box.example/home"});
    }
    // An address with a file scheme as the box address: the tap opens nothing.
    ShareVale::sharedInstance()->setIosWapBoxUrl(Value("file:///etc/passwd"));
    device::UrlOpener::shared().reset();
    tapRow(driver, *page, 0);
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty()) << "only a web address opens";

    // The bar's button opens the player's own bookings, which load their first page.
    driver.tap(page->navBtn());
    advance(1);
    auto mine = std::dynamic_pointer_cast<VTSuMyOrderVC>(homeNav()->topViewController());
    ASSERT_TRUE(mine);
    land(e::sdkhomeMybookinglist, 1);
    EXPECT_EQ(mine->navTitleL()->text(), "我的预约");
    EXPECT_EQ(channelServer->lastRequest(e::sdkhomeMybookinglist)->field("pagecode"), "1");
}

TEST_F(UserCentreCommunityTest, AMessageTappedTwiceOpensOnePage) {
    channelServer->setReply(e::mynewsListnews, kMessages);
    channelServer->setReply(e::mynewsNews, R"({"a":1,"b":"ok"})");
    auto page = openShortcut<VTUserMsgVC>(VTSuUserVC::kMessageTag, 3);
    ASSERT_TRUE(page);
    land(e::mynewsListnews, 1);
    // The second tap lands while the first one's page slides in.
    for (long row : {0L, 1L}) {
        SCOPED_TRACE(row);
        tapRow(driver, *page, row);
        tapRow(driver, *page, row);
        advance(1);
        settle();
        EXPECT_EQ(homeNav()->viewControllers().size(), 3u);
        homeNav()->popViewControllerAnimated(false);
        advance(1);
    }
    EXPECT_EQ(channelServer->count(e::mynewsNews), 1) << "one mark for the unread message";
}

// ---- the welfare tab's container

TEST_F(UserCentreCommunityTest, ContainerBuildsEachPageOnceWhenFirstShown) {
    // The welfare tab's container opens on segment 0, and the welfare page sends its one request.
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    land(e::sdkdetailFuli, 1);
    const auto& pages = container->childViewControllers();
    // Four child pages. Only page 0, the welfare page, has its view built on the first show.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VTWelfareVC>(pages[0]));
    EXPECT_TRUE(pages[0]->isViewLoaded());
    for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_FALSE(pages[i]->isViewLoaded()) << i;
    auto area = container->scrollView();
    const double width = area->bounds().size.width;
    // The paging area holds the four pages side by side, each as wide as the area.
    EXPECT_EQ(area->contentSize().width, 4 * width);

    // Segment buttons carry view tags from 10 in the container's top bar, one for each page.
    auto segment = [&](long index) { return std::dynamic_pointer_cast<ui::Button>(container->topView()->viewWithTag(10 + index)); };
    // Jumping from segment 0 to 2 builds page 2 only, placed at 2 × width. Page 1, passed on the
    // way, stays unbuilt.
    driver.tap(segment(2));
    advance(1);
    EXPECT_TRUE(pages[2]->isViewLoaded());
    EXPECT_EQ(pages[2]->view()->frame().origin.x, 2 * width);
    EXPECT_FALSE(pages[1]->isViewLoaded()) << "pages passed on the way are not built";
    EXPECT_EQ(container->nowBtn(), segment(2));
    const auto built = pages[2]->view();

    // Tapping the selected segment again leaves the offset at page 2.
    driver.tap(segment(2));
    advance(1);
    EXPECT_EQ(area->contentOffset().x, 2 * width) << "the selected segment again does nothing";

    // Away to page 0 and back to page 2: page 2's view is expected to be the same object, not
    // rebuilt.
    driver.tap(segment(0));
    advance(1);
    driver.tap(segment(2));
    advance(1);
    EXPECT_EQ(pages[2]->view(), built) << "a page shown before is left as it was";
    settle();
    // Through all of this, the welfare page's request count stays at its first 1.
    EXPECT_EQ(channelServer->count(e::sdkdetailFuli), 1) << "the welfare page asked once";

    // A swipe that comes to rest on page 3 moves the segment with it.
    area->setContentOffset({3 * width, 0});
    // The delegate call is made directly, as the end of a swipe would make it after the offset
    // moved to page 3.
    container->scrollViewDidEndDecelerating(*area);
    advance(1);
    EXPECT_EQ(container->nowBtn(), segment(3));
    EXPECT_TRUE(pages[3]->isViewLoaded());
    EXPECT_TRUE(segment(3)->isSelected());
    EXPECT_FALSE(segment(2)->isSelected());
}

TEST_F(UserCentreCommunityTest, ContainerPlacesItsBarBySafeArea) {
    struct Case {
        double bottomInset;
        double barTop;
        double allowance;
    };
    // Without insets, the bar's top is at 85 and 49 points stay free below the area. With a
    // 44-point top inset and a 34-point bottom inset, the bar's top is at 109, 24 lower, and 83
    // points stay free, that is 49 + 34.
    for (const Case& c : {Case{0, 85, 49}, Case{34, 109, 83}}) {
        SCOPED_TRACE(c.bottomInset);
        ui::DeviceProfile profile;
        // Only the second case sets safe-area insets; the first keeps the profile's defaults.
        if (c.bottomInset > 0) profile.safeAreaInsets = {44, 0, c.bottomInset, 0};
        ui::Screen::main().setProfile(profile);
        // The floating button and the root are rebuilt, so the new profile applies to the centre
        // opened next.
        HOBHelperBtn::reset();
        showRoot();
        auto container = openWelfareTab();
        ASSERT_TRUE(container);
        const double height = container->view()->bounds().size.height;
        EXPECT_EQ(container->topView()->frame().origin.y, c.barTop);
        EXPECT_EQ(container->topView()->frame().size.height, 36);
        const ui::Rect area = container->scrollView()->frame();
        // The paging area starts below the 36-point bar and a 21-point gap: at 142 without insets,
        // at 166 with them.
        EXPECT_EQ(area.origin.y, c.barTop + 36 + 21);
        // The space left between the area's bottom and the view's bottom is the allowance.
        EXPECT_EQ(height - area.origin.y - area.size.height, c.allowance);
        settle();
        closeCentre();
    }
}

TEST_F(UserCentreCommunityTest, BackClosesTheCentreAndShowsTheButtonUnlessHidden) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        // isHideSuspend decides whether back brings the floating button back.
        ShareVale::sharedInstance()->setIsHideSuspend(hidden);
        auto container = openWelfareTab();
        ASSERT_TRUE(container);
        // The button is hidden first, so its state after back comes from the back tap alone.
        HOBHelperBtn::shared()->setHidden(true);
        driver.tap(container->backBtn());
        advance(1);
        // Back dismisses the whole user centre, not only the tab.
        EXPECT_FALSE(centre());
        EXPECT_EQ(HOBHelperBtn::shared()->isHidden(), hidden);
        settle();
    }
}

// ---- the welfare page

TEST_F(UserCentreCommunityTest, WelfarePageFillsAndFoldsItsCards) {
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    land(e::sdkdetailFuli, 1);
    auto page = std::dynamic_pointer_cast<VTWelfareVC>(container->childViewControllers()[0]);
    ASSERT_TRUE(page);
    EXPECT_EQ(channelServer->lastRequest(e::sdkdetailFuli)->keyProblem, "");

    // The description label's line height, for the three-line fold below.
    const double line = page->fuliL()->font().lineHeight();
    struct Case {
        const char* name;
        int levels;
        const char* content;  // JSON text of box_content
        bool longText;
    };
    // Up to two levels, the table shows whole and the fold button stays hidden. Up to three lines,
    // the description shows whole. The first case's padding and newlines are expected trimmed.
    const Case cases[] = {
        {"no levels, one line", 0, R"("\n  每日礼包  \n")", false},
        {"two levels, three lines", 2, R"("一\n二\n三")", false},
        {"three levels, four lines", 3, R"("一\n二\n三\n四")", true},
        {"five levels", 5, R"("一\n二\n三\n四\n五")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string levels;
        for (int i = 0; i < c.levels; ++i)
            levels += std::string(i ? "," : "") + R"({"item1":"VIP)" + std::to_string(i + 1) + R"(","item2":"10"})";
        channelServer->setReply(e::sdkdetailFuli, R"({"a":1,"c":{"fanli":"返10%","vipList":[)" + levels +
                                                      R"(],"box_content":)" + c.content + "}}");
        const int before = channelServer->count(e::sdkdetailFuli);
        // loadData asks again and rebuilds the page from this round's reply.
        page->loadData();
        land(e::sdkdetailFuli, before + 1);
        EXPECT_EQ(page->fanliL()->text(), "返10%");
        // One header row ("等级", "充值") comes before the levels, so there are levels + 1 rows.
        const auto rows = static_cast<double>(c.levels + 1);
        ASSERT_EQ(page->dataSource().count(), static_cast<std::size_t>(c.levels + 1));
        EXPECT_EQ(page->dataSource().at(0)["item1"].stringValue(), "等级");
        EXPECT_EQ(page->dataSource().at(0)["item2"].stringValue(), "充值");
        // The table's height constraint is 44 points a row: 44 with no levels, 132 with two.
        EXPECT_EQ(page->tableViewH()->constant(), 44 * rows);
        auto vip = page->vipBtn();
        if (c.levels < 3) {
            EXPECT_TRUE(vip->isHidden());
            EXPECT_EQ(page->tableViewBottom()->constant(), 0);
        } else {
            EXPECT_FALSE(vip->isHidden());
            // From three levels up, the VIP button shows and starts selected, with the table at
            // its full height.
            EXPECT_TRUE(vip->isSelected()) << "a long table starts expanded";
            // The buttons lie below the fold of the page area: their actions run directly.
            page->doVipBtnClick(*vip);
            // Folded, the table is 176 points high, that is four rows of 44. Clicking again
            // restores 44 × rows.
            EXPECT_EQ(page->tableViewH()->constant(), 176);
            page->doVipBtnClick(*vip);
            EXPECT_EQ(page->tableViewH()->constant(), 44 * rows);
        }
        auto fuli = page->fuliL();
        // The trimmed text starts with neither a space nor a newline.
        EXPECT_EQ(fuli->text().front() == ' ' || fuli->text().front() == '\n', false) << "the text is trimmed";
        if (!c.longText) {
            EXPECT_TRUE(page->fuliBtn()->isHidden());
            // A short description takes its label's full height, with a bottom constraint of 16.
            EXPECT_EQ(page->fuliH()->constant(), fuli->maxHeight());
            EXPECT_EQ(page->fuliBottom()->constant(), 16);
            EXPECT_FALSE(fuli->isTruncated()) << "a short text shows whole";
        } else {
            EXPECT_FALSE(page->fuliBtn()->isHidden());
            // A long description folds to three lines' height, rounded up.
            EXPECT_EQ(page->fuliH()->constant(), std::ceil(3 * line));
            // Folded: three lines, the last ending in "…"; unfolded: the whole text.
            auto expectFolded = [&] {
                EXPECT_EQ(fuli->numberOfLines(), 3);
                ASSERT_EQ(fuli->displayedLines().size(), 3u);
                // The third line ends in "…", given as its UTF-8 bytes.
                EXPECT_EQ(fuli->displayedLines().back(), "三\xE2\x80\xA6");
            };
            expectFolded();
            page->showFuliOrClose(*page->fuliBtn());
            EXPECT_EQ(page->fuliH()->constant(), fuli->maxHeight());
            EXPECT_FALSE(fuli->isTruncated());
            // Unfolded, the three-level case shows its 4 lines and the five-level case its 5.
            EXPECT_EQ(fuli->displayedLines().size(), c.levels == 3 ? 4u : 5u);
            page->showFuliOrClose(*page->fuliBtn());
            EXPECT_EQ(page->fuliH()->constant(), std::ceil(3 * line));
            expectFolded();
        }
        // The header row and a level row.
        auto header = std::dynamic_pointer_cast<VTWelfareVipCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label(VTWelfareVipCell::kLevelTag)->text(), "等级");
        // The header row's level label is coloured #4816CA.
        EXPECT_EQ(header->label(VTWelfareVipCell::kLevelTag)->textColor(), KQExtention::colorWithHexString("#4816CA"));
    }
    // After the loop, the page keeps the last case's description.
    EXPECT_EQ(page->fuliL()->text(), "一\n二\n三\n四\n五");

    // The rebate button turns to the customer-service tab; the centre stays.
    driver.tap(page->fanliBtn());
    EXPECT_EQ(centre()->selectedIndex(), VTWelfareVC::kServiceTab);
    EXPECT_TRUE(centre());
}

// A VIP list of any length: the table stays as tall as its rows inside the page, but only
// the rows the page shows are built and drawn, at the first show and along a swipe,
// whichever way the game was turned when the user centre opened.
TEST_F(UserCentreCommunityTest, AWelfareListOfAnyLengthBuildsOnlyTheRowsThatShow) {
    // 20,000 levels and a header make 20,001 rows, a table 880,044 points tall.
    constexpr int kLevels = 20000;
    for (auto orientation : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(ui::orientationName(orientation));
        turnTo(orientation);
        auto page = openWelfarePage(kLevels, R"("每日礼包")");
        ASSERT_TRUE(page);
        // The welfare page's parent is the tab's container, used later to page away and back.
        auto* container = dynamic_cast<VTSuWelfareVC*>(page->parentViewController());
        ASSERT_TRUE(container);
        ASSERT_EQ(page->dataSource().count(), kLevels + 1u);
        EXPECT_EQ(page->tableViewH()->constant(), 44.0 * (kLevels + 1));
        auto table = page->tableView();
        // The welfare page's own scroll view holds the VIP card, and its bounds are the part of
        // the page in view.
        auto scroller = dynamic_cast<ui::ScrollView*>(page->vipView()->superview());
        ASSERT_TRUE(scroller);
        const double shownHeight = scroller->bounds().size.height;
        // At most as many rows as fill the view, plus one for a row cut at each end. For example,
        // 600 points gives ceil(600 / 44) + 1 = 15.
        const std::size_t most = static_cast<std::size_t>(std::ceil(shownHeight / 44)) + 1;
        auto expectRowsThatShow = [&](const char* when) {
            SCOPED_TRACE(when);
            driver.layout();
            // The page's view onto the table, in the table's rows.
            const ui::Rect shown = table->convertRectFromView(scroller->bounds(), scroller);
            const auto rows = table->indexPathsForVisibleRows();
            ASSERT_FALSE(rows.empty());
            EXPECT_LE(rows.size(), most);
            // The first visible row is the one holding the view's top, and the last the one
            // holding its bottom. For example, a view from 100 to 700 gives rows 2 to 15.
            EXPECT_EQ(rows.front().row, std::max(0L, static_cast<long>(std::floor(shown.minY() / 44))));
            EXPECT_EQ(rows.back().row, static_cast<long>(std::ceil(shown.maxY() / 44)) - 1);
            // The table has no more subviews than the rows that show: no cell is built for rows
            // out of view.
            EXPECT_LE(table->subviews().size(), most);
            auto top = std::dynamic_pointer_cast<VTWelfareVipCell>(table->cellForRowAtIndexPath(rows.front()));
            ASSERT_TRUE(top);
            // Row 0 is the header, "等级". Row n is "VIP" + n, since the list's item n + 1 is "VIP"
            // followed by that number.
            EXPECT_EQ(top->label(VTWelfareVipCell::kLevelTag)->text(),
                      rows.front().row == 0 ? "等级" : "VIP" + std::to_string(rows.front().row));
            // What is drawn (each text one picture): the screen's texts and the rows in
            // view, not the list's 40,000.
            ui::ViewRenderer renderer;
            renderer.update();
            std::size_t texts = 0;
            // Each drawn text is one image op, so the count of images bounds what is drawn for the
            // texts.
            for (const auto& op : renderer.ops()) texts += op.kind == ui::DrawOp::Kind::Image;
            EXPECT_LT(texts, 120u);
        };
        expectRowsThatShow("shown");
        EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})) << "the header row at the top";

        // A swipe up the page, and one more: the rows follow the page.
        const ui::Rect area = scroller->convertRectToView(scroller->bounds(), nullptr);
        for (const char* swipe : {"one swipe", "two swipes"}) {
            // A drag upward across the page's area, from 20 points above its bottom to 20 below
            // its top, in 0.15 s, followed by 5 s of glide.
            driver.drag({area.midX(), area.maxY() - 20}, {area.midX(), area.minY() + 20}, 10, 0.15);
            advance(5);
            expectRowsThatShow(swipe);
        }
        // After two swipes, the first visible row lies past row 20.
        EXPECT_GT(table->indexPathsForVisibleRows().front().row, 20);
        // Turned to the next page of the tab and back: the rows come back.
        container->scrollView()->setContentOffset({container->scrollView()->bounds().size.width, 0});
        EXPECT_TRUE(table->visibleCells().empty());
        container->scrollView()->setContentOffset({0, 0});
        // Back at offset 0, the rows in view are expected to be built again.
        expectRowsThatShow("back on the page");
        closeCentre();
        settle();
    }
}

// The page scrolled to its end, its VIP list folded there by "收起": the page shows its last
// screen, the "展开" button in it, with nothing blank below the page's content. The
// description unfolded there shows whole.
TEST_F(UserCentreCommunityTest, TheWelfarePageFoldedAtItsEndShowsItsLastScreen) {
    for (auto orientation : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeLeft}) {
        // Five and twenty levels both make a table long enough to fold, for each orientation.
        for (const int levels : {5, 20}) {
            SCOPED_TRACE(std::string(ui::orientationName(orientation)) + ", levels " + std::to_string(levels));
            turnTo(orientation);
            auto page = openWelfarePage(levels, R"("一\n二\n三\n四\n五")");
            ASSERT_TRUE(page);
            auto scroller = dynamic_cast<ui::ScrollView*>(page->vipView()->superview());
            ASSERT_TRUE(scroller);
            // The page is scrolled to its very end before the list is folded there.
            scroller->setContentOffset(scroller->maximumContentOffset());
            driver.layout();
            ASSERT_GT(scroller->contentOffset().y, 0) << "the page scrolls";
            auto vip = page->vipBtn();
            // tap returns the view that took the touch, so getting the button back shows it was on
            // screen.
            ASSERT_EQ(driver.tap(vip), vip) << "收起 is on screen at the page's end";
            driver.layout();
            EXPECT_FALSE(vip->isSelected());
            // Folded, the table takes the collapsed height, and the content shrinks under the
            // scrolled page.
            EXPECT_EQ(page->tableViewH()->constant(), VTWelfareVC::kCollapsedTableHeight);
            // Nothing below the content's end shows, and 展开 is on screen.
            const ui::Rect shown = scroller->bounds();
            // The view's bottom may not pass the content's end plus its bottom inset, with a
            // 0.01-point allowance for rounding.
            EXPECT_LE(shown.maxY(), scroller->contentSize().height + scroller->adjustedContentInset().bottom + 0.01);
            EXPECT_LE(scroller->contentOffset().y, scroller->maximumContentOffset().y);
            // The button's frame in the scroll view's coordinates, checked to lie within the part
            // in view.
            const ui::Rect button = vip->convertRectToView(vip->bounds(), scroller);
            EXPECT_TRUE(shown.contains(button)) << ui::toString(button) << " in " << ui::toString(shown);
            EXPECT_EQ(driver.tap(vip), vip);
            EXPECT_TRUE(vip->isSelected()) << "展开 unfolds the list again";

            // The description unfolded at the page's end: the page moves on to show it
            // whole, its "收起" on screen.
            driver.layout();
            // At the page's end again, after the list unfolded, before the description's button is
            // tapped.
            scroller->setContentOffset(scroller->maximumContentOffset());
            auto more = page->fuliBtn();
            ASSERT_EQ(driver.tap(more), more);
            // Waits out the scroll animation and 0.05 s more, so the page has come to rest.
            advance(ui::ScrollView::kScrollAnimationDuration + 0.05);
            driver.layout();
            EXPECT_TRUE(more->isSelected());
            // The unfolded description lies wholly within the part of the page in view.
            const ui::Rect description = page->fuliView()->convertRectToView(page->fuliView()->bounds(), scroller);
            EXPECT_TRUE(scroller->bounds().contains(description))
                << ui::toString(description) << " in " << ui::toString(scroller->bounds());
            closeCentre();
            settle();
        }
    }
}

// A rebate text of any length shows whole: its card grows with it, and the cards below
// follow.
TEST_F(UserCentreCommunityTest, ALongRebateTextShowsWholeInItsCard) {
    std::string text;
    // Six copies of one sentence make a rebate text of several lines.
    for (int i = 0; i < 6; ++i) text += "单日充值满100元返10%，联系客服申请。";
    channelServer->setReply(e::sdkdetailFuli,
                            std::string(R"({"a":1,"c":{"fanli":")") + text + R"(","vipList":[],"box_content":"x"}})");
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    land(e::sdkdetailFuli, 1);
    auto page = std::dynamic_pointer_cast<VTWelfareVC>(container->childViewControllers()[0]);
    ASSERT_TRUE(page);
    driver.layout();
    auto rebate = page->fanliL();
    EXPECT_EQ(rebate->text(), text);
    // The label grows to the whole text instead of cutting it.
    EXPECT_FALSE(rebate->isTruncated());
    // The label ends within its card's height, and the VIP card starts below the rebate card's
    // end.
    EXPECT_LE(rebate->frame().maxY(), page->fanliView()->bounds().size.height);
    EXPECT_GT(page->vipView()->frame().minY(), page->fanliView()->frame().maxY());
}

// A VIP row as wide as the welfare card in a landscape window: its two columns share the
// row's width half and half.
TEST(WelfareVipCellTest, TheColumnsShareAWideRow) {
    auto cell = std::dynamic_pointer_cast<VTWelfareVipCell>(VTWelfareVipCell::makeNib());
    ASSERT_TRUE(cell);
    // A 748-point row: each column is expected to be about 374 points wide, within 4.
    cell->setFrame({0, 0, 748, VTWelfareVC::kRowHeight});
    cell->layoutIfNeeded();
    const ui::Rect level = cell->label(VTWelfareVipCell::kLevelTag)->frame();
    const ui::Rect recharge = cell->label(VTWelfareVipCell::kRechargeTag)->frame();
    EXPECT_NEAR(level.size.width, 748 / 2, 4);
    EXPECT_NEAR(recharge.minX(), 748 / 2, 4);
    EXPECT_NEAR(recharge.maxX(), 748, 4);
    // The level column ends where the recharge column starts, or before it.
    EXPECT_LE(level.maxX(), recharge.minX());
}

TEST_F(UserCentreCommunityTest, WelfarePageRefusalOrFailureOnlyToasts) {
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    land(e::sdkdetailFuli, 1);
    auto page = std::dynamic_pointer_cast<VTWelfareVC>(container->childViewControllers()[0]);
    ASSERT_TRUE(page);
    // The rebate text from the first, good load, which neither later load may change.
    const std::string rebate = page->fanliL()->text();
    // The first queued reply refuses with "a" 0 and a message "b". The second fails with status
    // 500 and an empty object.
    channelServer->queueReply(e::sdkdetailFuli, reply(R"({"a":0,"b":"活动未开启"})"));
    channelServer->queueReply(e::sdkdetailFuli, failure());
    for (const char* toast : {"活动未开启", "服务器错误"}) {
        // The HUD record is cleared each round, so only this load's toast is compared.
        ui::HUDRecorder::shared().clear();
        const int before = channelServer->count(e::sdkdetailFuli);
        page->loadData();
        land(e::sdkdetailFuli, before + 1);
        // A refusal toasts the server's own message, and a failure toasts the failure text.
        EXPECT_EQ(toasts(), std::vector<std::string>{toast});
        // Neither the refusal nor the failure changes what the page shows.
        EXPECT_EQ(page->fanliL()->text(), rebate);
    }
}

}  // namespace
