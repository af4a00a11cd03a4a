// Alipay and WeChat H5 payments from the facade's pay call: the payment app's outcomes
// returning through the opened URL, refused and free orders, the WeChat pay page and the
// result poll on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayNoticeView.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "sdk/channel/pay/VTWebPayVC.h"
#include "support/ReplyGate.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

// Rows of the stand-in's pay ways: coins, cash voucher, Alipay, WeChat, star coins.
constexpr int kAlipayRow = 2, kWxRow = 3;
constexpr const char* kAlipayOrder = "AlipayappBillion/apppay";
constexpr const char* kWxOrder = "Wxh5Billion/h5pay";
constexpr const char* kPoll = "Pay/getUserSuccess";

ChannelServer::Reply reply(std::string json) {
    ChannelServer::Reply r;
    r.json = std::move(json);
    return r;
}

struct Outcome {
    std::string kind;  // "success" or "failure"
    std::string message;
    long code = 0;
    std::string money;
};

class PayFlowTest : public testsupport::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        showRoot();
        launchApp();
        installPaymentApp();
    }

    // Opens the pay centre through the facade, picks the row and pays.
    std::shared_ptr<VTPayVC> payWith(int row, const std::string& money = "6") {
        RAveVOR::loadToPayVCWithroleid(
            "role9", money, "s3", "60钻石", "钻石礼包", "ext1",
            [this](const Value& message, const std::string& m) {
                outcomes.push_back({"success", message.description(), 0, m});
            },
            [this](const Value& message, long code, const std::string& m) {
                outcomes.push_back({"failure", message.description(), code, m});
            });
        advance(1);
        nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        if (!nav) return nullptr;
        auto pay = std::dynamic_pointer_cast<VTPayVC>(nav->topViewController());
        if (!pay) return nullptr;
        EXPECT_TRUE(waitFor([&] { return pay->dataSource().count() > 0; }));
        advance(0.1);
        driver.layout();
        auto cell = pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
        EXPECT_TRUE(cell && driver.tap(cell));
        EXPECT_TRUE(driver.tap(pay->payBtn()));
        return pay;
    }
    std::string status(const std::shared_ptr<VTPayVC>& pay) const {
        return pay && pay->noticeView() ? pay->noticeView()->statusL()->text() : std::string();
    }
    bool noticeShown(const std::shared_ptr<VTPayVC>& pay) const {
        return pay && pay->coverView() && pay->coverView()->superview() && pay->noticeView()->superview();
    }
    // Back to the game from the notice.
    void closeNotice(const std::shared_ptr<VTPayVC>& pay) {
        ASSERT_TRUE(noticeShown(pay));
        pay->noticeView()->doCancel();
        advance(1);
    }
    // The user comes back from the WeChat app.
    static void comeBack() {
        ui::Application::shared().resignActive();
        ui::Application::shared().becomeActive();
    }
    // Waits for the WeChat order's reply and the push of the pay page.
    void waitForWxPage() {
        ASSERT_TRUE(waitFor([&] { return wxPage() != nullptr; })) << "the pay page is pushed";
        advance(1);
    }
    std::shared_ptr<VTWebPayVC> wxPage() const {
        return nav ? std::dynamic_pointer_cast<VTWebPayVC>(nav->topViewController()) : nullptr;
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::vector<Outcome> outcomes;
};

