// The community's list pages against the channel server's stand-in, each reached as the
// player reaches it: the activities, gift packs and server openings from the welfare tab's
// segments, the strategy articles from the strategy tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Pasteboard.h"
#include "platform/ui/HUD.h"
#include "sdk/channel/community/VTActivityVC.h"
#include "sdk/channel/community/VTGiftVC.h"
#include "sdk/channel/community/VTServerVC.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "tests/sdk/channel/community/CommunityFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// Tests for the community's list pages, run against the replies scripted on channelServer. Each
// fixture test sets or queues a reply per endpoint, opens the page through the welfare tab's
// segment or the strategy tab, and waits with land until the server has counted the expected
// number of requests. It then advances or settles the clock and checks the sent fields, the rows,
// the empty view, the footer state and the toasts. posts builds paged list replies in the shape
// kEmptyPage shows. The cell tests build cells from their nibs and need no fixture.
constexpr const char* kEmptyPage = R"({"lists":[],"now_page":1,"total_page":1})";

// A page of `count` posts: page `page` of `pages`.
std::string posts(int count, int page, int pages) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        // The comma goes only between items, so a count of 0 leaves the list as [] and the reply
        // is a valid empty page.
        if (i > 0) list += ",";
        list += R"({"flag":"活动","flag_color":"#6137E7","post_title":"帖子)" + std::to_string(page) + "-" +
                std::to_string(i) + R"(","post_date":"12-01","pic1":"","openurl":"https://posts.example/)" +
                std::to_string(i) + R"("})";
    }
    // Rows carry no picture (pic1 is empty), so no test waits on an image.
    return R"({"lists":[)" + list + R"(],"now_page":)" + std::to_string(page) + R"(,"total_page":)" +
           std::to_string(pages) + "}";
}

