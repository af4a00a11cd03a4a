// The channel SDK's late and odd replies: a reply of a login that has ended locks and
// changes nothing, a reply for a pack type or page the player has left is not shown, and
// a refusal without a text of its own says "服务器错误", never "(null)" or nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "sdk/channel/community/VTGiftVC.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/facade/RAveVOR.h"
#include "sdk/channel/pay/PayFloatButton.h"
#include "sdk/channel/pay/PayHandOver.h"
#include "sdk/channel/pay/VTCouponsVC.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/VTSuBillVC.h"
#include "sdk/channel/usercentre/VTSuUserVC.h"
#include "support/ReplyGate.h"
#include "tests/sdk/channel/community/CommunityFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// delayMs is how long the server holds the reply before sending it; 0 sends it at once.
devserver::ChannelServer::Reply slow(const std::string& json, int delayMs) {
    devserver::ChannelServer::Reply r;
    r.json = json;
    r.delayMs = delayMs;
    return r;
}

class ChannelRepliesTest : public testsupport::CommunityTest {
protected:
    // Lets a reply still under way land (the transports count it until its block ran or
    // was dropped).
    void letLand() {
        // settle runs pending work. The 0.5 s advance then lets a delayed block run or be dropped,
        // so the transports stop counting it.
        settle();
        advance(0.5);
    }
};

TEST_F(ChannelRepliesTest, AUsedUpPlayTimeReplyAfterALogoutLocksNothing) {
    struct Case {
        const char* name;
        bool fromUserCentre;
    } cases[] = {{"logout from the user centre", true}, {"logout from the game", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<VTSuUserVC> home;
        if (c.fromUserCentre) {
            home = openHome();
            ASSERT_TRUE(home);
        }
        // The count before the timer starts is the baseline, so exactly one report must be seen.
        const int reports = channelServer->count(e::loginSetTime);
        // The reply waits until the logout.
        auto gate = std::make_shared<testsupport::ReplyGate>();
        // The reply reports used-up play time, but the gate holds it until after the logout. This
        // way it lands on a session that has ended.
        channelServer->setHandler(e::loginSetTime,
                                  testsupport::heldBy(gate, slow(R"({"z":-2,"b":"今日时长已用完"})", 0)));
        auto button = HOBHelperBtn::shared();
        button->startTimer();
        advance(HOBHelperBtn::kReportInterval);
        ASSERT_TRUE(waitFor([&] { return channelServer->count(e::loginSetTime) == reports + 1; }));
        if (home) home->doLogout();
        else RAveVOR::LoginOut();
        gate->open();
        letLand();
        EXPECT_FALSE(driver.findByClass("VTGameOverView"));
        // Three more intervals pass with no new report, so the logout stopped the report timer as
        // well.
        advance(3 * HOBHelperBtn::kReportInterval);
        settle();
        EXPECT_EQ(channelServer->count(e::loginSetTime), reports + 1) << "no report follows";
        // Home is dismissed so the next case starts from the root.
        if (home) {
            root->dismissViewControllerAnimated(false);
            advance(1);
        }
    }
}

TEST_F(ChannelRepliesTest, ThePacksOfATypeThePlayerLeftAreNotShown) {
    // Type 1's packs reply after 600 ms and type 2's at once. Tapping type 2 while type 1's reply
    // is still out lets the late reply land on a page that has moved on.
    channelServer->setReplyWhen(e::sdkdetail1Card, "lx", "1",
                                slow(R"([{"id":5,"name":"新手包","status":"0","end_time":"2027-01-31"}])", 600));
    channelServer->setReplyWhen(e::sdkdetail1Card, "lx", "2",
                                slow(R"([{"id":6,"name":"充值包","status":"0","end_time":"2027-01-31"}])", 0));
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    driver.tap(container->topView()->viewWithTag(SuSegmentedVC::kFirstSegmentTag + 2));
    advance(1);
    auto page = std::dynamic_pointer_cast<VTGiftVC>(container->childViewControllers()[2]);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return channelServer->count(e::sdkdetail1Card) == 1; }));
    // The second type while the first type's packs are still on their way.
    driver.tap(page->view()->viewWithTag(VTGiftVC::kFirstTypeTag + 2));
    // Only type 2's pack may be shown once both replies have landed.
    land(e::sdkdetail1Card, 2);
    letLand();
    ASSERT_EQ(page->dataSource().count(), 1u);
    EXPECT_EQ(page->dataSource().at(0)["name"].stringValue(), "充值包");
    EXPECT_FALSE(driver.findByText("新手包"));
}