TEST_F(PayFlowTest, AlipayOutcomesReturnThroughTheOpenedUrl) {
    const struct {
        const char* status;
        const char* shown;
        const char* domain;  // "" for no error
        long errorCode;
        const char* kind;
        const char* reported;
        long code;
    } cases[] = {
        {"9000", "充值成功", "", 0, "success", "充值成功", 0},
        {"6001", "取消充值", "支付失败,用户取消支付", 6001, "failure", "取消充值", 1},
        {"4000", "充值失败", "支付失败", 4000, "failure", "充值失败", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        outcomes.clear();
        paymentStatus = c.status;
        paymentMemo = "memo-" + std::string(c.status);
        const int before = channelServer->count(kAlipayOrder);
        auto pay = payWith(kAlipayRow);
        ASSERT_TRUE(pay);
        waitForRequests(kAlipayOrder, before + 1);
        // A paid result waits for the server's poll, which the stand-in answers paid.
        ASSERT_TRUE(waitFor([&] { return noticeShown(pay) && status(pay) == c.shown; })) << status(pay);
        EXPECT_EQ(paidOrders.back(), "app_id=demo&biz_content=demo&sign=demo");
        EXPECT_EQ(returnSchemes.back(), "VortaAliPayScheme88");
        EXPECT_EQ(status(pay), c.shown);
        EXPECT_FALSE(pay->payBtn()->isEnabled()) << "the notice ends the payment";
        const auto& error = pay->noticeView()->payError();
        if (*c.domain) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, c.domain);
            EXPECT_EQ(error->code, c.errorCode);
            EXPECT_EQ(error->userInfo["ErrorInfo"].description(), paymentMemo);
        } else {
            EXPECT_FALSE(error);
        }
        EXPECT_TRUE(outcomes.empty()) << "nothing is reported before the notice closes";
        closeNotice(pay);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.kind);
        EXPECT_EQ(outcomes[0].message, c.reported);
        EXPECT_EQ(outcomes[0].code, c.code);
        EXPECT_EQ(outcomes[0].money, "6");
        EXPECT_FALSE(root->presentedViewController()) << "the pay centre closed";
    }
}

TEST_F(PayFlowTest, FreeAndRefusedAlipayOrders) {
    channelServer->setReply(kAlipayOrder, R"({"z":11})");
    auto pay = payWith(kAlipayRow);
    ASSERT_TRUE(waitFor([&] { return noticeShown(pay); }));
    EXPECT_EQ(status(pay), "支付成功");
    EXPECT_FALSE(pay->noticeView()->payError());
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(paidOrders.empty()) << "nothing owed, nothing paid";
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");

    // A refused order leaves the pay centre open; leaving it reports the refusal.
    outcomes.clear();
    channelServer->setReply(kAlipayOrder, R"({"z":0,"b":"订单已关闭"})");
    const int before = channelServer->count(kAlipayOrder);
    pay = payWith(kAlipayRow);
    waitForRequests(kAlipayOrder, before + 1);
    EXPECT_EQ(toasts().back(), "订单已关闭");
    EXPECT_TRUE(pay->payBtn()->isEnabled());
    EXPECT_FALSE(noticeShown(pay));
    EXPECT_TRUE(outcomes.empty());
    pay->popAction();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, "无法通知服务器");
    EXPECT_EQ(outcomes[0].code, 3);
}

TEST_F(PayFlowTest, WxPageCarriesTheRefererAndReturningStartsThePoll) {
    const std::string page = server->baseUrl() + "/pay/wx?t=微信 支付&r=%2Fback";
    channelServer->setReply(kWxOrder, R"({"code":1,"data":")" + page + R"("})");
    channelServer->setReply(kPoll, R"({"z":0})");
    auto pay = payWith(kWxRow);
    ASSERT_TRUE(pay);
    waitForWxPage();
    auto web = wxPage();
    EXPECT_TRUE(web->isGFWXH5());
    EXPECT_TRUE(driver.findByText("微信支付"));

    const std::string escaped = server->baseUrl() + "/pay/wx?t=%E5%BE%AE%E4%BF%A1%20%E6%94%AF%E4%BB%98&r=%2Fback";
    auto request = VTWebPayVC::wxPageRequest(page);
    EXPECT_EQ(request.url, escaped);
    EXPECT_EQ(request.httpMethod, "GET");
    EXPECT_EQ(request.timeoutInterval, 60);
    EXPECT_EQ(request.cachePolicy, net::URLRequestCachePolicy::UseProtocolCachePolicy);
    auto actions = ui::WebViewRecorder::shared().entries("action");
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions[0].url, escaped);
    EXPECT_EQ(actions[0].headers.get("Referer"), "127.0.0.1://");
    EXPECT_EQ(channelServer->count(kPoll), 0) << "no poll before the user returns";

    comeBack();
    advance(1);
    EXPECT_EQ(nav->topViewController(), pay) << "the page popped";
    EXPECT_TRUE(driver.isVisible(*pay->payBtn()));
    ASSERT_TRUE(noticeShown(pay));
    EXPECT_EQ(status(pay), "支付中...");
    ASSERT_TRUE(pay->noticeView()->payError());
    EXPECT_EQ(pay->noticeView()->payError()->domain, "支付失败");
    EXPECT_EQ(pay->noticeView()->payError()->code, 1);
    EXPECT_TRUE(pay->payBtn()->isEnabled());
    waitForRequests(kPoll);
    EXPECT_EQ(channelServer->lastRequest(kPoll)->field("z"), "player01");
    EXPECT_EQ(channelServer->lastRequest(kPoll)->keyProblem, "");
}

