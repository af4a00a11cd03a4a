// The pay centre pays each order at most once, against the order the player sees, and
// its outcome says how the order really ended: a refusal leaves the order open for
// another try, a second opening is refused, a lost answer or a server error is told as a
// result not known, a request the server turned away is no payment, a payment slower than
// the tap guard keeps the player in until it answers, and a pay page that is no web page
// is not loaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/channel/core/Logins.h"
#include "sdk/channel/facade/RAveVOR.h"
#include "sdk/channel/pay/PayFloatButton.h"
#include "sdk/channel/pay/PayHandOver.h"
#include "sdk/channel/pay/PayResultPoll.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "sdk/channel/pay/VTWebPayVC.h"
#include "support/KeepAliveCutter.h"
#include "support/ReplyGate.h"
#include "tests/sdk/channel/pay/PayUiFixture.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

// Pay ways: platform coins, cash voucher, Alipay, WeChat, star coins.
constexpr const char* kPayWays =
    R"({"code":1,"data":[{"z":1,"b":"平台币","c":1},{"z":4,"b":"代金券","c":0},{"z":5,"b":"支付宝","c":1},)"
    R"({"z":6,"b":"微信","c":1},{"z":10,"b":"星币","c":0}],"djq":"20","ttb":"500","starcoin":"30",)"
    R"("discount":"1","billion":false,"b_discount":"1","coupon":false})";
constexpr int kCoins = 0, kWeChat = 3, kStars = 4;

struct Outcome {
    std::string kind;  // "success" or "failure"
    Value message;
    long code = 0;
    std::string money;
};

ChannelServer::Reply reply(const std::string& json, int status = 200) {
    ChannelServer::Reply r;
    r.json = json;
    r.status = status;
    return r;
}

class PayCentreOrdersTest : public testsupport::PayUiTest {
protected:
    void SetUp() override {
        PayUiTest::SetUp();
        handOver = std::make_shared<RecordingPayHandOver>();
        PayHandOver::install(handOver);
        PayFloatButton::install(nullptr);
        channelServer->setReply("PayBillion/getPayWayios", kPayWays);
        showRoot();
    }
    void TearDown() override {
        PayHandOver::install(nullptr);
        PayUiTest::TearDown();
    }

    // Opens the pay centre through the channel SDK's facade, as the publisher does.
    void open(const std::string& money, std::vector<Outcome>& into) {
        RAveVOR::loadToPayVCWithroleid(
            "role9", money, "s3", "60钻石", "钻石礼包", "SO-77",
            [&into](const Value& message, const std::string& m) { into.push_back({"success", message, 0, m}); },
            [&into](const Value& message, long code, const std::string& m) {
                into.push_back({"failure", message, code, m});
            });
    }
    // The pay centre on screen, its pay ways loaded and the first applied.
    std::shared_ptr<VTPayVC> shown() {
        advance(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        auto pay = nav ? std::dynamic_pointer_cast<VTPayVC>(nav->viewControllers().front()) : nullptr;
        if (!pay) return nullptr;
        EXPECT_TRUE(waitFor([&] { return pay->dataSource().count() > 0; }));
        advance(0.1);
        driver.layout();
        return pay;
    }
    void select(const std::shared_ptr<VTPayVC>& pay, int row) {
        auto cell = pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell));
    }
    // Taps pay and waits until the path's request was answered and heard.
    void pay(const std::shared_ptr<VTPayVC>& screen, const std::string& path) {
        const int before = channelServer->count(path);
        ASSERT_TRUE(driver.tap(screen->payBtn()));
        waitForRequests(path, before + 1);
    }
    bool presented() const { return root->presentedViewController() != nullptr; }
    static std::shared_ptr<ui::Button> backArrow(VTPayVC& screen) {
        const auto& item = screen.navigationItem().leftBarButtonItem();
        if (!item || !item->customView) return nullptr;
        for (const auto& sub : item->customView->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) return button;
        return nullptr;
    }
    // A pay centre for 6 whose star-coin payment the server refuses.
    std::shared_ptr<VTPayVC> refusedOnce() {
        open("6", outcomes);
        auto screen = shown();
        if (!screen) return nullptr;
        select(screen, kStars);
        channelServer->queueReply("TtbpayBillion/starcoinpay", reply(R"({"z":0,"c":"星币不足"})"));
        pay(screen, "TtbpayBillion/starcoinpay");
        return screen;
    }

    std::shared_ptr<RecordingPayHandOver> handOver;
    std::vector<Outcome> outcomes;
};

