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

// Two role reports whose replies cross: the role the game reported last stays the role
// of the facade, the mall and the channel, and the next order names it.
TEST_F(PublisherRepliesTest, AnEarlierRoleReportsLateReplyLeavesTheLaterRole) {
    launch();
    logIn();
    auto facade = JHLCoreEntity::sharedInstance();
    accounts->queueReply("/role/index", scripted(R"({"code":200,"data":{"role_id":"90001"}})", 2000));
    accounts->queueReply("/role/index", scripted(R"({"code":200,"data":{"role_id":"90002"}})"));
    send("__onLogin", R"({"userId":"rA","name":"甲","level":1,"serverId":"s1","serverName":"一区","rank":1})");
    ASSERT_TRUE(waitFor([&] { return accounts->count("/role/index") == 1; }));
    advance(1.1);
    send("__onLogin", R"({"userId":"rB","name":"乙","level":2,"serverId":"s2","serverName":"二区","rank":2})");
    ASSERT_TRUE(waitFor([&] { return facade->roleModel() && facade->roleModel()->role_id() == "rB"; }));
    // The first report's reply lands after the second's.
    ASSERT_TRUE(waitFor([&] { return facade->rolesurperdic()["data"]["role_id"].description() == "90001"; }, 10));
    settle();
    EXPECT_EQ(facade->roleModel()->role_id(), "rB");
    EXPECT_EQ(facade->roleModel()->service_id(), "s2");
    EXPECT_EQ(mall->calls.back(), "role rB");
    ASSERT_FALSE(channel->roleReports.empty());
    EXPECT_EQ(channel->roleReports.back()[1], "乙");

    advance(1.1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-role","pay":6})");
    ASSERT_TRUE(waitFor([&] { return accounts->count("/order/index") == 1; }));
    const auto order = accounts->requests("/order/index").back();
    EXPECT_EQ(order.field("role_id"), "rB");
    EXPECT_EQ(order.field("service_id"), "s2");
}

// The game asks about a server, then about another before the first answer came: it hears
// the answer about the second, and the first's answer is not heard as the second's.
TEST_F(PublisherRepliesTest, AnEarlierEntryChecksLateAnswerIsNotHeardAsTheLaterOnes) {
    launch();
    logIn();
    accounts->queueReply("/login/enter", scripted(R"({"code":201,"msg":"服务器维护中","data":[]})", 2000));
    accounts->queueReply("/login/enter", scripted(R"({"code":200,"msg":"success","data":[]})"));
    send("__checkServer", R"({"serverId":"s9","serverName":"九区"})");
    ASSERT_TRUE(waitFor([&] { return accounts->count("/login/enter") == 1; }));
    send("__checkServer", R"({"serverId":"s1","serverName":"一区"})");
    ASSERT_TRUE(waitFor([&] { return replies("__checkServer").size() == 1; })) << logDump();
    EXPECT_EQ(replies("__checkServer")[0]["code"].description(), "1");
    // The first check's refusal comes later: its message shows, but it is no answer to the
    // game's question about s1.
    ASSERT_TRUE(waitFor([] { return ui::HUDRecorder::shared().lastText("error") == "服务器维护中"; }, 10));
    settle();
    EXPECT_EQ(replies("__checkServer").size(), 1u) << logDump();
}

// Logged in again as another account (no logout between): the role of the account before
// is not this one's, so no order goes out naming it until this account reports a role.
TEST_F(PublisherRepliesTest, ALoginOfAnotherAccountKeepsNoRoleOfTheAccountBefore) {
    launch();
    logIn("player1");
    enterServer();
    auto facade = JHLCoreEntity::sharedInstance();
    const std::string first = facade->super_user_id();
    advance(3.1);
    logIn("player2");
    ASSERT_NE(facade->super_user_id(), first);
    EXPECT_FALSE(facade->roleModel());

    ui::HUDRecorder::shared().clear();
    const std::size_t answers = replies("__pay").size();
    advance(1.1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-switch","pay":6})");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == answers + 1; })) << logDump();
    EXPECT_EQ(replies("__pay").back()["code"].description(), "-1");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "role_id为空");
    EXPECT_EQ(accounts->count("/order/index"), 0);

    // The new account's own role makes orders possible again.
    advance(1.1);
    enterServer();
    EXPECT_EQ(facade->roleModel()->super_user_id(), facade->super_user_id());
}

}  // namespace
}  // namespace publishertest
