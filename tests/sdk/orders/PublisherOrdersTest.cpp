// The publisher's orders through the game bridge: one order at a time (a second __pay
// while the first order's reply is out, or while the pay centre shows an order, is
// answered busy and places no server order), an amount that is no plain price places no
// server order, an order reply without an order id (a text or a number whose digits were
// kept) pays nothing and tells the game, an order whose reply is lost with its
// connection is sent once and tells the game, a channel pay result is reported with the
// ids of the order it ended, a payment that answers after the game's logout (a coin
// payment's answer, or the server's word on a payment with the payment app or on the pay
// page) still answers the game's order, once, and every refused login (a token that is no text among them)
// answers the game's login once. Against a channel server that remembers the run, what the
// server took beside what the game heard: a "paid" from the payment app, which names no
// order, is confirmed only for the player's latest order, and leaves the other orders it
// may be for not known; a mall purchase's payment confirmed while the game's order waits
// reaches the game after that order's own answer; an order left with the payment app whose
// asking ends unconfirmed is told on screen, named; an answer held while the game restarts
// waits through a restarted game's logout; a payment confirmed after its order failed and
// the game logged out reaches the restarted game.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "platform/device/PaymentClient.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/pay/PayCentreOrder.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayNoticeView.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "sdk/channel/pay/VTWebPayVC.h"
#include "sdk/publisher/ZelJHChannelSDK.h"
#include "sdk/publisher/bridge/BridgeFixture.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "support/KeepAliveCutter.h"
#include "support/ReplyGate.h"
#include "tools/devserver/ChannelServer.h"

namespace publishertest {
namespace {

// The key the payment company signs its notices of paid orders with.
constexpr const char* kNoticeKey = "orders-notice-key";

// The channel SDK itself behind the adapter for its pay centre and logout, against the
// channel server's stand-in; its login stays the recording stand-in's, which the test
// answers.
class ChannelWithPayCentre : public RecordingChannel {
public:
    void loadToPayVCWithroleid(const std::string& roleId, const std::string& money, const std::string& serverId,
                               const std::string& productName, const std::string& productDesc,
                               const std::string& attach, std::function<void(const foundation::Value&)> success,
                               std::function<void(const foundation::Value&)> faild) override {
        payCalls.push_back({roleId, money, serverId, productName, productDesc, attach});
        // What the pay centre reports on the order, its message too, before the adapter
        // passes it on.
        auto told = results;
        sdk.loadToPayVCWithroleid(
            roleId, money, serverId, productName, productDesc, attach,
            [told, attach, success = std::move(success)](const foundation::Value& result) {
                told->push_back({attach, "paid: " + result["msg"].description()});
                if (success) success(result);
            },
            [told, attach, faild = std::move(faild)](const foundation::Value& result) {
                told->push_back({attach, "failed: " + result["msg"].description()});
                if (faild) faild(result);
            });
    }
    // What the pay centre said of each order (its order id), in order.
    std::vector<std::string> toldOf(const std::string& orderId) const {
        std::vector<std::string> out;
        for (const auto& [order, told] : *results)
            if (order == orderId) out.push_back(told);
        return out;
    }
    bool isPayCentreBusy() override { return sdk.isPayCentreBusy(); }
    void LoginOut() override {
        ++logouts;
        sdk.LoginOut();
    }
    // The app opened with a URL (the payment app's return among them) reaches the channel.
    bool openURLOptions(const std::string& url, const foundation::Value& options) override {
        RecordingChannel::openURLOptions(url, options);
        return sdk.openURLOptions(url, options);
    }

    publisher::ZelJHChannelSDK sdk;
    // (order id, "paid: MESSAGE" or "failed: MESSAGE").
    std::shared_ptr<std::vector<std::pair<std::string, std::string>>> results =
        std::make_shared<std::vector<std::pair<std::string, std::string>>>();
};

class PublisherOrdersTest : public PublisherBridgeTest {
protected:
    void SetUp() override {
        PublisherBridgeTest::SetUp();
        // The delayed order replies below stay within the time-out however busy the machine.
        foundation::Settings::shared().set("publisher.requestTimeout", 15.0);
        // The bridge's own log lines (its pay results with their order ids), besides what
        // the fixture hears.
        threshold = foundation::logThreshold();
        foundation::setLogThreshold(foundation::LogLevel::Debug);
        auto forward = std::make_shared<foundation::LogSink>();
        *forward = foundation::setLogSink(
            [this, forward](foundation::LogLevel level, std::string_view tag, std::string_view text) {
                if (tag == "PlatformIns") {
                    std::lock_guard<std::mutex> lock(bridgeMutex);
                    bridgeLines.emplace_back(text);
                }
                if (*forward) (*forward)(level, tag, text);
            });
        previousSink = *forward;
    }
    void TearDown() override {
        stopChannel();
        // Orders left with the server (their blocks name this test) go with it.
        ::channel::PayCentreOrder::shared().reset();
        foundation::setLogSink(previousSink);
        foundation::setLogThreshold(threshold);
        PublisherBridgeTest::TearDown();
    }
    void ready() {
        launch();
        logIn();
        enterServer();
    }
    void pay(const std::string& billNo) {
        send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":")" + billNo + R"(","pay":6})");
    }
    // The order ids the bridge logged with its pay results ("" for none).
    std::vector<std::string> loggedResults(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(bridgeMutex);
        std::vector<std::string> out;
        for (const auto& line : bridgeLines)
            if (line.rfind(prefix, 0) == 0) out.push_back(Value::fromJSON(line.substr(prefix.size()))["order_id"].description());
        return out;
    }
    static devserver::ScriptedReply orderReply(const std::string& json) {
        devserver::ScriptedReply r;
        r.json = json;
        return r;
    }

