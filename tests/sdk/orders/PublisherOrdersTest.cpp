// The publisher's orders through the game bridge: one order at a time (a second __pay
// while the first order's reply is out is answered busy), an order reply without an order
// id pays nothing and tells the game, and a channel pay result is reported with the ids
// of the order it ended.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "sdk/publisher/bridge/BridgeFixture.h"

namespace publishertest {
namespace {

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
    static devserver::ScriptedReply orderReply(const std::string& json, int delayMs = 0) {
        devserver::ScriptedReply r;
        r.json = json;
        r.delayMs = delayMs;
        return r;
    }

    foundation::LogLevel threshold = foundation::LogLevel::Warning;
    foundation::LogSink previousSink;
    std::mutex bridgeMutex;
    std::vector<std::string> bridgeLines;
};

TEST_F(PublisherOrdersTest, AnOrderReplyWithoutAnOrderIdPaysNothingAndTellsTheGame) {
    ready();
    const char* const cases[] = {
        R"({"code":200,"msg":"success","data":{"extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":null,"extend_status":"0"}})",
        R"({"code":"200","msg":"success","data":{"order_id":"  ","extend_status":"0"}})",
        R"({"code":200,"msg":"success","data":{"order_id":"","extend_status":"1"}})",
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
}

TEST_F(PublisherOrdersTest, ASecondPayWhileTheFirstOrderIsOutIsAnsweredBusy) {
    ready();
    const int orders = accounts->count("/order/index");
    accounts->queueReply("/order/index",
                         orderReply(R"({"code":200,"msg":"success","data":{"order_id":"SO-A","extend_status":"0"}})", 3000));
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

}  // namespace
}  // namespace publishertest