// The fixture keeps the welfare container in a member, so the container is still referenced after
// openSegment returns.
class UserCentrePagesTest : public testsupport::CommunityTest {
protected:
    // The welfare tab's page at the segment, shown by a tap on its segment.
    template <class Page>
    std::shared_ptr<Page> openSegment(long index) {
        // The container can be null; returning nullptr then lets the caller's ASSERT_TRUE stop the
        // test instead of dereferencing it.
        container = openWelfareTab();
        if (!container) return nullptr;
        // Segment buttons are found by tag: index 2 taps the view tagged kFirstSegmentTag + 2.
        driver.tap(container->topView()->viewWithTag(SuSegmentedVC::kFirstSegmentTag + index));
        // The clock is advanced and the layout run before the child is read, so the tapped segment
        // has been shown.
        advance(1);
        driver.layout();
        // The child at the segment's index is the segment's page; dynamic_pointer_cast gives null
        // if it is not a Page.
        return std::dynamic_pointer_cast<Page>(container->childViewControllers()[static_cast<std::size_t>(index)]);
    }
    void pullUp(VTRefreshViewController& page, const std::string& path) {
        // The count is taken before refreshing, so land waits for exactly one new request, however
        // many came earlier.
        const int before = channelServer->count(path);
        // Starting the footer's refresh asks for the next page, as a pull-up would.
        page.tableView()->refreshFooter()->beginRefreshing();
        land(path, before + 1);
        advance(1);
    }
    void pullDown(VTRefreshViewController& page, const std::string& path) {
        const int before = channelServer->count(path);
        // Starting the header's refresh asks for page 1 again, as a pull-down would.
        page.tableView()->refreshHeader()->beginRefreshing();
        land(path, before + 1);
        advance(1);
    }
    // Only direct subviews are searched, and the first label found wins; a view with no label
    // gives an empty string.
    static std::string text(const std::shared_ptr<ui::View>& view) {
        for (const auto& sub : view->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label->text();
        return {};
    }

    // Set by each openSegment call, replacing any container opened before.
    std::shared_ptr<VTSuWelfareVC> container;
};

// ---- activities

// A tag's colour text is six hexadecimal digits; anything else leaves the tag in the SDK's
// purple (a clear tag put its white letters straight on the row's light picture).
TEST(ActivityCellTest, TagColourIsSixHexDigitsOrTheSdksPurple) {
    struct Case {
        const char* text;
        bool coloured;
    };
    const ui::Color red = ui::Color::rgb255(0xE7, 0x4C, 0x3C);
    const ui::Color purple = ui::Color::rgb255(0x61, 0x37, 0xE7);
    // The hash, lowercase digits, surrounding whitespace and a 0X prefix are all accepted; five
    // digits, non-hex letters, a short code and an empty string fall back.
    for (const Case& c : {Case{"#E74C3C", true}, Case{"e74c3c", true}, Case{" #E74C3C\n", true},
                          Case{"0XE74C3C", true}, Case{"12345", false}, Case{"GGGGGG", false}, Case{"#E74C3", false},
                          Case{"", false}}) {
        auto cell = std::dynamic_pointer_cast<VTActivityCell>(VTActivityCell::makeNib());
        ASSERT_TRUE(cell);
        // The whitespace case is rewritten with an escaped \n, because a raw newline inside a JSON
        // string would make the reply invalid.
        cell->setDic(Value::fromJSON(std::string(R"({"flag":"公告","post_title":"开服","post_date":"12-01","flag_color":")") +
                                     (c.text[0] == ' ' ? " #E74C3C\\n" : c.text) + R"("})"));
        // Streaming the case's text names the failing input in the message.
        EXPECT_EQ(cell->tagL()->backgroundColor(), c.coloured ? red : purple) << '"' << c.text << '"';
        // Black stands out more from the red (5.5:1, white 3.8:1), white from the purple.
        EXPECT_EQ(cell->tagL()->textColor(), c.coloured ? ui::Color::black() : ui::Color::whiteColor());
        EXPECT_EQ(cell->tagL()->text(), "公告");
        EXPECT_EQ(cell->nameL()->text(), "开服");
        EXPECT_EQ(cell->timeL()->text(), "发布时间：12-01");
    }
}

// A cell reused for a post without a picture (none, or no web address) shows none: the
// picture of the post it showed before does not stay on it.
TEST(ActivityCellTest, APostWithoutAPictureKeepsNoneOfTheRowBefore) {
    const auto before = VTColor::imageWithColor(ui::Color::rgb255(0xE7, 0x4C, 0x3C));
    // Both cell types are checked, since both are used through SuPostCell's picView and setDic.
    for (auto makeNib : {&VTActivityCell::makeNib, &VTStrategyCell::makeNib}) {
        // The four inputs are an empty value, a bare file name, null, and no pic1 key at all.
        for (const char* pic : {R"("pic1":"")", R"("pic1":"banner.png")", R"("pic1":null)", R"("x":0)"}) {
            SCOPED_TRACE(pic);
            auto cell = std::dynamic_pointer_cast<SuPostCell>(makeNib());
            ASSERT_TRUE(cell);
            // This stands in for a reused cell that still holds an image from its previous row.
            cell->picView()->setImage(before);  // the picture of the post it showed before
            cell->setDic(Value::fromJSON(std::string(R"({"post_title":"开服","post_date":"12-01",)") + pic + "}"));
            EXPECT_EQ(cell->picView()->image(), nullptr);
        }
    }
}

TEST_F(UserCentrePagesTest, ActivitiesShowTheEmptyViewThenPageAndReplaceOnPullDown) {
    channelServer->setReply(e::sdkdetailGameActivity, kEmptyPage);
    auto page = openSegment<VTActivityVC>(1);
    ASSERT_TRUE(page);
    // land waits for the first list request, the one sent when the segment opens.
    land(e::sdkdetailGameActivity, 1);
    advance(1);
    auto sent = channelServer->lastRequest(e::sdkdetailGameActivity);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("type"), "ios");
    EXPECT_EQ(sent->field("cpsId"), "agent7");
    // The first request asks for page 1.
    EXPECT_EQ(sent->field("pagecode"), "1");
    auto empty = page->tempView();
    // ASSERT rather than EXPECT, because the lines after it read the empty view's position and
    // text.
    ASSERT_EQ(empty->superview(), page->view().get()) << "an empty first page shows the empty view";
    EXPECT_EQ(empty->center(), page->tableView()->center());
    EXPECT_EQ(text(empty), VTActivityVC::kEmptyText);
    // total_page 1 with no rows leaves nothing more to load, so the footer says no more data.
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);

    // A later page 1 with rows takes the empty view away and offers more.
    channelServer->setReply(e::sdkdetailGameActivity, posts(3, 1, 2));
    // posts(3, 1, 2) is page 1 of 2, so the three rows appear and the footer returns to idle.
    pullDown(*page, e::sdkdetailGameActivity);
    EXPECT_EQ(empty->superview(), nullptr);
    ASSERT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);

    channelServer->setReply(e::sdkdetailGameActivity, posts(2, 2, 2));
    // Page 2 of 2 appends its two rows (3 + 2 = 5), and now_page equal to total_page ends the
    // list.
    pullUp(*page, e::sdkdetailGameActivity);
    EXPECT_EQ(channelServer->lastRequest(e::sdkdetailGameActivity)->field("pagecode"), "2");
    EXPECT_EQ(page->dataSource().size(), 5u);
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);

    // Pulling down asks page 1 again and replaces the rows.
    channelServer->setReply(e::sdkdetailGameActivity, posts(3, 1, 2));
    // The pull-down asks for page 1 again, and its three rows replace the five rather than adding
    // to them.
    pullDown(*page, e::sdkdetailGameActivity);
    EXPECT_EQ(channelServer->lastRequest(e::sdkdetailGameActivity)->field("pagecode"), "1");
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);

    // A row opens its post with no title (once, however quickly it is tapped again); the
    // page's back returns to the list.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre()->viewControllers()[1]);
    const std::size_t depth = nav->viewControllers().size();
    auto row = page->tableView()->cellForRowAtIndexPath({0, 1});
    driver.tap(row);
    // The second tap comes before the clock advances; the push count below allows only one page.
    driver.tap(row);
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), depth + 1);
    auto web = std::dynamic_pointer_cast<VTSuWebVC>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->name(), "");
    EXPECT_EQ(web->url(), "https://posts.example/1");
    // The web page is flagged to return to the controller that opened it.
    EXPECT_TRUE(web->isShowSuperVc());
}