    // The real channel pay centre behind the adapter, against the channel server's
    // stand-in (started on first use); the game logged in and in its server.
    devserver::ChannelServer& channelServer() {
        if (channelServer_) return *channelServer_;
        channelHost_ = std::make_unique<devserver::DevServer>(devserver::DevServer::Options{});
        channelServer_ = std::make_unique<devserver::ChannelServer>(*channelHost_);
        channelServer_->setAccountStandIn(true);
        channelServer_->setNoticeKey(kNoticeKey);
        EXPECT_TRUE(channelHost_->start());
        auto& settings = foundation::Settings::shared();
        settings.set("channel.baseURL", channelServer_->baseUrl());
        // However busy the machine, a held answer comes before the transport gives up.
        settings.set("channel.requestTimeout", 30.0);
        auto share = ::channel::ShareVale::sharedInstance();
        share->setAppID("77");
        share->setGameID("88");
        share->setChanelid("agent7");
        share->setIdfaStr("IDFA-0001");
        share->setUserName("player01");
        auto payCentre = std::make_shared<ChannelWithPayCentre>();
        payCentre_ = payCentre;
        channel = payCentre;
        publisher::libZelJHLightChannel::setChannelFacade(payCentre);
        ready();
        return *channelServer_;
    }
    // The game's __pay of 6, its order answered with `orderId`: the channel's pay centre,
    // once its pay ways are in and the first applied.
    std::shared_ptr<::channel::VTPayVC> openPayCentre(const std::string& billNo, const std::string& orderId) {
        placeOrder(billNo, orderId);
        return payCentreReady();
    }
    // The pay centre up, once its pay ways are in and the first applied.
    std::shared_ptr<::channel::VTPayVC> payCentreReady() {
        std::shared_ptr<::channel::VTPayVC> centre;
        EXPECT_TRUE(waitFor([&] {
            advance(0.1);
            centre = payCentreUp();
            return centre && centre->dataSource().count() > 0 && centre->selectedIndex() == 0;
        })) << logDump();
        return centre;
    }
    // The game's __pay of 6, its order answered with `orderId` for the channel's pay centre.
    void placeOrder(const std::string& billNo, const std::string& orderId) {
        channelServer();
        accounts->queueReply("/order/index", orderReply(R"({"code":200,"data":{"order_id":")" + orderId +
                                                        R"(","extend_status":"0"}})"));
        pay(billNo);
    }
    // The pay centre presented over the game, if any (also while it slides in).
    static std::shared_ptr<::channel::VTPayVC> payCentreUp() {
        auto window = ui::Application::shared().keyWindow();
        auto shown = window && window->rootViewController()
                         ? window->rootViewController()->presentedViewController()
                         : nullptr;
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shown);
        return nav ? std::dynamic_pointer_cast<::channel::VTPayVC>(nav->viewControllers().front()) : nullptr;
    }
    // The game's own screen, under the pay centre while it shows whole.
    static std::shared_ptr<ui::View> gameView() {
        auto window = ui::Application::shared().keyWindow();
        return window && window->rootViewController() ? window->rootViewController()->view() : nullptr;
    }
    // The game's __logout: the app restarts, and its screens go.
    void logOutAndRestart() {
        const int configs = server.hitCount(kConfigPath);
        send("__logout", "");
        ASSERT_TRUE(waitFor([&] { return server.hitCount(kConfigPath) == configs + 1; }))
            << "the game restarts";
        advance(1);
    }
    void stopChannel() {
        if (!channelHost_) return;
        channelHost_->stop();
        ::channel::ShareVale::distroyInstance();
    }

    static constexpr const char* kResultPoll = "Pay/getUserSuccess";
    foundation::LogLevel threshold = foundation::LogLevel::Warning;
    foundation::LogSink previousSink;
    std::mutex bridgeMutex;
    std::vector<std::string> bridgeLines;
    std::unique_ptr<devserver::DevServer> channelHost_;
    std::unique_ptr<devserver::ChannelServer> channelServer_;
    std::shared_ptr<ChannelWithPayCentre> payCentre_;
};

TEST_F(PublisherOrdersTest, AnOrderReplyWithoutAnOrderIdPaysNothingAndTellsTheGame) {
    ready();
    const char* const cases[] = {
        R"({"code":200,"msg":"success","data":{"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":null,"extend_status":"0"}})",
        R"({"code":"200","msg":"success","data":{"order_id":"  ","extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":"","extend_status":"1"}})",
        R"({"code":200,"msg":"success","data":{"order_id":{"a":1},"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":["SO-1"],"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":true,"extend_status":"1"}})",
        // Past 64 bits the reader keeps only the nearest double: not the server's order.
        R"({"code":200,"msg":"success","data":{"order_id":12345678901234567890,"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":1.2345678901234567e19,"extend_status":"0"}})",
        // A double of 2^53 or more may stand for its neighbour: 2^53 + 1 reads as 2^53.
        R"({"code":200,"msg":"success","data":{"order_id":9007199254740992.0,"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":9007199254740993.0,"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":-9007199254740993e0,"extend_status":"0"}})",
    };
    std::size_t answered = 0;
    for (const char* reply : cases) {
        SCOPED_TRACE(reply);
        ui::HUDRecorder::shared().clear();
        accounts->queueReply("/order/index", orderReply(reply));
        pay("B-" + std::to_string(answered));
        ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == answered + 1; })) << logDump();
        ++answered;
        EXPECT_EQ(replies("__pay").back()["code"].description(), "-1");
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), JHLCoreEntity::kNoOrderIdMessage);
        settle();
        EXPECT_TRUE(channel->payCalls.empty()) << "nothing reaches the channel's pay centre";
        EXPECT_FALSE(driver.findByClass("ZelJHPayView")) << "no pay sheet";
        advance(1.1);
    }
    // A number is an order id, sent on as its digits, the largest 64-bit one among them; a
    // double below 2^53 is one too, and a text is one as it stands.
    const std::pair<const char*, const char*> numbers[] = {
        {"90017", "90017"},
        {"9223372036854775807", "9223372036854775807"},
        {"9007199254740991.0", "9007199254740991"},
        {"9007199254740993", "9007199254740993"},
        {R"("9007199254740992")", "9007199254740992"},
        {R"("9007199254740993")", "9007199254740993"},
    };
    for (const auto& [sent, paid] : numbers) {
        SCOPED_TRACE(sent);
        accounts->queueReply("/order/index", orderReply(std::string(R"({"code":200,"data":{"order_id":)") +
                                                        sent + R"(,"extend_status":"0"}})"));
        const std::size_t calls = channel->payCalls.size();
        pay(std::string("B-") + paid);
        ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == calls + 1; }));
        EXPECT_EQ(channel->payCalls.back().back(), paid);
        advance(1.1);
    }
}