TEST_F(PayCentreOrdersTest, ARefusalKeepsTheOrderOpenAndTheNextTryThatPaysIsReportedOnce) {
    auto screen = refusedOnce();
    ASSERT_TRUE(screen);
    EXPECT_EQ(toasts().back(), "星币不足");
    EXPECT_TRUE(outcomes.empty()) << "a refusal that leaves the screen open settles nothing";
    EXPECT_TRUE(screen->payBtn()->isEnabled());

    select(screen, kCoins);
    channelServer->queueReply("TtbpayBillion/ttbnew", reply(R"({"z":1,"c":"支付成功","b":"T-1"})"));
    pay(screen, "TtbpayBillion/ttbnew");
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, Value("支付成功"));
    EXPECT_EQ(outcomes[0].money, "6");
    EXPECT_FALSE(presented());
    EXPECT_FALSE(PayCentreOrder::shared().isOpen());
}

TEST_F(PayCentreOrdersTest, ARefusedOrderThatThePlayerLeavesReportsItsLastRefusalOnce) {
    auto screen = refusedOnce();
    ASSERT_TRUE(screen);
    // A refused WeChat order replaces the refusal the order holds.
    select(screen, kWeChat);
    channelServer->queueReply("Wxh5Billion/h5pay", reply(R"({"code":0,"msg":"渠道维护"})"));
    pay(screen, "Wxh5Billion/h5pay");
    EXPECT_TRUE(outcomes.empty());

    screen->popAction();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value("无法通知服务器"));
    EXPECT_EQ(outcomes[0].code, 3);
    EXPECT_FALSE(presented());

    // Leaving before any try reports the order cancelled, once.
    std::vector<Outcome> second;
    open("6", second);
    auto again = shown();
    ASSERT_TRUE(again);
    again->popAction();
    advance(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "failure");
    EXPECT_EQ(second[0].message, Value(PayCentreOrder::kLeftMessage));
}

TEST_F(PayCentreOrdersTest, ASecondOpeningIsRefusedAndTheFirstOrderIsChargedItsOwnAmount) {
    open("6", outcomes);
    auto screen = shown();
    ASSERT_TRUE(screen);

    std::vector<Outcome> second;
    open("8", second);
    advance(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "failure");
    EXPECT_EQ(second[0].message, Value(VTPayVC::kBusyMessage));
    EXPECT_EQ(second[0].money, "8");
    EXPECT_EQ(toasts().back(), VTPayVC::kBusyMessage);
    EXPECT_EQ(PayCentreOrder::shared().aliPayMoney, "6");
    EXPECT_EQ(screen->moneyL()->attributedText()->string(), "60平台币");

    channelServer->queueReply("TtbpayBillion/ttbnew", reply(R"({"z":1,"c":"支付成功"})"));
    pay(screen, "TtbpayBillion/ttbnew");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/ttbnew")->field("p"), "60");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/ttbnew")->field("y"), "SO-77");
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].money, "6");

    // Once the first closed, the next order opens.
    std::vector<Outcome> third;
    open("8", third);
    auto next = shown();
    ASSERT_TRUE(next);
    EXPECT_EQ(PayCentreOrder::shared().aliPayMoney, "8");
    EXPECT_TRUE(third.empty());
}

