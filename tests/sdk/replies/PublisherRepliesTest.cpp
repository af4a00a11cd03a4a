// The publisher SDK's late, failed and odd replies through the game bridge: the replies of
// a login that has ended open no pay centre and set no role (the game's order is still
// answered, not paid); a login exchange that gets
// no answer tells the game, which logs in on its next try; a refusal without a text of its
// own says "服务器异常！".
#include <string>

#include "platform/ui/Alert.h"
#include "sdk/publisher/bridge/BridgeFixture.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "support/ReplyGate.h"

namespace publishertest {
namespace {

devserver::ScriptedReply scripted(const std::string& json, int delayMs = 0, int status = 200) {
    devserver::ScriptedReply r;
    r.json = json;
    r.delayMs = delayMs;
    r.status = status;
    return r;
}

class PublisherRepliesTest : public PublisherBridgeTest {
protected:
    void SetUp() override {
        PublisherBridgeTest::SetUp();
        foundation::Settings::shared().set("publisher.requestTimeout", 15.0);
    }
    // Lets the replies under way land, whatever the clock says.
    void letLand(double seconds = 1.2) { settle(seconds); }
};

TEST_F(PublisherRepliesTest, ARoleReplyAfterALogoutSetsNoRole) {
    launch();
    logIn();
    auto facade = JHLCoreEntity::sharedInstance();
    // The reply waits until the logout.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    accounts->setHandler("/role/index",
                         testsupport::heldBy(gate, scripted(R"({"code":200,"data":{"role_id":"90777"}})")));
    send("__onLogin", R"({"userId":"r1","name":"勇者","level":13,"serverId":"s1","serverName":"一区","rank":1})");
    ASSERT_TRUE(waitFor([&] { return accounts->count("/role/index") == 1; }));
    facade->zeljh_logout();
    gate->open();
    letLand(2.0);
    EXPECT_FALSE(facade->roleModel()) << "no role for the ended login";
    EXPECT_TRUE(channel->roleReports.empty());
    EXPECT_TRUE(facade->super_user_id().empty());
}

TEST_F(PublisherRepliesTest, AnOrderReplyAfterALogoutOpensNoPayCentre) {
    launch();
    logIn();
    enterServer();
    advance(1.1);
    // The reply waits until the logout.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    accounts->setHandler(
        "/order/index",
        testsupport::heldBy(gate,
                            scripted(R"({"code":200,"data":{"order_id":"SO-late","extend_status":"0"}})")));
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-late","pay":6})");
    ASSERT_TRUE(waitFor([&] { return accounts->count("/order/index") == 1; }));
    auto facade = JHLCoreEntity::sharedInstance();
    facade->zeljh_logout();
    gate->open();
    letLand(2.0);
    EXPECT_TRUE(channel->payCalls.empty()) << "no pay centre for the ended login";
    EXPECT_FALSE(driver.findByClass("ZelJHPayView"));
    EXPECT_FALSE(facade->isOrderInFlight());
    // The game's order is still answered, once: not paid. The game restarted with the
    // logout, and hears it when it speaks again (its handlers are there then).
    EXPECT_TRUE(replies("__pay").empty()) << "held while the restarted game has no handlers";
    logIn();
    ASSERT_EQ(replies("__pay").size(), 1u);
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
}

TEST_F(PublisherRepliesTest, ALoginExchangeWithoutAnAnswerTellsTheGameAndTheNextTryLogsIn) {
    launch();
    foundation::Settings::shared().set("publisher.requestTimeout", 0.4);
    accounts->queueReply("/login/index", scripted(R"({"code":200,"data":{"super_user_id":"10001","token":"tk-late-00"}})", 2000));
    send("__login", "{}");
    advance(1.6);
    drain();
    advance(0.8);
    ASSERT_TRUE(waitFor([&] { return channel->logins == 1; }));
    channel->loginSuccess(Value("1700000000"), Value("player1"), Value("channel-sign"), Value("1"));
    ASSERT_TRUE(waitFor([&] { return replies("__login").size() == 1; }, 10)) << logDump();
    EXPECT_EQ(replies("__login")[0]["code"].description(), "-1");
    EXPECT_TRUE(JHLCoreEntity::sharedInstance()->super_user_id().empty());

    // The game asks again after a pause: this time the exchange answers.
    foundation::Settings::shared().set("publisher.requestTimeout", 15.0);
    advance(3.1);
    logIn();
    EXPECT_EQ(replies("__login").back()["code"].description(), "0");
    EXPECT_EQ(JHLCoreEntity::sharedInstance()->super_user_id(), "10001");
}

TEST_F(PublisherRepliesTest, RefusalsWithoutATextOfTheirOwnSayServerFailure) {
    launch();
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
    } cases[] = {
        {"a body that is no JSON", scripted("<html>oops</html>")},
        {"an empty object", scripted("{}")},
        {"a refusal without msg", scripted(R"({"code":500})")},
        {"a refusal whose msg is null", scripted(R"({"code":403,"msg":null})")},
        {"a refusal whose msg is blank", scripted(R"({"code":403,"msg":"  "})")},
    };
    const std::string text = publisher::SZelJHNetworkManager::kServerFailureText;
    // The login exchange's refusal alert.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("login: ") + c.name);
        ui::AlertRecorder::shared().clear();
        accounts->queueReply("/login/index", c.reply);
        const int logins = channel->logins;
        advance(3.1);
        send("__login", "{}");
        advance(2.5);
        drain();
        ASSERT_TRUE(waitFor([&] { return channel->logins == logins + 1; }));
        channel->loginSuccess(Value("1700000000"), Value("player1"), Value("channel-sign"), Value("1"));
        ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().shown().empty(); })) << logDump();
        EXPECT_EQ(ui::AlertRecorder::shared().shown().back().message, text);
    }
    // The order's refusal on the HUD.
    advance(3.1);
    logIn();
    enterServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("order: ") + c.name);
        ui::HUDRecorder::shared().clear();
        accounts->queueReply("/order/index", c.reply);
        advance(1.1);
        const int orders = accounts->count("/order/index");
        const std::size_t answers = replies("__pay").size();
        send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-x","pay":6})");
        ASSERT_TRUE(waitFor([&] { return accounts->count("/order/index") == orders + 1; }));
        ASSERT_TRUE(waitFor([] { return ui::HUDRecorder::shared().count("error") > 0; }));
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), text);
        EXPECT_TRUE(channel->payCalls.empty());
        // The game hears that its payment failed, once.
        ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == answers + 1; })) << logDump();
        EXPECT_EQ(replies("__pay").back()["code"].description(), "-1");
        settle();
        EXPECT_EQ(replies("__pay").size(), answers + 1);
    }
}

}  // namespace
}  // namespace publishertest