// ---- strategy

TEST_F(UserCentrePagesTest, StrategyTabAsksOnlyForArticlesWithFixedRowsAndNoPullDown) {
    channelServer->setReply(e::sdkdetailGonglue, kEmptyPage);
    // Tab index 3 is the strategy tab; its first page asks for the articles on its own.
    auto tab = openTab<VTSuStrategyVC>(3);
    ASSERT_TRUE(tab);
    land(e::sdkdetailGonglue, 1);
    advance(1);
    EXPECT_EQ(tab->navigationItem().title(), "攻略");
    EXPECT_EQ(tab->topView()->frame().size.width, 240);
    // The two pages sit side by side, so the content is twice the visible width.
    EXPECT_EQ(tab->scrollView()->contentSize().width, 2 * tab->scrollView()->bounds().size.width);
    const auto& pages = tab->childViewControllers();
    ASSERT_EQ(pages.size(), 2u);
    // The second page's view is not loaded until its page is shown, so it has sent no request.
    EXPECT_FALSE(pages[1]->isViewLoaded()) << "the comments wait until their page is shown";
    auto page = std::dynamic_pointer_cast<VTStrategyVC>(pages[0]);
    ASSERT_TRUE(page);
    EXPECT_EQ(channelServer->lastRequest(e::sdkdetailGonglue)->keyProblem, "");
    // Opening the strategy tab must not also ask for activities.
    EXPECT_EQ(channelServer->count(e::sdkdetailGameActivity), 0);
    EXPECT_EQ(page->tableView()->refreshHeader(), nullptr) << "the articles cannot be pulled down";
    EXPECT_EQ(page->tempView()->superview(), page->view().get());
    EXPECT_EQ(text(page->tempView()), VTStrategyVC::kEmptyText);

    channelServer->setReply(e::sdkdetailGonglue, posts(2, 1, 3));
    // With no refresh header the page's load is called directly; it is the second articles
    // request.
    page->tableViewDidTriggerHeaderRefresh();
    land(e::sdkdetailGonglue, 2);
    advance(1);
    EXPECT_EQ(page->tempView()->superview(), nullptr);
    // Every article row has the same fixed height of 243, whatever its content.
    for (long row : {0L, 1L}) EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, row}).size.height, 243);
    auto cell = std::dynamic_pointer_cast<VTStrategyCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameL()->text(), "帖子1-0");
    channelServer->setReply(e::sdkdetailGonglue, posts(1, 3, 3));
    // The request asks for pagecode 2, but the reply says now_page 3 of 3, and the footer follows
    // the reply.
    pullUp(*page, e::sdkdetailGonglue);
    EXPECT_EQ(channelServer->lastRequest(e::sdkdetailGonglue)->field("pagecode"), "2");
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData) << "the reply's now_page 3 ends the list";
}