// A first page whose page number is no page number (no number, 0 or less, one whose next
// page no number can name) counts as page 1: the next pull asks page 2, not page 1 again.
TEST_F(ChannelRepliesTest, APageNumberThatIsNoNumberDoesNotAskTheFirstPageAgain) {
    const std::string row = R"({"time":"t","money":"1","remark":"r"})";
    // The value 2147483647 is the largest 32-bit int, so its next page overflows. In every case
    // the page counts as 1 and the next pull asks for page 2.
    for (const char* nowPage : {R"("abc")", "0", R"("000")", "-3", "2147483647"}) {
        SCOPED_TRACE(nowPage);
        channelServer->queueReply(e::sdkhomeGetdjqlog,
                                  slow(R"({"a":1,"c":{"lists":[)" + row + "," + row + R"(],"now_page":)" +
                                           nowPage + R"(,"total_page":3}})",
                                       0));
        const int asked = channelServer->count(e::sdkhomeGetdjqlog);
        auto home = openHome();
        ASSERT_TRUE(home);
        home->goToBillVc();
        advance(1);
        auto page = std::dynamic_pointer_cast<VTSuBillVC>(homeNav()->topViewController());
        ASSERT_TRUE(page);
        waitForRequests(e::sdkhomeGetdjqlog, asked + 1);
        EXPECT_EQ(page->page(), 1);
        page->tableView()->refreshFooter()->beginRefreshing();
        waitForRequests(e::sdkhomeGetdjqlog, asked + 2);
        EXPECT_EQ(channelServer->lastRequest(e::sdkhomeGetdjqlog)->field("pagecode"), "2");
        // Home is dismissed so each case opens a fresh bill page.
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(ChannelRepliesTest, RefusalsWithoutATextOfTheirOwnSayServerError) {
    // A recording hand-over and no float button keep the pay flow inside the test. The hand-over
    // is removed at the end.
    PayHandOver::install(std::make_shared<RecordingPayHandOver>());
    PayFloatButton::install(nullptr);
    // garbage makes the server send a body that is not JSON.
    devserver::ChannelServer::Reply garbage = slow("{}", 0);
    garbage.garbage = true;
    struct Case {
        const char* name;
        devserver::ChannelServer::Reply reply;
    } cases[] = {
        {"a body that is no JSON", garbage},
        {"an empty object", slow("{}", 0)},
        {"a refusal without msg", slow(R"({"code":0})", 0)},
        {"a refusal whose msg is null", slow(R"({"code":0,"msg":null})", 0)},
        {"a refusal whose msg is an object", slow(R"({"code":0,"msg":{"a":1}})", 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        channelServer->setReply("PayBillion/getPayWayios", c.reply);
        // Any pay view from the last case is dismissed, so each case starts its own request.
        if (root->presentedViewController()) {
            root->dismissViewControllerAnimated(false);
            advance(1);
        }
        VTPayVC::loadToPayVCWithroleid("r", "s", "6", "", "钻石", "钻石", nullptr, nullptr);
        advance(1);
        ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
        // Each bad reply gives exactly one toast, the failure text.
        EXPECT_EQ(toasts(), std::vector<std::string>{HOBMessage::kFailureText});
    }
    // A list without a pay way says so.
    ui::HUDRecorder::shared().clear();
    root->dismissViewControllerAnimated(false);
    advance(1);
    // A success code with an empty data list gives the no-pay-way message instead of the failure
    // text.
    channelServer->setReply("PayBillion/getPayWayios", R"({"code":1,"data":[]})");
    VTPayVC::loadToPayVCWithroleid("r", "s", "6", "", "钻石", "钻石", nullptr, nullptr);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{VTPayVC::kNoPayWayMessage});
    PayHandOver::install(nullptr);
}

TEST_F(ChannelRepliesTest, AVoucherEntryThatIsNoRecordIsSkipped) {
    // The string, number and null entries are no records and are skipped. The one object is kept,
    // and its numeric cid 7 is read as "7".
    channelServer->setReply(e::payxiaoGetcoupons,
                            R"({"code":1,"data":["nope",12,null,{"cid":7,"coupon_name":"满减","pay_money":10,)"
                            R"("coupon_money":2,"av":"1","gid":0}]})");
    auto picker = std::dynamic_pointer_cast<VTCouponsVC>(VTScenes::instantiateViewController(VTScenes::kPayVC, "VTCouponsVC"));
    ASSERT_TRUE(picker);
    picker->setMoney("10");
    root->presentViewController(picker, false);
    advance(1);
    waitForRequests(e::payxiaoGetcoupons, 1);
    ASSERT_EQ(picker->dataSource().size(), 1u);
    EXPECT_EQ(picker->dataSource()[0]->cid, "7");
    EXPECT_FALSE(driver.findByText("(null)"));
}

}  // namespace