TEST_F(PayCentreOrdersTest, AnAnswerThatIsLostOrAServerErrorIsUnknownAndA4xxIsNoPayment) {
    struct Case {
        const char* name;
        ChannelServer::Reply reply;
        const char* toast;
    };
    ChannelServer::Reply cut = reply(R"({"z":1,"c":"支付成功"})");
    cut.closeConnection = true;
    const Case cases[] = {
        {"connection cut mid-answer", cut, VTPayAPI::kPaymentUnknownMessage},
        // The server may have failed after taking the coins: a retry would be refused
        // "订单已支付", or pay twice.
        {"500 whose body says paid", reply(R"({"z":1,"c":"支付成功"})", 500), VTPayAPI::kPaymentUnknownMessage},
        {"503 without a body", reply("", 503), VTPayAPI::kPaymentUnknownMessage},
        // The server turned the request away: nothing was paid.
        {"404", reply(R"({"z":1,"c":"支付成功"})", 404), "服务器错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        ui::HUDRecorder::shared().clear();
        open("6", outcomes);
        auto screen = shown();
        ASSERT_TRUE(screen);
        const int before = channelServer->count("TtbpayBillion/ttbnew");
        channelServer->queueReply("TtbpayBillion/ttbnew", c.reply);
        ASSERT_TRUE(driver.tap(screen->payBtn()));
        // Off until the answer: a second tap sends nothing.
        EXPECT_FALSE(screen->payBtn()->isEnabled());
        driver.tap(screen->payBtn());
        waitForRequests("TtbpayBillion/ttbnew", before + 1);
        EXPECT_EQ(channelServer->count("TtbpayBillion/ttbnew"), before + 1);
        EXPECT_EQ(toasts().back(), c.toast);
        EXPECT_TRUE(outcomes.empty());
        EXPECT_TRUE(screen->payBtn()->isEnabled());
        screen->popAction();
        advance(1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, "failure");
        EXPECT_EQ(outcomes[0].message, Value(c.toast));
        EXPECT_EQ(outcomes[0].code, 501);
    }
}

TEST_F(PayCentreOrdersTest, AWeChatPayPageThatIsNoWebPageIsNotLoaded) {
    open("6", outcomes);
    auto screen = shown();
    ASSERT_TRUE(screen);
    select(screen, kWeChat);
    for (const char* page : {"data:text/html,<script>alert(1)</script>", "about:blank", "file:///etc/passwd",
                             "javascript:alert(1)", "weixin://pay", ""}) {
        SCOPED_TRACE(page);
        ui::HUDRecorder::shared().clear();
        channelServer->queueReply("Wxh5Billion/h5pay",
                                  reply(Value::dictionary({{"code", 1}, {"data", page}}).toJSON()));
        pay(screen, "Wxh5Billion/h5pay");
        EXPECT_TRUE(handOver->records().empty());
        EXPECT_EQ(toasts(), std::vector<std::string>{VTPayAPI::kPayFailedMessage});
        EXPECT_TRUE(screen->payBtn()->isEnabled());
    }
    channelServer->queueReply("Wxh5Billion/h5pay", reply(R"({"code":1,"data":"HTTPS://pay.example/wx"})"));
    pay(screen, "Wxh5Billion/h5pay");
    ASSERT_EQ(handOver->records().size(), 1u);
    EXPECT_EQ(handOver->records()[0].detail, "HTTPS://pay.example/wx");

    // The page itself loads only web addresses, whoever opens it.
    auto webPage = ui::makeController<VTWebPayVC>();
    webPage->setUrl("data:text/html,<h1>pay</h1>");
    webPage->setIsGFWXH5(true);
    webPage->view();
    EXPECT_EQ(webPage->webView()->URL(), "");
    EXPECT_FALSE(webPage->webView()->isLoading());

    // Left with the pay page handed over: the server's word, which never says paid, so the
    // result is not known.
    channelServer->setReply("Pay/getUserSuccess", R"({"z":0})");
    screen->popAction();
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return !outcomes.empty();
    }));
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, Value(VTPayAPI::kPaymentUnknownMessage));
    EXPECT_EQ(channelServer->count("Pay/getUserSuccess"), 31);
}

TEST_F(PayCentreOrdersTest, ACoinPaymentWhoseReusedConnectionIsCutGoesOutOnceAndIsUnknown) {
    // The pay ways load over a connection that stays open; the payment then goes out on
    // it, and the server reads it, acts and closes the connection before answering.
    testsupport::KeepAliveCutter front(server->port());
    ASSERT_TRUE(front.start());
    const std::string prefix = channelServer->baseUrl().substr(server->baseUrl().size());
    foundation::Settings::shared().set("channel.baseURL", front.baseUrl() + prefix);
    front.cutReusedRequestsTo("TtbpayBillion/ttbnew");
    channelServer->queueReply("TtbpayBillion/ttbnew", reply(R"({"z":1,"c":"支付成功"})"));

    open("6", outcomes);
    auto screen = shown();
    ASSERT_TRUE(screen);
    pay(screen, "TtbpayBillion/ttbnew");
    advance(1);
    settle();
    EXPECT_EQ(front.cuts(), 1) << "the payment went out on a reused connection";
    EXPECT_EQ(channelServer->count("TtbpayBillion/ttbnew"), 1) << "one payment reached the server";
    EXPECT_EQ(toasts().back(), VTPayAPI::kPaymentUnknownMessage);
    EXPECT_TRUE(outcomes.empty());
    screen->popAction();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value(VTPayAPI::kPaymentUnknownMessage));
}