TEST_F(PayFlowTest, ThePollSendsAtMostThirtyOneRequestsOverSixtySeconds) {
    channelServer->setReply(kPoll, R"({"z":0})");
    auto pay = payWith(kWxRow);
    waitForWxPage();
    // The back button behaves like coming back from the WeChat app.
    wxPage()->popAction();
    waitForRequests(kPoll, 1);
    for (int sent = 2; sent <= 31; ++sent) {
        advance(2);
        waitForRequests(kPoll, sent);
        EXPECT_EQ(channelServer->count(kPoll), sent);
    }
    EXPECT_TRUE(pay->isPolling());
    advance(2);  // 62 s: the count has run out
    EXPECT_FALSE(pay->isPolling());
    advance(10);
    settle();
    EXPECT_EQ(channelServer->count(kPoll), 31);
    // The server never said "not paid", and the money may still arrive: not known.
    EXPECT_EQ(status(pay), VTPayAPI::kPaymentUnknownMessage) << "the notice says what the poll found";
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, VTPayAPI::kPaymentUnknownMessage);
    EXPECT_EQ(outcomes[0].code, 1);
}

// The page returns once: back from WeChat, the back arrow tapped while the page slides
// away, or the app made active again meanwhile start no second poll and send no request
// twice.
TEST_F(PayFlowTest, ThePayPageReturnsOnce) {
    channelServer->setReply(kPoll, R"({"z":0})");
    auto pay = payWith(kWxRow);
    waitForWxPage();
    auto page = wxPage();
    ASSERT_TRUE(page);
    comeBack();
    waitForRequests(kPoll, 1);
    page->popAction();
    comeBack();
    advance(1);
    settle();
    EXPECT_EQ(channelServer->count(kPoll), 1);
    EXPECT_EQ(status(pay), "支付中...");
}

TEST_F(PayFlowTest, ThePollStopsAtTheFirstPaidReply) {
    channelServer->queueReply(kPoll, reply(R"({"z":0})"));
    channelServer->queueReply(kPoll, reply(R"({"z":"0"})"));
    channelServer->queueReply(kPoll, reply(R"({"z":"1"})"));
    auto pay = payWith(kWxRow);
    waitForWxPage();
    comeBack();
    waitForRequests(kPoll, 1);
    advance(2);
    waitForRequests(kPoll, 2);
    EXPECT_EQ(status(pay), "支付中...");
    advance(2);
    waitForRequests(kPoll, 3);
    ASSERT_TRUE(waitFor([&] { return status(pay) == "支付成功"; }));
    EXPECT_FALSE(pay->noticeView()->payError());
    EXPECT_FALSE(pay->isPolling());
    advance(10);
    settle();
    EXPECT_EQ(channelServer->count(kPoll), 3);
    closeNotice(pay);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");
}

// The player closes the notice while it still says "支付中...": the order is not told
// failed on that; the poll goes on for it, without asking again, and the server's paid
// answer is the order's one outcome.
TEST_F(PayFlowTest, ClosingTheNoticeWhileThePollAsksLeavesTheOrderToTheServersWord) {
    // The paid reply waits until the notice is closed.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    channelServer->setHandler(kPoll, testsupport::heldBy(gate, reply(R"({"z":1})")));
    auto pay = payWith(kWxRow);
    waitForWxPage();
    comeBack();
    ASSERT_TRUE(waitFor([&] { return channelServer->count(kPoll) == 1; }));
    closeNotice(pay);  // before the paid reply lands
    EXPECT_FALSE(pay->isPolling());
    EXPECT_FALSE(noticeShown(pay));
    EXPECT_TRUE(outcomes.empty()) << "nothing is known before the server says";
    gate->open();
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");
    advance(10);
    settle();
    EXPECT_EQ(channelServer->count(kPoll), 1) << "the poll was not started again";
    EXPECT_EQ(outcomes.size(), 1u);
}

}  // namespace