// An amount the pay centre would refuse (not plain digits, a part of a fen it would show
// cut and charge rounded up, or nothing to pay) places no order on the server: the game is
// told at once.
TEST_F(PublisherOrdersTest, AnAmountThatIsNoPlainPriceOrABlankFieldPlacesNoOrder) {
    ready();
    struct Case {
        std::string order;
        std::string message;
    };
    std::vector<Case> cases;
    for (const char* amount : {R"(" 6 ")", R"("６")", R"("٦")", R"("1e1")", R"("+6")", R"("6元")", "-6", R"("6.001")",
                               "6.001", R"("0")", "0", R"("0.00")"}) {
        cases.push_back({std::string(R"({"itemId":"g1","itemName":"钻石","billNo":"B-)") +
                             std::to_string(cases.size()) + R"(","pay":)" + amount + "}",
                         JHLCoreEntity::kBadMoneyMessage});
    }
    cases.push_back({R"({"itemId":"g1","itemName":"钻石","billNo":" ","pay":"6"})", "订单号为空"});
    cases.push_back({R"({"itemId":"g1","itemName":"","billNo":"B-9","pay":"6"})", "商品名称为空"});
    // A boolean is no amount (true is not 1 yuan).
    cases.push_back({R"({"itemId":"g1","itemName":"钻石","billNo":"B-10","pay":true})", "支付金额为空"});
    cases.push_back({R"({"itemId":"g1","itemName":"钻石","billNo":"B-11","pay":false})", "支付金额为空"});
    std::size_t answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ui::HUDRecorder::shared().clear();
        send("__pay", c.order);
        ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == answered + 1; })) << logDump();
        ++answered;
        EXPECT_EQ(replies("__pay").back()["code"].description(), "-1");
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.message);
        advance(1.1);
    }
    settle();
    EXPECT_EQ(accounts->count("/order/index"), 0) << "no server order that nobody can pay";
    EXPECT_TRUE(channel->payCalls.empty());
}

TEST_F(PublisherOrdersTest, ASecondPayWhileTheFirstOrderIsOutIsAnsweredBusy) {
    ready();
    const int orders = accounts->count("/order/index");
    // The first order's reply is out until the test lets it go; later orders are answered at once.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    auto asked = std::make_shared<std::atomic<int>>(0);
    accounts->setHandler("/order/index", [gate, asked](const devserver::RecordedRequest&) {
        const bool first = (*asked)++ == 0;
        if (first) gate->wait();
        return orderReply(std::string(R"({"code":200,"msg":"success","data":{"order_id":")") +
                          (first ? "SO-A" : "SO-B") + R"(","extend_status":"0"}})");
    });
    pay("B-1");
    advance(0.1);
    pay("B-2");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
    EXPECT_TRUE(replies("__pay")[0]["busy"].boolValue());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), JHLCoreEntity::kOrderBusyMessage);
    // Past the one-second guard the first reply is still out: still busy.
    advance(1.0);
    pay("B-3");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_TRUE(replies("__pay")[1]["busy"].boolValue());

    gate->open();
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    EXPECT_EQ(accounts->count("/order/index"), orders + 1) << "one server order";
    EXPECT_EQ(channel->payCalls[0].back(), "SO-A");
    EXPECT_EQ(accounts->lastRequest("/order/index")->field("game_order_sn"), "B-1");
    EXPECT_FALSE(JHLCoreEntity::sharedInstance()->isOrderInFlight());

    // Answered: the next order goes out.
    advance(1.1);
    pay("B-4");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));
    EXPECT_EQ(accounts->count("/order/index"), orders + 2);
}

TEST_F(PublisherOrdersTest, AChannelPayResultCarriesTheIdsOfTheOrderItEnded) {
    ready();
    accounts->queueReply("/order/index",
                         orderReply(R"({"code":200,"msg":"success","data":{"order_id":"SO-A","extend_status":"0"}})"));
    pay("B-A");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    advance(1.1);
    accounts->queueReply("/order/index",
                         orderReply(R"({"code":200,"msg":"success","data":{"order_id":"SO-B","extend_status":"0"}})"));
    pay("B-B");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));

    // The second order's pay centre is refused (the first is up), then the first is paid.
    channel->payFailures[1](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    channel->paySuccesses[0](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "0");
    EXPECT_EQ(loggedResults("支付失败回调:"), std::vector<std::string>{"SO-B"});
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-A"});
}

TEST_F(PublisherOrdersTest, APayWhileThePayCentreShowsAnOrderPlacesNoServerOrder) {
    ready();
    const int orders = accounts->count("/order/index");
    channel->payCentreBusy = true;
    pay("B-2");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
    EXPECT_TRUE(replies("__pay")[0]["busy"].boolValue());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), JHLCoreEntity::kOrderBusyMessage);
    // The mall asks before it places its own order, and is told no as well.
    EXPECT_FALSE(JHLCoreEntity::sharedInstance()->props_takesOrderNow());
    settle();
    EXPECT_EQ(accounts->count("/order/index"), orders) << "no server order that nobody pays";
    EXPECT_TRUE(channel->payCalls.empty());

    channel->payCentreBusy = false;
    advance(1.1);
    EXPECT_TRUE(JHLCoreEntity::sharedInstance()->props_takesOrderNow());
    accounts->queueReply("/order/index",
                         orderReply(R"({"code":200,"data":{"order_id":"SO-3","extend_status":"0"}})"));
    pay("B-3");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    EXPECT_EQ(accounts->count("/order/index"), orders + 1);
}

TEST_F(PublisherOrdersTest, AnOrderWhoseReusedConnectionIsCutGoesOutOnceAndTellsTheGame) {
    // The account server keeps connections open: the login and the role report leave one
    // for the order, which the server reads, acts on and cuts before answering.
    testsupport::KeepAliveCutter front(accountServer.port());
    ASSERT_TRUE(front.start());
    foundation::Settings::shared().set("publisher.accountServerRoot", front.baseUrl() + "/publisher");
    front.cutReusedRequestsTo("/order/index");
    ready();
    accounts->queueReply("/order/index",
                         orderReply(R"({"code":200,"data":{"order_id":"SO-C","extend_status":"0"}})"));
    pay("B-C");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; })) << logDump();
    settle();
    EXPECT_EQ(front.cuts(), 1) << "the order went out on a reused connection";
    EXPECT_EQ(accounts->count("/order/index"), 1) << "one order reached the server";
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "连接丢失，请稍后重试！");
    EXPECT_TRUE(channel->payCalls.empty()) << "no pay centre for an order nobody saw";
    EXPECT_FALSE(JHLCoreEntity::sharedInstance()->isOrderInFlight());
}

// The game pays an order in the channel's pay centre; the coins go out, the server holds
// its answer, and the game logs out meanwhile (the app restarts, the pay centre goes).
// The answer still lands, on the order it belongs to, while the game restarts: it is held
// until the restarted game speaks (its handlers are there then), and the game hears
// {"code": 0} once.
TEST_F(PublisherOrdersTest, APaymentThatAnswersAfterTheGamesLogoutAnswersItsOrderOnce) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    channelServer().setHandler("TtbpayBillion/ttbnew", [gate](const devserver::RecordedRequest&) {
        gate->wait();
        devserver::ChannelServer::Reply paid;
        paid.json = R"({"z":1,"c":"支付成功","b":"D1"})";
        return paid;
    });
    auto centre = openPayCentre("B-L", "SO-L");
    ASSERT_TRUE(centre);
    // The platform coins, the first pay way. (The app's game view lies over the windows the
    // fixture's taps reach; the button is sent its tap's action.)
    centre->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return channelServer().count("TtbpayBillion/ttbnew") == 1; }));
    centre.reset();

    logOutAndRestart();
    EXPECT_TRUE(replies("__pay").empty()) << "nothing is known before the answer";
    gate->open();
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付成功回调:").size() == 1; })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-L"});
    settle();
    EXPECT_TRUE(replies("__pay").empty()) << "held while the restarted game has no handlers";
    logIn();
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; })) << logDump();
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "0");
    settle();
    advance(2);
    settle();
    EXPECT_EQ(replies("__pay").size(), 1u) << "answered once";
    EXPECT_EQ(channelServer().count("TtbpayBillion/ttbnew"), 1);
    EXPECT_EQ(::channel::PayCentreOrder::shared().awaitingAnswers(), 0u);
}

