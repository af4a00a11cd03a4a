// The Alipay payment's result through the app: the payment app returns by opening the app
// with the return scheme, which any app can do and a payment app may do twice. A result
// applies to the Alipay payment now out, once; "paid" tells nobody before the server's
// result poll finds the payment, and a result the server does not confirm is reported as
// not known (the money may still arrive). A real payment made after a cancel word, or
// after the pay centre went, still reaches the game once the server confirms it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/PaymentClient.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/pay/PayCentreOrder.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayNoticeView.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "tests/sdk/channel/facade/FacadeFixture.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

constexpr const char* kAlipayOrderPath = "AlipayappBillion/apppay";
constexpr const char* kResultPoll = "Pay/getUserSuccess";
constexpr int kAlipayWayRow = 2;  // coins, cash voucher, Alipay, WeChat, star coins
// What a payment the server never confirmed is: not known, for the money may still arrive.
const std::string kUnknown = VTPayAPI::kPaymentUnknownMessage;

struct AlipayOutcome {
    std::string kind;  // "success" or "failure"
    std::string message;
    long code = 0;
};

class AlipayResultsTest : public testsupport::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        showRoot();
        launchApp();
        // The payment app: takes each order and, unless told to keep it, returns to the app
        // with the status in force.
        device::UrlOpener::shared().registerSchemeHandler(
            device::PaymentClient::kPaymentAppScheme, [this](const std::string& url) {
                std::string order;
                if (!device::PaymentClient::parsePayURL(url, &order, &scheme)) return;
                ++handedOver;
                if (!returns) return;
                lastResult = device::PaymentClient::makeResultURL(scheme, status, "");
                device::UrlOpener::shared().deliverIncoming(lastResult);
            });
    }

    // Opens an order of 6 through the facade and pays it by Alipay.
    std::shared_ptr<VTPayVC> payByAlipay(std::vector<AlipayOutcome>& into) {
        const int handed = handedOver;
        auto pay = placeAlipayOrder(into);
        EXPECT_TRUE(waitFor([&] { return handedOver == handed + 1; })) << "the order reached the payment app";
        return pay;
    }
    // Opens an order of 6 through the facade and taps to pay it by Alipay: the pay
    // centre once its Alipay order went out.
    std::shared_ptr<VTPayVC> placeAlipayOrder(std::vector<AlipayOutcome>& into) {
        RAveVOR::loadToPayVCWithroleid(
            "role9", "6", "s3", "60钻石", "钻石礼包", "ext1",
            [&into](const Value& message, const std::string&) { into.push_back({"success", message.description()}); },
            [&into](const Value& message, long code, const std::string&) {
                into.push_back({"failure", message.description(), code});
            });
        advance(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        auto pay = nav ? std::dynamic_pointer_cast<VTPayVC>(nav->topViewController()) : nullptr;
        if (!pay) return nullptr;
        EXPECT_TRUE(waitFor([&] { return pay->dataSource().count() > 0; }));
        advance(0.1);
        driver.layout();
        const int orders = channelServer->count(kAlipayOrderPath);
        auto cell = pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, kAlipayWayRow});
        EXPECT_TRUE(cell && driver.tap(cell));
        EXPECT_TRUE(driver.tap(pay->payBtn()));
        waitForRequests(kAlipayOrderPath, orders + 1);
        return pay;
    }
    // The app opened with the return scheme, as the payment app (or any app) may do.
    void openWithResult(const std::string& resultStatus) {
        device::UrlOpener::shared().deliverIncoming(device::PaymentClient::makeResultURL(scheme, resultStatus, ""));
        settle();
    }
    static std::string shown(const std::shared_ptr<VTPayVC>& pay) {
        if (!pay || !pay->noticeView() || !pay->noticeView()->superview()) return "";
        return pay->noticeView()->statusL()->text();
    }
    void closeNotice(const std::shared_ptr<VTPayVC>& pay) {
        ASSERT_FALSE(shown(pay).empty());
        pay->noticeView()->doCancel();
        advance(1);
    }

    std::string scheme, status = "9000", lastResult;
    bool returns = true;
    int handedOver = 0;
};