// ---- gift packs

constexpr const char* kPacks =
    R"([{"id":5,"name":"新手包","status":1,"code":"ABC123","card_context":"钻石x10"},)"
    R"({"id":6,"name":"充值包","status":"0","end_time":"2027-01-31","excerpt":"金币x100"}])";

TEST_F(UserCentrePagesTest, GiftPacksShowClaimedAndUnclaimedRowsByType) {
    channelServer->setReply(e::sdkdetail1Card, kPacks);
    auto page = openSegment<VTGiftVC>(2);
    ASSERT_TRUE(page);
    land(e::sdkdetail1Card, 1);
    auto sent = channelServer->lastRequest(e::sdkdetail1Card);
    EXPECT_EQ(sent->keyProblem, "");
    // The type sent is the selected button's tag less kFirstTypeTag.
    EXPECT_EQ(sent->field("lx"), std::to_string(page->oneBtn()->tag() - VTGiftVC::kFirstTypeTag));
    // With no sub-account id set in ShareVale, the field is left out entirely.
    EXPECT_FALSE(sent->hasField("xiaohao_id")) << "no sub-account picked";
    EXPECT_EQ(page->tableViewH()->constant(), 240);
    // status 1 (a number) makes a claimed row with a copy button and its code; status "0" (a
    // string) makes an open row with a claim button.
    auto claimed = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    auto open = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(claimed && open);
    EXPECT_EQ(claimed->btn()->titleForState(ui::ControlStateNormal), "复制");
    EXPECT_EQ(claimed->showL()->text(), "礼包码：ABC123");
    EXPECT_EQ(claimed->timeL()->text(), "钻石x10");
    EXPECT_EQ(open->btn()->titleForState(ui::ControlStateNormal), "领取");
    EXPECT_EQ(open->btn()->backgroundColor(), KQExtention::colorWithHexString("#6137E7"));
    EXPECT_EQ(open->showL()->text(), "金币x100");
    EXPECT_EQ(open->timeL()->text(), "有效期至：2027-01-31");

    // Another type: its tag less 10 is the type asked for; the selected one again asks nothing.
    auto second = std::dynamic_pointer_cast<ui::Button>(page->btnsView()->subviews()[1]);
    // ShareVale is shared across tests, so the id set here is cleared at the end of the test.
    ShareVale::sharedInstance()->setXiaohao_id(Value("42"));
    // A reply that is an object with a message, not a list, is handled as no packs, and its b text
    // is shown as a toast.
    channelServer->setReply(e::sdkdetail1Card, R"({"a":0,"b":"暂无礼包"})");
    driver.tap(second);
    land(e::sdkdetail1Card, 2);
    sent = channelServer->lastRequest(e::sdkdetail1Card);
    EXPECT_EQ(sent->field("lx"), std::to_string(second->tag() - 10));
    EXPECT_EQ(sent->field("xiaohao_id"), "42");
    EXPECT_EQ(page->nowBtn(), second);
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(page->oneBtn()->isSelected());
    EXPECT_EQ(page->dataSource().count(), 0u) << "a reply that is no list is no packs";
    // With no rows the table's height constraint drops to 0, against 240 for two packs.
    EXPECT_EQ(page->tableViewH()->constant(), 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无礼包"});
    // Tapping the already selected type sends nothing, so the count stays at 2.
    driver.tap(second);
    settle();
    EXPECT_EQ(channelServer->count(e::sdkdetail1Card), 2);
    ShareVale::sharedInstance()->setXiaohao_id(Value());
}

// A pack's row as wide as the page's card in a landscape window: its button keeps the
// row's right edge, its texts the room up to it.
TEST(GiftCellTest, TheButtonKeepsTheRightEdgeOfAWideRow) {
    auto cell = std::dynamic_pointer_cast<VTGiftCell>(VTGiftCell::makeNib());
    ASSERT_TRUE(cell);
    // The gap between the button and the right edge is measured at the nib's own width, before the
    // cell is widened.
    const double designRight = cell->bounds().size.width - cell->btn()->frame().maxX();
    cell->setFrame({0, 0, 782, VTGiftVC::kRowHeight});
    cell->layoutIfNeeded();
    // The button's frame is converted into the cell's space, so the check holds however deeply the
    // button sits.
    EXPECT_EQ(782 - cell->btn()->convertRectToView(cell->btn()->bounds(), cell.get()).maxX(), designRight);
    EXPECT_LT(cell->nameL()->frame().maxX(), cell->btn()->frame().minX());
    // Widening the cell to 782 gives the name more than 500 points while it still ends before the
    // button.
    EXPECT_GT(cell->nameL()->frame().size.width, 500);
}

TEST_F(UserCentrePagesTest, GiftCopyNeedsNoRequestAndClaimReloadsOnlyWhenGranted) {
    channelServer->setReply(e::sdkdetail1Card, kPacks);
    auto page = openSegment<VTGiftVC>(2);
    ASSERT_TRUE(page);
    land(e::sdkdetail1Card, 1);
    auto claimed = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(claimed);
    // The HUD record is cleared, so only the toasts caused by this test's taps are compared.
    ui::HUDRecorder::shared().clear();
    claimed->doBtnClick(*claimed->btn());
    EXPECT_EQ(device::Pasteboard::general().string(), "ABC123");
    // The pasteboard is set at once, but the toast waits for the clock; 0.1 is enough to show it.
    EXPECT_TRUE(toasts().empty()) << "the toast follows the copy";
    advance(0.1);
    EXPECT_EQ(toasts(), std::vector<std::string>{VTGiftCell::kCopied});
    settle();
    // Copying a claimed code never sends a claim request.
    EXPECT_EQ(channelServer->count(e::card1Receive), 0);

    struct Case {
        const char* reply;
        int reloads;
    };
    // a 0 is treated as refused and leaves the list alone; a 1 is treated as granted and reloads
    // the list once.
    for (const Case& c : {Case{R"({"a":0,"b":"已领完"})", 0}, Case{R"({"a":1,"b":"领取成功"})", 1}}) {
        SCOPED_TRACE(c.reply);
        ui::HUDRecorder::shared().clear();
        const int lists = channelServer->count(e::sdkdetail1Card);
        const int claims = channelServer->count(e::card1Receive);
        channelServer->setReply(e::card1Receive, c.reply);
        auto open = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(open);
        open->doBtnClick(*open->btn());
        land(e::card1Receive, claims + 1);
        // Only the granted case waits for the extra list request.
        if (c.reloads) land(e::sdkdetail1Card, lists + 1);
        settle();
        auto claim = channelServer->lastRequest(e::card1Receive);
        EXPECT_EQ(claim->keyProblem, "");
        // The claim names the open row's pack, id 6 in kPacks.
        EXPECT_EQ(claim->field("cardid"), "6");
        EXPECT_EQ(claim->field("username"), "player01");
        // Each toast is the b text of the claim's own reply.
        EXPECT_EQ(toasts(), std::vector<std::string>{Value::fromJSON(c.reply)["b"].stringValue()});
        EXPECT_EQ(channelServer->count(e::sdkdetail1Card), lists + c.reloads);
    }
}

// Lists of one type asked twice (the type left and chosen again, or reloaded after a claim)
// whose replies come in the other order: the page shows the list it asked for last.
TEST_F(UserCentrePagesTest, GiftPacksShowTheListAskedForLastWhateverOrderTheRepliesCome) {
    const std::string older = R"([{"id":5,"name":"旧礼包","status":0,"end_time":"2027-01-31","excerpt":"旧"}])";
    const std::string newer = R"([{"id":5,"name":"新礼包","status":1,"code":"ABC123","card_context":"钻石x10"}])";
    // The replies are served in queue order: the first list comes late (600), the second at once,
    // the third at once.
    channelServer->queueReply(e::sdkdetail1Card, reply(older, 600));
    channelServer->queueReply(e::sdkdetail1Card, reply("[]"));
    channelServer->queueReply(e::sdkdetail1Card, reply(newer));
    auto page = openSegment<VTGiftVC>(2);
    ASSERT_TRUE(page);
    auto first = page->oneBtn();
    // asked waits until the n-th list request has been sent, without needing its reply.
    const auto asked = [&](int n) { return waitFor([&] { return channelServer->count(e::sdkdetail1Card) >= n; }); };
    ASSERT_TRUE(asked(1));
    driver.tap(page->btnsView()->subviews()[1]);
    ASSERT_TRUE(asked(2));
    // Choosing the first type again sends a third request, which gets the newer list while the
    // first reply is still pending.
    driver.tap(first);
    land(e::sdkdetail1Card, 3);
    ASSERT_EQ(page->dataSource().count(), 1u);
    // The late older reply must not replace the newer list asked for last.
    EXPECT_EQ(page->dataSource().at(0)["name"].stringValue(), "新礼包");
    auto row = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->btn()->titleForState(ui::ControlStateNormal), "复制");
}