// A payment already with the payment app (Alipay), or back from the pay page and waiting
// for the server (WeChat), when the game logs out: the pay centre goes with the app's
// restart, and the order keeps asking the server for its result, for the player who
// paid. The payment app's later "paid" has the server asked again; the game hears what
// the server says, once: paid when it confirms, not paid when it never does.
TEST_F(PublisherOrdersTest, APaymentOutWithThePaymentAppWhenTheGameLogsOutAnswersItsOrderOnce) {
    std::string returnScheme;
    int handedOver = 0;
    device::UrlOpener::shared().registerSchemeHandler(
        device::PaymentClient::kPaymentAppScheme, [&](const std::string& url) {
            std::string order;
            if (device::PaymentClient::parsePayURL(url, &order, &returnScheme)) ++handedOver;
        });
    channelServer().setReply(kResultPoll, R"({"z":0})");
    constexpr long kAlipayRow = 2, kWeChatRow = 3;

    // Alipay: the payment app has the order and the game logs out.
    auto centre = openPayCentre("B-A", "SO-A");
    ASSERT_TRUE(centre);
    centre->didSelectRowAtIndexPath(*centre->tableView(), ui::IndexPath{0, kAlipayRow});
    centre->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return handedOver == 1; })) << logDump();
    centre.reset();
    logOutAndRestart();
    // The poll's request crosses the loopback on its own thread: wait for it to arrive.
    ASSERT_TRUE(waitFor([&] { return channelServer().count(kResultPoll) > 0; })) << "the server is asked";
    EXPECT_EQ(channelServer().lastRequest(kResultPoll)->field("z"), "player01") << "for the player who paid";
    EXPECT_TRUE(replies("__pay").empty()) << "nothing is known before the server says";
    // The player pays in the payment app, which returns with "paid"; the server has it.
    channelServer().setReply(kResultPoll, R"({"z":1})");
    device::UrlOpener::shared().deliverIncoming(
        device::PaymentClient::makeResultURL(returnScheme, "9000", ""));
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return loggedResults("支付成功回调:").size() == 1;
    })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-A"});
    EXPECT_TRUE(replies("__pay").empty()) << "held until the restarted game speaks";
    logIn();
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; })) << logDump();
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "0");
    // The same result again, and time: nothing more.
    device::UrlOpener::shared().deliverIncoming(
        device::PaymentClient::makeResultURL(returnScheme, "9000", ""));
    const int after = channelServer().count(kResultPoll);
    for (int i = 0; i < 5; ++i) advance(2);
    settle();
    EXPECT_EQ(replies("__pay").size(), 1u) << "answered once";
    EXPECT_EQ(channelServer().count(kResultPoll), after) << "nobody asks any more";
    EXPECT_EQ(::channel::PayCentreOrder::shared().awaitingAnswers(), 0u);

    // WeChat: the player comes back from the pay page, the notice waits for the server in
    // "支付中...", and the game logs out: the notice goes with its pay centre, and the
    // server has the word. It confirms the payment while the game restarts: the game hears
    // it once, when it speaks.
    enterServer();
    channelServer().setReply(kResultPoll, R"({"z":0})");
    centre = openPayCentre("B-W", "SO-W");
    ASSERT_TRUE(centre);
    centre->didSelectRowAtIndexPath(*centre->tableView(), ui::IndexPath{0, kWeChatRow});
    centre->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    std::shared_ptr<::channel::VTWebPayVC> page;
    ASSERT_TRUE(waitFor([&] {
        advance(0.1);
        page = std::dynamic_pointer_cast<::channel::VTWebPayVC>(
            centre->navigationController()->topViewController());
        return page != nullptr;
    })) << logDump();
    const int before = channelServer().count(kResultPoll);
    page->popAction();
    page.reset();
    ASSERT_TRUE(waitFor([&] { return channelServer().count(kResultPoll) > before; }));
    ASSERT_TRUE(centre->noticeView() && centre->noticeView()->window());
    EXPECT_EQ(centre->noticeView()->statusL()->text(), "支付中...");
    std::weak_ptr<::channel::VTPayNoticeView> notice = centre->noticeView();
    centre.reset();
    logOutAndRestart();
    EXPECT_TRUE(notice.expired() || !notice.lock()->window()) << "no notice of a gone pay centre stays up";
    channelServer().setReply(kResultPoll, R"({"z":1})");  // the server has the payment now
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return loggedResults("支付成功回调:").size() == 2;
    })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:")[1], "SO-W");
    EXPECT_EQ(replies("__pay").size(), 1u) << "held until the restarted game speaks";
    logIn();
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; })) << logDump();
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "0");
    for (int i = 0; i < 5; ++i) advance(2);
    settle();
    EXPECT_EQ(replies("__pay").size(), 2u) << "answered once";
    EXPECT_EQ(::channel::PayCentreOrder::shared().awaitingAnswers(), 0u);
}

TEST_F(PublisherOrdersTest, EachRefusedLoginAnswersTheGamesLoginOnce) {
    launch();
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        const char* message;
    };
    const char* const kFailure = publisher::SZelJHNetworkManager::kServerFailureText;
    devserver::ScriptedReply page;
    page.json = "<html><body>维护中</body></html>";
    page.contentType = "text/html";
    const Case cases[] = {
        {"a web page with 200", page, kFailure},
        {"code 500", orderReply(R"({"code":500})"), kFailure},
        {"code 403 without a message", orderReply(R"({"code":"403","msg":null})"), kFailure},
        {"a blank token", orderReply(R"({"code":200,"data":{"super_user_id":"10001","token":"  "}})"),
         kFailure},
        {"a token that is an object",
         orderReply(R"({"code":200,"data":{"super_user_id":"10001","token":{"t":"abcdefgh"}}})"), kFailure},
        {"a token that is a list",
         orderReply(R"({"code":200,"data":{"super_user_id":"10001","token":["abcdefgh"]}})"), kFailure},
        {"a refusal with its message", orderReply(R"({"code":403,"msg":"账号已封停"})"), "账号已封停"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts->setReply("/login/index", c.reply);
        const std::size_t before = replies("__login").size();
        logIn();
        settle();
        ASSERT_EQ(replies("__login").size(), before + 1) << "answered once";
        const Value answer = replies("__login").back();
        EXPECT_EQ(answer["code"].description(), "-1");
        EXPECT_EQ(answer["msg"].description(), c.message);
        EXPECT_TRUE(JHLCoreEntity::sharedInstance()->super_user_id().empty());
        advance(3.1);  // past the login guard
    }
}