TEST_F(PayCentreOrdersTest, TheWayOutIsOffWhileAPaymentIsOutAndItsOutcomeIsReported) {
    // The server holds the payment's answer until the test has tried to leave.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    channelServer->setHandler("TtbpayBillion/ttbnew", [&gate](const devserver::RecordedRequest&) {
        auto held = gate;
        held->wait();
        return reply(R"({"z":1,"c":"支付成功"})");
    });
    open("6", outcomes);
    auto screen = shown();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(RAveVOR::isPayCentreBusy());
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    // The back arrow is off, and leaving does nothing while the payment is out.
    auto back = backArrow(*screen);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isEnabled());
    screen->popAction();
    advance(1);
    EXPECT_TRUE(presented());
    gate->open();
    ASSERT_TRUE(waitFor([&] { return back->isEnabled(); })) << "the answer gives the way out back";
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_FALSE(presented());
    EXPECT_FALSE(RAveVOR::isPayCentreBusy());

    // A pay centre that goes away anyway with a payment out (the app's restart after a
    // logout dismisses it): its order waits for the answer, and reports what it says, once.
    std::vector<Outcome> second;
    gate = std::make_shared<testsupport::ReplyGate>();
    open("8", second);
    auto next = shown();
    ASSERT_TRUE(next);
    ASSERT_TRUE(driver.tap(next->payBtn()));
    ASSERT_TRUE(waitFor([&] { return channelServer->count("TtbpayBillion/ttbnew") == 2; }));
    channel::logins().end();
    root->dismissViewControllerAnimated(false);
    next.reset();
    advance(1);
    EXPECT_TRUE(second.empty()) << "nothing is known before the answer";
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 1u);
    gate->open();
    ASSERT_TRUE(waitFor([&] { return second.size() == 1; }));
    EXPECT_EQ(second[0].kind, "success");
    EXPECT_EQ(second[0].message, Value("支付成功"));
    EXPECT_EQ(second[0].money, "8");
    settle();
    advance(1);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(PayCentreOrder::shared().awaitingAnswers(), 0u);
}

TEST_F(PayCentreOrdersTest, APaymentSlowerThanTheTapGuardKeepsTheWayOutOffUntilItAnswers) {
    // The server holds each coin payment until the test lets it answer.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    channelServer->setHandler("TtbpayBillion/ttbnew", [&gate](const devserver::RecordedRequest&) {
        auto held = gate;
        held->wait();
        return reply(R"({"z":1,"c":"支付成功"})");
    });
    open("6", outcomes);
    auto screen = shown();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    ASSERT_TRUE(waitFor([&] { return channelServer->count("TtbpayBillion/ttbnew") == 1; }));
    auto back = backArrow(*screen);
    ASSERT_TRUE(back);
    for (int lapse = 0; lapse < 2; ++lapse) {
        advance(ui::RequestGuard::kDefaultTimeout + 1);
        EXPECT_FALSE(back->isEnabled()) << "the payment can still answer";
        screen->popAction();
        advance(1);
        EXPECT_TRUE(presented());
        EXPECT_TRUE(outcomes.empty());
    }
    gate->open();
    ASSERT_TRUE(waitFor([&] { return back->isEnabled(); })) << "the late answer lands";
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u) << "the late payment is reported to its order";
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].money, "6");
    EXPECT_FALSE(presented());

    // A logout does not drop the payment's answer: the way out stays off past the guard's
    // time-out, and the answer, when it comes, settles the order as the server says (a
    // refusal here: the screen stays for another try, and leaving reports it).
    gate = std::make_shared<testsupport::ReplyGate>();
    channelServer->setHandler("TtbpayBillion/ttbnew", [&gate](const devserver::RecordedRequest&) {
        auto held = gate;
        held->wait();
        return reply(R"({"z":0,"c":"平台币余额不足"})");
    });
    std::vector<Outcome> second;
    open("8", second);
    auto next = shown();
    ASSERT_TRUE(next);
    ASSERT_TRUE(driver.tap(next->payBtn()));
    ASSERT_TRUE(waitFor([&] { return channelServer->count("TtbpayBillion/ttbnew") == 2; }));
    channel::logins().end();
    advance(ui::RequestGuard::kDefaultTimeout + 1);
    EXPECT_FALSE(backArrow(*next)->isEnabled());
    gate->open();
    ASSERT_TRUE(waitFor([&] { return backArrow(*next)->isEnabled(); }));
    EXPECT_EQ(toasts().back(), "平台币余额不足");
    EXPECT_TRUE(second.empty());
    next->popAction();
    advance(1);
    EXPECT_FALSE(presented());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "failure");
    EXPECT_EQ(second[0].message, Value("平台币余额不足"));
}

}  // namespace