// ---- server openings

TEST_F(UserCentrePagesTest, ServersShowTheNoteBadgesAndPageOnlyUpward) {
    // Rows cover status true, status "0", and a server with no status, day or hour.
    channelServer->setReply(
        e::serverLists2,
        R"({"auto":true,"lists":[{"servername":"S1","day":"12-01","hour":"10:00","status":true},)"
        R"({"servername":"S2","day":"12-02","hour":"11:00","status":"0"},{"servername":"S3"}],"now_page":1,"total_page":2})");
    auto page = openSegment<VTServerVC>(3);
    ASSERT_TRUE(page);
    land(e::serverLists2, 1);
    advance(1);
    auto sent = channelServer->lastRequest(e::serverLists2);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("gid"), "88");
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->headView()) << "auto: the dynamic-opening note";
    EXPECT_EQ(text(page->headView()), VTServerVC::kNoteTitle);
    EXPECT_EQ(page->tableView()->refreshHeader(), nullptr) << "no pull-down";
    EXPECT_EQ(footerState(*page), ui::RefreshState::Idle);

    struct Row {
        const char* time;
        const char* badge;
        ui::Color colour;
    };
    // A row with no day or hour shows a single space, and a missing status counts as not opened.
    const Row rows[] = {{"12-01 10:00", VTServerCell::kOpened, ui::Color::white(0.43)},
                        {"12-02 11:00", VTServerCell::kNotOpened, KQExtention::colorWithHexString("#6137E7")},
                        {" ", VTServerCell::kNotOpened, KQExtention::colorWithHexString("#6137E7")}};
    for (long i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<VTServerCell>(page->tableView()->cellForRowAtIndexPath({0, i}));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->timeL()->text(), rows[i].time) << i;
        EXPECT_EQ(cell->statusL()->text(), rows[i].badge) << i;
        EXPECT_EQ(cell->statusL()->backgroundColor(), rows[i].colour) << i;
    }

    // A failed next page says so and is asked again; the last page ends the list.
    ui::HUDRecorder::shared().clear();
    // The failed reply leaves the three rows in place and shows the server's error toast.
    channelServer->setReply(e::serverLists2, failure());
    pullUp(*page, e::serverLists2);
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器错误"});
    channelServer->setReply(e::serverLists2, R"({"auto":false,"lists":[{"servername":"S4"}],"now_page":2,"total_page":2})");
    pullUp(*page, e::serverLists2);
    // The retry asks for page 2 again, since the failure did not move the page forward.
    EXPECT_EQ(channelServer->lastRequest(e::serverLists2)->field("pagecode"), "2");
    EXPECT_EQ(page->dataSource().size(), 4u);
    // Page 2's auto false does not remove the note that page 1 put up.
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->headView()) << "only page 1 decides the note";
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
}

TEST_F(UserCentrePagesTest, ServersWithoutDynamicOpeningHaveNoNote) {
    // With auto false and an empty single page, there is neither a note nor more to load.
    channelServer->setReply(e::serverLists2, R"({"auto":false,"lists":[],"now_page":1,"total_page":1})");
    auto page = openSegment<VTServerVC>(3);
    ASSERT_TRUE(page);
    land(e::serverLists2, 1);
    advance(1);
    EXPECT_EQ(page->tableView()->tableHeaderView(), nullptr);
    EXPECT_EQ(page->dataSource().size(), 0u);
    EXPECT_EQ(footerState(*page), ui::RefreshState::NoMoreData);
}

}  // namespace