// ---- What the server took, beside what the game heard

// The channel server remembers the run: an Alipay or WeChat order is paid only when the
// payment company says so, and the result poll answers for the player's latest order
// placed. The payment app keeps the orders it is handed and returns to the app only when
// the test says; the payment company tells the server of the payments the test makes.
class PaymentRoadsTest : public PublisherOrdersTest {
protected:
    void SetUp() override {
        PublisherOrdersTest::SetUp();
        channelServer().setRemembersRun(true);
        channelServer().setPaymentListener([this](const std::string& order) {
            std::lock_guard<std::mutex> lock(takenMutex);
            taken.push_back(order);
            return true;
        });
        device::UrlOpener::shared().registerSchemeHandler(
            device::PaymentClient::kPaymentAppScheme, [this](const std::string& url) {
                std::string order;
                if (device::PaymentClient::parsePayURL(url, &order, &returnScheme))
                    appOrders.push_back(order);
            });
    }
    void TearDown() override {
        // The player's alerts go with the test.
        for (const auto& view : ui::AlertRecorder::shared().visibleAlerts())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(view)) alert->dismiss();
        PublisherOrdersTest::TearDown();
    }

    // The game's __pay of 6 paid by Alipay: the pay centre once the payment app has it.
    std::shared_ptr<::channel::VTPayVC> orderByAlipay(const std::string& billNo, const std::string& orderId) {
        auto centre = openPayCentre(billNo, orderId);
        if (centre) payByAlipay(centre);
        return centre;
    }
    // The game's __pay of 6 by Alipay, cancelled in the payment app; 返回游戏 closes the pay
    // centre.
    void cancelledByAlipay(const std::string& billNo, const std::string& orderId) {
        auto centre = orderByAlipay(billNo, orderId);
        ASSERT_TRUE(centre);
        appReturns("6001");
        backToGame(centre, "取消充值");
    }
    // 立即支付 with Alipay, the pay centre shown whole: the payment app has the order.
    void payByAlipay(const std::shared_ptr<::channel::VTPayVC>& centre) {
        const std::size_t handed = appOrders.size();
        shownWhole(centre);
        centre->didSelectRowAtIndexPath(*centre->tableView(), ui::IndexPath{0, kAlipayRow});
        centre->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_TRUE(waitFor([&] { return appOrders.size() == handed + 1; })) << logDump();
    }
    // The game's __pay of 6 by WeChat: the pay page on the pay centre.
    std::shared_ptr<::channel::VTWebPayVC> orderByWeChat(const std::string& billNo,
                                                         const std::string& orderId,
                                                         std::shared_ptr<::channel::VTPayVC>& centre) {
        centre = openPayCentre(billNo, orderId);
        if (!centre) return nullptr;
        shownWhole(centre);
        centre->didSelectRowAtIndexPath(*centre->tableView(), ui::IndexPath{0, kWeChatRow});
        centre->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        std::shared_ptr<::channel::VTWebPayVC> page;
        EXPECT_TRUE(waitFor([&] {
            advance(0.1);
            page = std::dynamic_pointer_cast<::channel::VTWebPayVC>(
                centre->navigationController()->topViewController());
            return page != nullptr;
        })) << logDump();
        return page;
    }
    // The pay centre's presentation has ended (the game's view is off the window), as it
    // has long before a player comes back from a payment.
    void shownWhole(const std::shared_ptr<::channel::VTPayVC>& centre) {
        EXPECT_TRUE(waitFor([&] {
            advance(0.1);
            auto window = ui::Application::shared().keyWindow();
            auto game =
                window && window->rootViewController() ? window->rootViewController()->view() : nullptr;
            return game && !game->window() && centre->view()->window();
        })) << logDump();
    }
    // Back from the WeChat pay page: the page slides away.
    void backFromPage(const std::shared_ptr<::channel::VTPayVC>& centre,
                      std::shared_ptr<::channel::VTWebPayVC>& page) {
        page->popAction();
        page.reset();
        EXPECT_TRUE(waitFor([&] {
            advance(0.1);
            return centre->navigationController()->viewControllers().size() == 1;
        })) << logDump();
    }
    // The payment app (or any app) opens the app with a result.
    void appReturns(const std::string& status) {
        device::UrlOpener::shared().deliverIncoming(
            device::PaymentClient::makeResultURL(returnScheme, status, ""));
        settle();
    }
    // The notice's 返回游戏 once it says `status`: the pay centre closes.
    void backToGame(const std::shared_ptr<::channel::VTPayVC>& centre, const std::string& status) {
        ASSERT_TRUE(waitFor([&] {
            advance(0.1);
            return centre->noticeView() && centre->noticeView()->window() &&
                   centre->noticeView()->statusL()->text() == status;
        })) << logDump();
        centre->noticeView()->doCancel();
        advance(1.1);  // past the facade's one-order guard
        ASSERT_TRUE(waitFor([&] {
            advance(0.1);
            auto window = ui::Application::shared().keyWindow();
            return window && window->rootViewController() &&
                   !window->rootViewController()->presentedViewController();
        })) << "the pay centre went";
    }
    // The payment company takes the money of the order the payment app was handed
    // (`index`: 0 the first), and tells the server.
    void companyPays(std::size_t index) {
        ASSERT_LT(index, appOrders.size());
        std::string trade, amount, notice;
        for (const auto& [key, value] : foundation::parseQuery(appOrders[index])) {
            if (key == "notify_url") notice = value;
            if (key == "out_trade_no") trade = value;
            if (key == "total_amount") amount = value;
        }
        ASSERT_EQ(notice, channelHost_->baseUrl() + "/paydesk/notify");
        EXPECT_EQ(amount, "5.7");
        const auto fields = device::PaymentClient::signedNotice(
            {{"out_trade_no", trade}, {"trade_status", "TRADE_SUCCESS"}, {"total_amount", amount}}, kNoticeKey);
        httplib::Client client(channelHost_->baseUrl());
        auto res = client.Post("/paydesk/notify", httplib::Params(fields.begin(), fields.end()));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "success");
    }
    // The player pays on the WeChat pay page (its button).
    void payOnPage(const std::string& url) {
        const std::string base = channelHost_->baseUrl();
        ASSERT_EQ(url.rfind(base, 0), 0u) << url;
        httplib::Client client(base);
        auto res = client.Post(url.substr(base.size()), "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << httplib::to_string(res.error()) << " " << url;
        EXPECT_EQ(res->status, 200);
    }
    std::size_t takenCount() {
        std::lock_guard<std::mutex> lock(takenMutex);
        return taken.size();
    }
    std::vector<std::string> gameHeard() {
        std::vector<std::string> codes;
        for (const Value& reply : replies("__pay")) codes.push_back(reply["code"].description());
        return codes;
    }
    // The messages of the alerts on screen that say a payment's result is not known: the
    // pay centre's words, then the orders named.
    static std::vector<std::string> notKnownAlerts() {
        const std::string words = ::channel::VTPayAPI::kPaymentUnknownMessage;
        std::vector<std::string> shown;
        for (const auto& view : ui::AlertRecorder::shared().visibleAlerts())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(view);
                alert && alert->message().rfind(words, 0) == 0)
                shown.push_back(alert->message());
        return shown;
    }
    static std::size_t notKnownShown() { return notKnownAlerts().size(); }
    // Clock time passes, 2 s at a time, until no order's payment is asked about.
    void untilNobodyAsks() {
        auto& orders = ::channel::PayCentreOrder::shared();
        ASSERT_TRUE(waitFor(
            [&] {
                advance(2);
                return orders.rechecks() == 0 && orders.awaitingAnswers() == 0;
            },
            30))
            << logDump();
        settle();
    }

    static constexpr long kAlipayRow = 2, kWeChatRow = 3;
    const std::string kUnknownTold = std::string("failed: ") + ::channel::VTPayAPI::kPaymentUnknownMessage;
    std::vector<std::string> appOrders;
    std::string returnScheme;
    std::mutex takenMutex;
    std::vector<std::string> taken;
};