TEST_F(AlipayResultsTest, APaidResultTellsNobodyBeforeTheServerConfirmsIt) {
    // The server has not heard of the payment at the first poll, then has.
    ChannelServer::Reply notYet;
    notYet.json = R"({"z":0})";
    channelServer->queueReply(kResultPoll, notYet);
    channelServer->setReply(kResultPoll, R"({"z":1})");
    std::vector<AlipayOutcome> outcomes;
    auto pay = payByAlipay(outcomes);
    ASSERT_TRUE(pay);
    waitForRequests(kResultPoll, 1);
    EXPECT_EQ(shown(pay), "支付中...");
    ASSERT_TRUE(pay->noticeView()->payError()) << "unconfirmed, the notice holds a failure";
    advance(2);
    waitForRequests(kResultPoll, 2);
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "充值成功"; })) << shown(pay);
    EXPECT_FALSE(pay->noticeView()->payError());
    EXPECT_FALSE(pay->isPolling());
    EXPECT_TRUE(outcomes.empty()) << "nothing is reported before the notice closes";
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, "充值成功");

    // A paid result the server never confirms (a poll that answers true is no "paid"): 31
    // polls, and the order ends not paid, its result not known.
    outcomes.clear();
    channelServer->setReply(kResultPoll, R"({"z":true})");
    const int polls = channelServer->count(kResultPoll);
    pay = payByAlipay(outcomes);
    ASSERT_TRUE(pay);
    for (int sent = 1; sent <= 31; ++sent) {
        waitForRequests(kResultPoll, polls + sent);
        advance(2);
    }
    advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), polls + 31);
    EXPECT_EQ(shown(pay), kUnknown) << "the notice says what the poll found";
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, kUnknown);
    EXPECT_EQ(outcomes[0].code, 1);
}

TEST_F(AlipayResultsTest, AResultAppliesToThePaymentOutOnce) {
    // The player cancels in the payment app; then the app is opened with "paid" (another
    // app, or the payment app again): the server is asked and does not confirm it, so the
    // order is not paid. A second cancel or another "paid" changes nothing more.
    status = "6001";
    channelServer->setReply(kResultPoll, R"({"z":0})");
    std::vector<AlipayOutcome> outcomes;
    auto pay = payByAlipay(outcomes);
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "取消充值"; }));
    openWithResult("9000");
    waitForRequests(kResultPoll, 1);
    EXPECT_EQ(shown(pay), "支付中...");
    openWithResult("6001");
    openWithResult("9000");
    for (int i = 0; i < 32; ++i) advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), 31) << "one poll";
    EXPECT_EQ(shown(pay), kUnknown);
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, kUnknown);
    EXPECT_EQ(outcomes[0].code, 1);

    // One order paid; a second handed to the payment app and left there; the first's
    // result delivered again lands on the second payment, which the server says is not
    // paid: it is not told paid. A third delivery finds no payment out.
    outcomes.clear();
    status = "9000";
    channelServer->setReply(kResultPoll, R"({"z":1})");
    pay = payByAlipay(outcomes);
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "充值成功"; }));
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");

    std::vector<AlipayOutcome> second;
    returns = false;
    channelServer->setReply(kResultPoll, R"({"z":0})");
    pay = payByAlipay(second);
    ASSERT_TRUE(pay);
    const int polls = channelServer->count(kResultPoll);
    device::UrlOpener::shared().deliverIncoming(lastResult);
    waitForRequests(kResultPoll, polls + 1);
    EXPECT_EQ(shown(pay), "支付中...");
    device::UrlOpener::shared().deliverIncoming(lastResult);
    for (int i = 0; i < 32; ++i) advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), polls + 31) << "the repeat started no second poll";
    EXPECT_EQ(shown(pay), kUnknown);
    closeNotice(pay);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "failure");
    EXPECT_EQ(outcomes.size(), 1u) << "the first order heard nothing more";

    // A cancel that is not this payment's (an earlier one delivered again, or forged)
    // lands while the player still pays in the payment app; the player pays, and the
    // payment app's "paid" comes: the server confirms it and the order is paid, once.
    std::vector<AlipayOutcome> third;
    pay = payByAlipay(third);
    ASSERT_TRUE(pay);
    openWithResult("6001");
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "取消充值"; }));
    channelServer->setReply(kResultPoll, R"({"z":1})");
    openWithResult("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return shown(pay) == "充值成功";
    })) << shown(pay);
    closeNotice(pay);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].kind, "success");
    EXPECT_EQ(third[0].message, "充值成功");

    // A result with no payment out changes nothing and asks nobody.
    const int before = channelServer->count(kResultPoll);
    openWithResult("9000");
    advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), before);
    EXPECT_FALSE(root->presentedViewController());
}