namespace {

// Orders handed to the payment app and cancelled are kept for a later "paid" whatever their
// number, up to a bound no player comes near; past it the oldest is let go as not known
// (reported once more, the player told on screen), never left reading failed.
TEST_F(PayCentreOrdersTest, PastTheOrdersKeptInDoubtTheOldestIsLetGoAsNotKnown) {
    auto& orders = PayCentreOrder::shared();
    std::vector<std::vector<std::string>> told(PayCentreOrder::kInDoubtKept + 1);
    for (auto& heard : told) {
        ASSERT_TRUE(orders.open(
            "role9", "s3", "6", "ext1", "60钻石", "钻石礼包",
            [&heard](const Value& message, const std::string&) {
                heard.push_back("paid: " + message.description());
            },
            [&heard](const Value& message, const Value&, const std::string&) {
                heard.push_back("failed: " + message.description());
            }));
        PayResultPoll::paymentPlacedFor(Value("player01"));
        orders.handOver(Value("player01"), "充值成功", PayCentreOrder::HandedTo::PaymentApp);
        orders.refuse(Value("取消充值"), Value("1"));
        orders.close();
        if (&heard != &told.back()) EXPECT_TRUE(ui::AlertRecorder::shared().visibleAlerts().empty());
    }
    EXPECT_EQ(orders.ordersInDoubt(), PayCentreOrder::kInDoubtKept);
    EXPECT_EQ(told.front(),
              (std::vector<std::string>{"failed: 取消充值",
                                        std::string("failed: ") + VTPayAPI::kPaymentUnknownMessage}));
    for (std::size_t i = 1; i < told.size(); ++i)
        ASSERT_EQ(told[i], std::vector<std::string>{"failed: 取消充值"}) << i;
    const auto alerts = ui::AlertRecorder::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts[0]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), std::string(VTPayAPI::kPaymentUnknownMessage) + "\n60钻石 6元（订单号 ext1）")
        << "the pay centre's words, then the order named";
    EXPECT_TRUE(alert->triggerAction("确定"));
}


// However long the names of the orders it tells (a game's or a mall's product name of
// hundreds of characters), the not-known alert shows the order numbers and the pay
// centre's words within its lines: a long name is cut with "…", a 40-character one shows
// whole.
TEST_F(PayCentreOrdersTest, TheNotKnownAlertShowsItsWordsWhateverTheNamesLength) {
    std::string forty;
    for (int i = 0; i < 4; ++i) forty += "青铜赞助礼包名称测试";
    std::string huge;
    for (int i = 0; i < 250; ++i) huge += "长名称商品";
    auto& orders = PayCentreOrder::shared();
    const std::vector<std::pair<std::string, std::string>> placed{
        {huge, "SO-1"}, {huge, "SO-2"}, {forty, "SO-3"}, {huge, "SO-4"}};
    for (const auto& [name, id] : placed) {
        ASSERT_TRUE(orders.open("role9", "s3", "6", id, name, "钻石礼包", nullptr, nullptr));
        PayResultPoll::paymentPlacedFor(Value("player01"));
        orders.handOver(Value("player01"), "充值成功", PayCentreOrder::HandedTo::PaymentApp);
        orders.refuse(Value("取消充值"), Value("1"));
        orders.close();
    }
    orders.paymentAppSaysPaid(false);  // the three older ones turn not known
    const auto alerts = ui::AlertRecorder::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts[0]);
    ASSERT_TRUE(alert);
    alert->layoutIfNeeded();
    std::function<std::shared_ptr<ui::Label>(const std::shared_ptr<ui::View>&)> messageLabel =
        [&](const std::shared_ptr<ui::View>& view) -> std::shared_ptr<ui::Label> {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == alert->message())
            return label;
        for (const auto& sub : view->subviews())
            if (auto found = messageLabel(sub)) return found;
        return nullptr;
    };
    auto label = messageLabel(alert);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isTruncated()) << label->displayedLines().size() << " lines and more";
    const std::string& text = alert->message();
    EXPECT_EQ(text.rfind(VTPayAPI::kPaymentUnknownMessage, 0), 0u) << "the pay centre's words first";
    EXPECT_NE(text.find("\n" + forty + " 6元（订单号 SO-3）"), std::string::npos) << "a 40-character name whole";
    for (const char* id : {"SO-1", "SO-2"})
        EXPECT_NE(text.find("… 6元（订单号 " + std::string(id) + "）"), std::string::npos) << id;
    EXPECT_EQ(text.find(huge), std::string::npos) << "a long name is cut";
    EXPECT_TRUE(alert->triggerAction("确定"));
}

}  // namespace