// An Alipay order is cancelled; the player then pays a newer order on the WeChat page; then
// an app opens the Alipay result link with "paid". The server's answers are about the
// player's latest order (the WeChat one, paid): nothing can confirm the cancelled order, so
// it reads not known, and the game is told nothing more of it.
TEST_F(PaymentRoadsTest, APaidWordForAnOlderOrderIsNotConfirmedByTheNewerOnesAnswer) {
    auto centre = orderByAlipay("B-1", "SO-1");
    ASSERT_TRUE(centre);
    appReturns("6001");
    backToGame(centre, "取消充值");
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();

    auto page = orderByWeChat("B-2", "SO-2", centre);
    ASSERT_TRUE(page);
    payOnPage(page->url());
    backFromPage(centre, page);
    backToGame(centre, "支付成功");
    centre.reset();
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 2; })) << logDump();
    EXPECT_EQ(takenCount(), 1u);

    const int polls = channelServer().count(kResultPoll);
    appReturns("9000");
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付失败回调:").size() == 2; })) << logDump();
    untilNobodyAsks();
    EXPECT_EQ(channelServer().count(kResultPoll), polls) << "no answer of the server is about SO-1";
    EXPECT_EQ(gameHeard(), (std::vector<std::string>{"-1", "0"})) << "no second failure";
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-2"});
    EXPECT_EQ(payCentre_->toldOf("SO-1"), (std::vector<std::string>{"failed: 取消充值", kUnknownTold}));
    EXPECT_EQ(takenCount(), 1u);
}

// Five Alipay orders handed to the payment app, each cancelled; then the payment app pays
// the oldest, and the second. Neither the result link nor the server's answers (about the
// latest order, unpaid) say which orders were paid: every order reads not known, none is
// told paid, and the game hears no second failure.
TEST_F(PaymentRoadsTest, PaidWordsThatNameNoOrderLeaveEveryOrderTheyMayBeForNotKnown) {
    for (int i = 1; i <= 5; ++i) cancelledByAlipay("B-" + std::to_string(i), "SO-" + std::to_string(i));
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 5; })) << logDump();

    companyPays(0);
    appReturns("9000");
    ASSERT_TRUE(waitFor([&] { return ::channel::PayCentreOrder::shared().rechecks() == 1; }))
        << "the latest order, the one the server's answers are about, is asked about";
    companyPays(1);
    appReturns("9000");
    untilNobodyAsks();
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付失败回调:").size() == 10; })) << logDump();
    settle();
    EXPECT_EQ(takenCount(), 2u) << "the server took two payments";
    EXPECT_TRUE(loggedResults("支付成功回调:").empty()) << "no order can be told paid";
    EXPECT_EQ(gameHeard(), std::vector<std::string>(5, "-1"));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(payCentre_->toldOf("SO-" + std::to_string(i)),
                  (std::vector<std::string>{"failed: 取消充值", kUnknownTold}));
    }
    EXPECT_EQ(notKnownShown(), 1u) << "the player, told failed before, is told on screen";
}

// Twelve Alipay orders handed to the payment app and cancelled; the payment app then pays
// the first and the second. However many there are, every order the "paid" words may be
// for reads not known, each reported with its own ids, and the player is told on screen;
// none stays failed while the server took 11.40, and the game hears nothing more.
TEST_F(PaymentRoadsTest, EveryOrderAPaidWordMayBeForIsKeptWhateverTheirNumber) {
    constexpr std::size_t kOrders = 12;
    for (std::size_t i = 1; i <= kOrders; ++i)
        cancelledByAlipay("B-" + std::to_string(i), "SO-" + std::to_string(i));
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == kOrders; })) << logDump();
    EXPECT_EQ(notKnownShown(), 0u);

    companyPays(0);
    appReturns("9000");
    companyPays(1);
    appReturns("9000");
    untilNobodyAsks();
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付失败回调:").size() == 2 * kOrders; })) << logDump();
    settle();
    EXPECT_EQ(takenCount(), 2u) << "the server took two payments of 5.70";
    EXPECT_TRUE(loggedResults("支付成功回调:").empty()) << "no answer of the server is about SO-1 or SO-2";
    EXPECT_EQ(gameHeard(), std::vector<std::string>(kOrders, "-1")) << "no second answer";
    const auto failures = loggedResults("支付失败回调:");
    for (std::size_t i = 1; i <= kOrders; ++i) {
        SCOPED_TRACE(i);
        const std::string id = "SO-" + std::to_string(i);
        EXPECT_EQ(payCentre_->toldOf(id), (std::vector<std::string>{"failed: 取消充值", kUnknownTold}));
        EXPECT_EQ(std::count(failures.begin(), failures.end(), id), 2) << "each reported with its own ids";
    }
    EXPECT_EQ(notKnownAlerts(),
              std::vector<std::string>{std::string(::channel::VTPayAPI::kPaymentUnknownMessage) +
                                       "\n钻石 5.7元（订单号 SO-1）\n钻石 5.7元（订单号 SO-2）\n"
                                       "钻石 5.7元（订单号 SO-3）\n等 12 笔订单"})
        << "told on screen, once, every order counted";
    EXPECT_EQ(::channel::PayCentreOrder::shared().ordersInDoubt(), 1u)
        << "only the latest, which the server may still confirm, is kept";
}