// The connection is cut before the Alipay order's answer, or before the result poll's: the
// pay centre says so and gives the pay button and the way out back; a payment whose
// confirmation never came is not paid for the game, and told once.
TEST_F(AlipayResultsTest, ACutConnectionIsToldAndTheWayOutGivenBack) {
    ChannelServer::Reply cut;
    cut.json = R"({"z":1,"b":"ok","a":"order-string"})";
    cut.closeConnection = true;
    channelServer->queueReply(kAlipayOrderPath, cut);
    std::vector<AlipayOutcome> outcomes;
    auto pay = placeAlipayOrder(outcomes);
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts().back(), "服务器错误");
    EXPECT_EQ(handedOver, 0) << "nothing went to the payment app";
    EXPECT_TRUE(pay->payBtn()->isEnabled());
    EXPECT_TRUE(shown(pay).empty());
    pay->popAction();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, "无法通知服务器");

    // Every poll's answer cut: the notice says the server could not be reached, and the
    // order is not paid for the game.
    outcomes.clear();
    channelServer->setReply(kResultPoll, cut);
    pay = payByAlipay(outcomes);
    ASSERT_TRUE(pay);
    for (int i = 0; i < 32; ++i) advance(2);
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "无法连接服务器"; })) << shown(pay);
    EXPECT_EQ(channelServer->count(kResultPoll), 31);
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, kUnknown);
}

// The player leaves the pay centre while the payment app has the order: the order is the
// server's to settle (the poll asks for the player). The poll names no order, so once the
// player places another payment the server answers for that one: the first order ends
// unconfirmed at once, and the payment app's result then goes to the payment now out.
TEST_F(AlipayResultsTest, ALeftPaymentIsTheServersToSettleUntilANewerOneIsPlaced) {
    returns = false;
    channelServer->setReply(kResultPoll, R"({"z":0})");
    std::vector<AlipayOutcome> first, second;
    auto pay = payByAlipay(first);
    ASSERT_TRUE(pay);
    pay->popAction();
    advance(1);
    waitForRequests(kResultPoll, 1);
    EXPECT_TRUE(first.empty()) << "nothing is known before the server says";
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 1u);

    pay = payByAlipay(second);
    ASSERT_TRUE(pay);
    ASSERT_EQ(first.size(), 1u) << "ended unconfirmed by the newer payment";
    EXPECT_EQ(first[0].kind, "failure");
    EXPECT_EQ(first[0].message, kUnknown) << "not known, never 支付失败";
    EXPECT_EQ(first[0].code, 1);
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 0u);

    channelServer->setReply(kResultPoll, R"({"z":1})");
    openWithResult("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return shown(pay) == "充值成功";
    }));
    closeNotice(pay);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "success");
    EXPECT_EQ(first.size(), 1u);
}