// An Alipay order is cancelled, then the payment app says "paid"; every request the
// server is asked again fails on the way. The order, reported failed, is not known now:
// the player, whose pay centre is gone, is told so on screen; the game heard -1 only.
TEST_F(PaymentRoadsTest, ARecheckThatHearsNothingTellsThePlayerOnScreen) {
    cancelledByAlipay("B-1", "SO-1");
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();

    devserver::ChannelServer::Reply cut;
    cut.json = R"({"z":1})";
    cut.closeConnection = true;
    channelServer().setReply(kResultPoll, cut);
    companyPays(0);
    appReturns("9000");
    untilNobodyAsks();
    EXPECT_EQ(payCentre_->toldOf("SO-1"), (std::vector<std::string>{"failed: 取消充值", kUnknownTold}));
    EXPECT_EQ(notKnownShown(), 1u);
    EXPECT_EQ(gameHeard(), std::vector<std::string>{"-1"});
    EXPECT_EQ(takenCount(), 1u);
}

// An Alipay order is cancelled (the game hears -1). The pay centre opens for the next
// order, and while it slides in, the payment app pays the first and says "paid": the
// server confirms it (still the player's latest payment). The "paid" names no order, and
// the game's call for the second order waits: that call hears its own -1 (cancelled), and
// the first order's payment reaches the game after it, when no call of the game waits.
TEST_F(PaymentRoadsTest, APaidWordDuringTheNextOrdersOpeningAnswersNoCallOfThatOrder) {
    cancelledByAlipay("B-1", "SO-1");
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();

    placeOrder("B-2", "SO-2");
    ASSERT_TRUE(waitFor([&] { return payCentreUp() != nullptr; })) << logDump();
    EXPECT_TRUE(gameView()->window()) << "still sliding in";
    companyPays(0);
    appReturns("9000");
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付成功回调:").size() == 1; })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-1"});
    settle();
    EXPECT_EQ(gameHeard(), std::vector<std::string>{"-1"}) << "the call for B-2 waits for its own answer";

    auto centre = payCentreReady();
    ASSERT_TRUE(centre);
    payByAlipay(centre);
    appReturns("6001");
    backToGame(centre, "取消充值");
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 3; })) << logDump();
    untilNobodyAsks();
    EXPECT_EQ(gameHeard(), (std::vector<std::string>{"-1", "-1", "0"}))
        << "B-2's call hears -1 only; SO-1's payment comes after it";
    EXPECT_EQ(payCentre_->toldOf("SO-1"), (std::vector<std::string>{"failed: 取消充值", "paid: 充值成功"}));
    EXPECT_EQ(payCentre_->toldOf("SO-2"), std::vector<std::string>{"failed: 取消充值"});
    EXPECT_EQ(takenCount(), 1u);
    EXPECT_EQ(notKnownShown(), 0u) << "every order's outcome is known";
}

// The game's bill number beside the mall's order number "MO-1": another, or the same (the
// game's server and the mall's choose them apart).
struct BillNumber {
    const char* name;
    const char* billNo;
};

void PrintTo(const BillNumber& number, std::ostream* out) {
    *out << number.billNo;
}

class MallPaymentRoadsTest : public PaymentRoadsTest, public testing::WithParamInterface<BillNumber> {};

// The mall's offer is cancelled in the payment app (no __pay of the game yet: the game
// hears nothing of it). The game's Pay 6 opens the pay centre, and while it slides in the
// payment app pays the mall's order, which the server confirms (still the player's latest
// payment). The game's call waits for its own order, whatever its bill number: left by the
// back arrow, it hears -1, and the mall's payment reaches the game after it. One payment
// taken, the mall's.
TEST_P(MallPaymentRoadsTest, AMallPaymentDuringTheGamesOrderAnswersNoCallOfThatOrder) {
    const std::string billNo = GetParam().billNo;
    channelServer();
    accounts->queueReply("/order/index", orderReply(R"({"code":200,"data":{"order_id":"SO-M","extend_status":"0"}})"));
    auto mallDelegate = mall->delegate.lock();
    ASSERT_TRUE(mallDelegate);
    mallDelegate->props_order(R"({"good_id":"m1","good_name":"月卡","game_order_sn":"MO-1","money":"6"})");
    auto centre = payCentreReady();
    ASSERT_TRUE(centre);
    payByAlipay(centre);
    appReturns("6001");
    backToGame(centre, "取消充值");
    ASSERT_TRUE(waitFor([&] { return loggedResults("支付失败回调:").size() == 1; })) << logDump();
    EXPECT_TRUE(gameHeard().empty()) << "no call of the game to answer";

    placeOrder(billNo, "SO-2");
    ASSERT_TRUE(waitFor([&] { return payCentreUp() != nullptr; })) << logDump();
    EXPECT_TRUE(gameView()->window()) << "still sliding in";
    companyPays(0);
    appReturns("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(0.1);
        return loggedResults("支付成功回调:").size() == 1;
    })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-M"});
    settle();
    EXPECT_TRUE(gameHeard().empty()) << "the game's call waits for its own answer";

    centre = payCentreReady();
    ASSERT_TRUE(centre);
    shownWhole(centre);
    centre->popAction();
    centre.reset();
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 2; })) << logDump();
    untilNobodyAsks();
    EXPECT_EQ(gameHeard(), (std::vector<std::string>{"-1", "0"})) << "the game's call hears its own -1 first";
    EXPECT_EQ(payCentre_->toldOf("SO-M"), (std::vector<std::string>{"failed: 取消充值", "paid: 充值成功"}));
    EXPECT_EQ(payCentre_->toldOf("SO-2"), std::vector<std::string>{"failed: 取消充值"});
    EXPECT_EQ(takenCount(), 1u) << "the mall's order only";
    EXPECT_EQ(notKnownShown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BillNumbers, MallPaymentRoadsTest,
                         testing::Values(BillNumber{"AnotherBillNumber", "B-2"},
                                         BillNumber{"TheMallOrdersNumber", "MO-1"}),
                         [](const testing::TestParamInfo<BillNumber>& info) {
                             return std::string(info.param.name);
                         });

// The game's Pay 6 goes to the payment app, and the player leaves its pay centre by the
// back arrow: the server is asked about it. The next Pay 6 goes to the payment app too,
// which ends that asking unconfirmed: the game hears -1 for the first order, and the
// player, whose screen said nothing of it, is told on screen that its result is not known,
// the order named at what the payment app was asked to take, 5.70 of its 6 (the pay centre
// beneath shows another order). The payment app then pays both: the server confirms the
// latest, which the game hears paid; 11.40 taken.
TEST_F(PaymentRoadsTest, AnOrderLeftWithThePaymentAppThatEndsNotKnownIsToldOnScreen) {
    auto centre = orderByAlipay("B-1", "SO-1");
    ASSERT_TRUE(centre);
    centre->popAction();
    centre.reset();
    advance(1.1);  // past the facade's one-order guard
    ASSERT_TRUE(waitFor([&] {
        advance(0.1);
        return !payCentreUp();
    })) << "the pay centre went";
    EXPECT_TRUE(gameHeard().empty()) << "the server is asked about the order left";
    EXPECT_EQ(::channel::PayCentreOrder::shared().awaitingAnswers(), 1u);

    auto second = orderByAlipay("B-2", "SO-2");
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();
    EXPECT_EQ(gameHeard(), std::vector<std::string>{"-1"});
    EXPECT_EQ(payCentre_->toldOf("SO-1"), std::vector<std::string>{kUnknownTold});
    EXPECT_EQ(notKnownAlerts(),
              std::vector<std::string>{std::string(::channel::VTPayAPI::kPaymentUnknownMessage) +
                                       "\n钻石 5.7元（订单号 SO-1）"})
        << "told on screen, the order named";

    companyPays(0);
    companyPays(1);
    appReturns("9000");
    backToGame(second, "充值成功");
    second.reset();
    untilNobodyAsks();
    EXPECT_EQ(takenCount(), 2u) << "11.40 taken";
    EXPECT_EQ(gameHeard(), (std::vector<std::string>{"-1", "0"}));
    EXPECT_EQ(payCentre_->toldOf("SO-1"), std::vector<std::string>{kUnknownTold}) << "nothing can confirm it";
    EXPECT_EQ(payCentre_->toldOf("SO-2"), std::vector<std::string>{"paid: 充值成功"});
    EXPECT_EQ(notKnownShown(), 1u);
}

// The back arrow before 立即支付 answers the game's __pay once, as a cancel. Tapped while
// the pay centre still slides in, it leaves the game's screen on the window; the next
// order's pay centre covers it again.
TEST_F(PaymentRoadsTest, TheBackArrowBeforePayingAnswersTheGameOnce) {
    auto centre = openPayCentre("B-1", "SO-1");
    ASSERT_TRUE(centre);
    shownWhole(centre);
    centre->popAction();
    centre.reset();
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();
    EXPECT_EQ(gameHeard(), std::vector<std::string>{"-1"});
    EXPECT_EQ(payCentre_->toldOf("SO-1"), std::vector<std::string>{"failed: 取消充值"});
    advance(1.1);  // past the facade's one-order guard

    placeOrder("B-2", "SO-2");
    ASSERT_TRUE(waitFor([&] { return payCentreUp() != nullptr; })) << logDump();
    advance(0.1);
    payCentreUp()->popAction();
    for (int i = 0; i < 10; ++i) advance(0.1);
    settle();
    EXPECT_FALSE(payCentreUp());
    EXPECT_TRUE(gameView()->window()) << "the game's screen is back for good";
    EXPECT_EQ(gameHeard(), (std::vector<std::string>{"-1", "-1"}));
    EXPECT_EQ(payCentre_->toldOf("SO-2"), std::vector<std::string>{"failed: 取消充值"});

    advance(1.1);
    centre = openPayCentre("B-3", "SO-3");
    ASSERT_TRUE(centre);
    shownWhole(centre);
    EXPECT_EQ(gameHeard().size(), 2u);
    EXPECT_EQ(takenCount(), 0u);
}

// A WeChat payment waits for the server when the game logs out; the server confirms it
// while the game restarts, and the restarted game's first message is a logout again. A
// logout is no game ready to hear: the answer waits through both restarts and reaches the
// game that then logs in, once.
TEST_F(PaymentRoadsTest, AHeldAnswerOutlivesARestartedGamesLogout) {
    std::shared_ptr<::channel::VTPayVC> centre;
    auto page = orderByWeChat("B-W", "SO-W", centre);
    ASSERT_TRUE(page);
    const std::string url = page->url();
    const int polls = channelServer().count(kResultPoll);
    backFromPage(centre, page);
    ASSERT_TRUE(waitFor([&] { return channelServer().count(kResultPoll) > polls; }));
    centre.reset();
    logOutAndRestart();

    // The payment reaches the server now; the poll, asking still, confirms it.
    payOnPage(url);
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return loggedResults("支付成功回调:").size() == 1;
    })) << logDump();
    EXPECT_TRUE(gameHeard().empty()) << "held while the game restarts";

    logOutAndRestart();
    settle();
    EXPECT_TRUE(gameHeard().empty()) << "a logout does not hear it";
    logIn();
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();
    EXPECT_EQ(gameHeard()[0], "0");
    enterServer();
    settle();
    EXPECT_EQ(gameHeard().size(), 1u) << "heard once";
    EXPECT_EQ(takenCount(), 1u);
}

// An Alipay order is cancelled (the game hears -1); the player pays in the payment app after
// all, which returns "paid" before the payment company has told the server: the server is
// asked again, and its first answers read unpaid. The game logs out meanwhile; the server
// then has the payment and confirms it while the game restarts: the game hears it when it
// speaks, once.
TEST_F(PaymentRoadsTest, APaymentConfirmedAfterALogoutReachesTheRestartedGame) {
    cancelledByAlipay("B-1", "SO-1");
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 1; })) << logDump();

    const int polls = channelServer().count(kResultPoll);
    appReturns("9000");
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return channelServer().count(kResultPoll) >= polls + 2;
    })) << "asked twice, unpaid";
    logOutAndRestart();
    companyPays(0);
    ASSERT_TRUE(waitFor([&] {
        advance(2);
        return loggedResults("支付成功回调:").size() == 1;
    })) << logDump();
    EXPECT_EQ(loggedResults("支付成功回调:"), std::vector<std::string>{"SO-1"});
    EXPECT_EQ(gameHeard(), std::vector<std::string>{"-1"}) << "held while the game restarts";
    logIn();
    ASSERT_TRUE(waitFor([&] { return gameHeard().size() == 2; })) << logDump();
    EXPECT_EQ(gameHeard()[1], "0");
    untilNobodyAsks();
    EXPECT_EQ(gameHeard().size(), 2u) << "heard once";
    EXPECT_EQ(takenCount(), 1u);
}

}  // namespace
}  // namespace publishertest