// A real payment after a cancel word, or after the pay centre went, reaches the game: the
// server took the money, so the game is told paid, whatever it heard before. Three roads:
// a forged cancel while the player is in the payment app, then 返回游戏, then the payment;
// the back arrow, a forged cancel, then the payment; the back arrow, then paying after the
// result poll gave up.
TEST_F(AlipayResultsTest, ARealPaymentAfterACancelOrAGonePayCentreReachesTheGame) {
    returns = false;  // the player is still in the payment app
    channelServer->setReply(kResultPoll, R"({"z":0})");

    // Cancel, 返回游戏, then paid.
    std::vector<AlipayOutcome> first;
    auto pay = payByAlipay(first);
    ASSERT_TRUE(pay);
    openWithResult("6001");
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "取消充值"; }));
    closeNotice(pay);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].kind, "failure");
    EXPECT_EQ(first[0].message, "取消充值");
    int polls = channelServer->count(kResultPoll);
    channelServer->setReply(kResultPoll, R"({"z":1})");  // the server took the money
    openWithResult("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return first.size() == 2;
    })) << "the server was asked again";
    EXPECT_GT(channelServer->count(kResultPoll), polls);
    EXPECT_EQ(first[1].kind, "success");
    EXPECT_EQ(first[1].message, "充值成功");

    // The back arrow, a forged cancel (the payment app still has the payment, so its word
    // settles nothing), then paid.
    channelServer->setReply(kResultPoll, R"({"z":0})");
    std::vector<AlipayOutcome> second;
    pay = payByAlipay(second);
    ASSERT_TRUE(pay);
    polls = channelServer->count(kResultPoll);
    pay->popAction();
    advance(1);
    waitForRequests(kResultPoll, polls + 1);
    openWithResult("6001");
    for (int i = 0; i < 3; ++i) advance(2);
    settle();
    EXPECT_TRUE(second.empty()) << "a cancel word settles nothing while the server is asked";
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 1u);
    channelServer->setReply(kResultPoll, R"({"z":1})");
    openWithResult("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return second.size() == 1;
    }));
    EXPECT_EQ(second[0].kind, "success");
    EXPECT_EQ(second[0].message, "充值成功");
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 0u);

    // The back arrow, then paying after the poll's 62 s: the order first reports its result
    // not known, then paid once the server confirms the payment.
    channelServer->setReply(kResultPoll, R"({"z":0})");
    std::vector<AlipayOutcome> third;
    pay = payByAlipay(third);
    ASSERT_TRUE(pay);
    pay->popAction();
    pay.reset();
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return third.size() == 1;
    }));
    EXPECT_EQ(third[0].kind, "failure");
    EXPECT_EQ(third[0].message, kUnknown);
    channelServer->setReply(kResultPoll, R"({"z":1})");
    openWithResult("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return third.size() == 2;
    }));
    EXPECT_EQ(third[1].kind, "success");
    EXPECT_EQ(third[1].message, "充值成功");
    EXPECT_EQ(PayCentreOrder::shared().rechecks(), 0u);

    // The same "paid" again, and time: nobody is asked and nothing is told.
    polls = channelServer->count(kResultPoll);
    openWithResult("9000");
    for (int i = 0; i < 3; ++i) advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), polls);
    EXPECT_EQ(first.size() + second.size() + third.size(), 5u);
}

// A cancelled order that the payment app then says is paid: the server is asked again,
// and none of its answers comes back (each cut on the way). The order no longer reads as
// failed: its result is not known, for the player may have paid.
TEST_F(AlipayResultsTest, ARecheckThatHearsNothingLeavesTheOrderNotKnown) {
    returns = false;
    std::vector<AlipayOutcome> outcomes;
    auto pay = payByAlipay(outcomes);
    ASSERT_TRUE(pay);
    openWithResult("6001");
    ASSERT_TRUE(waitFor([&] { return shown(pay) == "取消充值"; }));
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    ChannelServer::Reply cut;
    cut.json = R"({"z":1})";
    cut.closeConnection = true;
    channelServer->setReply(kResultPoll, cut);
    openWithResult("9000");
    ASSERT_TRUE(waitFor(
        [&] {
            advance(2);
            return PayCentreOrder::shared().rechecks() == 0;
        },
        30));
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), 31);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].kind, "failure");
    EXPECT_EQ(outcomes[1].message, kUnknown);
    EXPECT_EQ(outcomes[1].code, 1);
}

}  // namespace
