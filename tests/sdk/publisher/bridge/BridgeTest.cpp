// The game's bridge events from the running app through the publisher facade to the
// account server's stand-in, the channel's pay centre (a stand-in holding its blocks)
// and the props mall (a recording stand-in), and the replies that reach the game.
#include <algorithm>

#include "sdk/publisher/bridge/BridgeFixture.h"
#include "support/ChannelTestSupport.h"

namespace publishertest {
namespace {

TEST_F(PublisherBridgeTest, LoginEntryCheckAndChannelPayReachTheGame) {
    launch();
    // Start-up went through the bridge to the facade: the mall, /init and the channel.
    ASSERT_TRUE(waitFor([&] { return accounts->requests("/init").size() == 1; }));
    EXPECT_EQ(channel->launches, 1);
    EXPECT_EQ(mall->calls.front().rfind("init ", 0), 0u);

    logIn();
    EXPECT_EQ(app::NimboController::shareInstance().launchScreen(), nullptr);
    Value login = replies("__login").back();
    EXPECT_EQ(login["code"].description(), "0");
    EXPECT_EQ(login["token"]["channel_id"].description(), "256");
    EXPECT_EQ(login["token"]["super_user_id"].description(), "10001");
    EXPECT_EQ(login["token"]["birthday"].description(), JHLCoreEntity::birthday());
    // The token shows only its first 4 characters and its length in the log.
    EXPECT_EQ(login["token"]["token"].description(), "tk-s***(16)");
    EXPECT_EQ(accounts->lastRequest("/login/index")->field("token"), "channel-sign");

    enterServer();
    auto role = *accounts->lastRequest("/role/index");
    EXPECT_TRUE(role.accepted) << role.refusal;
    EXPECT_EQ(role.field("role_id"), "r1");
    EXPECT_EQ(role.field("role_level"), "12");
    EXPECT_EQ(role.field("power_value"), "300");
    EXPECT_EQ(role.field("money"), "1");
    EXPECT_EQ(role.field("super_user_id"), "10001");
    ASSERT_TRUE(waitFor([&] { return channel->roleReports.size() == 1; }));
    EXPECT_EQ(channel->roleReports[0][0], "90001");  // the server's role id
    EXPECT_TRUE(replies("__onLogin").empty());

    // The entry check: allowed, refused, and a blank field (no answer).
    send("__checkServer", R"({"serverId":"s1","serverName":"一区"})");
    ASSERT_TRUE(waitFor([&] { return replies("__checkServer").size() == 1; }));
    EXPECT_EQ(replies("__checkServer")[0]["code"].description(), "1");
    accounts->setReply("/login/enter", R"({"code":"500","msg":"区服维护中"})");
    send("__checkServer", R"({"serverId":"s1","serverName":"一区"})");
    ASSERT_TRUE(waitFor([&] { return replies("__checkServer").size() == 2; }));
    EXPECT_EQ(replies("__checkServer")[1]["code"].description(), "0");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服维护中");
    send("__checkServer", R"({"serverId":"s1","serverName":"   "})");
    settle();
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服名为空");
    EXPECT_EQ(replies("__checkServer").size(), 2u);
    EXPECT_EQ(accounts->requests("/login/enter").size(), 2u);

    // An order paid in the channel's pay centre.
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-1","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    auto order = *accounts->lastRequest("/order/index");
    EXPECT_TRUE(order.accepted) << order.refusal;
    EXPECT_EQ(order.field("good_id"), "g1");
    EXPECT_EQ(order.field("game_order_sn"), "B-1");
    EXPECT_EQ(order.field("money"), "6");
    EXPECT_EQ(order.field("role_id"), "r1");
    EXPECT_EQ(order.field("service_name"), "一区");
    const std::string serverOrder = JHLCoreEntity::sharedInstance()->payModel()->superOrderID();
    EXPECT_EQ(serverOrder.rfind("SO", 0), 0u);
    // roleId (the server's role id), money, server, name, description, attach.
    EXPECT_EQ(channel->payCalls[0], (std::vector<std::string>{"90001", "6", "s1", "钻石", "钻石", serverOrder}));
    channel->paySuccess(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "0");
    ASSERT_TRUE(waitFor([&] { return mall->calls.back() == "paid"; }));

    // A failed payment answers -1 through the same handle.
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-2","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));
    channel->payFailure(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "-1");
}

TEST_F(PublisherBridgeTest, GuardsDropRepeatsAndOrdersNeedARole) {
    launch();
    logIn();
    // An order before any role report stops at the check and is answered failed.
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-1","pay":6})");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "role_id为空");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "-1");
    advance(1);

    // Two role reports 0.5 s apart: one request; the badge goes both times.
    auto facade = JHLCoreEntity::sharedInstance();
    facade->setAgeButton();
    ASSERT_TRUE(facade->ageBtn()->superview());
    enterServer();
    EXPECT_FALSE(facade->ageBtn()->superview());
    advance(0.5);
    facade->setAgeButton();
    send("__onUpdate", R"({"userId":"r1","name":"勇者","level":13,"serverId":"s1","serverName":"一区","rank":300})");
    EXPECT_FALSE(facade->ageBtn()->superview());
    settle();
    EXPECT_EQ(accounts->requests("/role/index").size(), 1u);
    advance(0.5);

    // A game order 0.5 s after a mall order whose reply came is not placed, and answered
    // busy, as one while the mall's order is still out is: the game hears of each order.
    facade->props_order(R"({"good_id":"m1","good_name":"月卡","game_order_sn":"M-1","money":"30","remark":"mall"})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    advance(0.5);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-3","pay":6})");
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "-1");
    EXPECT_TRUE(replies("__pay")[1]["busy"].boolValue());
    EXPECT_EQ(accounts->requests("/order/index").size(), 1u);
    EXPECT_EQ(accounts->lastRequest("/order/index")->field("game_order_sn"), "M-1");

    // A pending pay handle is dropped by a new __login: the result is not answered.
    advance(3);
    logIn();
    channel->paySuccess(Value::dictionary());
    settle();
    EXPECT_EQ(replies("__pay").size(), 2u) << "the mall's result reaches no game order";
}

// Values that are no JSON show the first blank field. A pay request stops there and is
// answered failed, so that the game does not wait for it; the other requests answer nothing.
TEST_F(PublisherBridgeTest, ValuesThatAreNotJsonShowTheFirstBlankField) {
    launch();
    logIn();
    send("__onLogin", "not json");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服ID为空");
    advance(1);
    enterServer();
    advance(1);
    send("__pay", "[1,2]");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "商品ID为空");
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":null,"billNo":"B-1","pay":6})");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "商品名称为空");
    send("__checkServer", "{");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服ID为空");
    settle();
    EXPECT_TRUE(accounts->requests("/order/index").empty());
    ASSERT_EQ(replies("__pay").size(), 2u);
    for (const auto& reply : replies("__pay")) EXPECT_EQ(reply["code"].description(), "-1");
    EXPECT_TRUE(replies("__checkServer").empty());
}

TEST_F(PublisherBridgeTest, LogoutRestartsTheGameAndAsksForANewStart) {
    launch();
    logIn();
    int configs = server.hitCount(kConfigPath);
    send("__logout", "");
    EXPECT_EQ(channel->logouts, 1);
    ASSERT_TRUE(waitFor([&] { return server.hitCount(kConfigPath) == configs + 1; }));
    EXPECT_TRUE(replies("__logout").empty());
    EXPECT_EQ(mall->calls.back(), "logout");
    ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(ui::AlertRecorder::shared().visibleAlerts().back());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "即将退出, 请重新启动游戏");
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(alert->triggerAction("确定"));
    EXPECT_EQ(exits, std::vector<int>{0});

    // A logout in the channel's user centre comes the same way.
    channel->loginFailure(-9, "logout");
    ASSERT_TRUE(waitFor([&] { return server.hitCount(kConfigPath) == configs + 2; }));
}

TEST_F(PublisherBridgeTest, MallRechargeAnswersOpenGmShopAndPurchasesAnswerPay) {
    launch();
    logIn();
    // The mall reaches the facade through its delegate.
    auto mallDelegate = mall->delegate.lock();
    ASSERT_TRUE(mallDelegate);
    // Without a pending __openGmShop the game still hears of the recharge.
    mallDelegate->props_rechargeCallBack("openChargeView");
    ASSERT_TRUE(waitFor([&] { return replies("__openGmShop").size() == 1; }));
    send("__openGmShop", "");
    EXPECT_EQ(mall->calls.back(), "shop");
    send("__openResourceStore", "");
    send("__openSuperDiscount", "");
    EXPECT_EQ(std::vector<std::string>(mall->calls.end() - 2, mall->calls.end()),
              (std::vector<std::string>{"store", "discount"}));
    mallDelegate->props_rechargeCallBack("openChargeView");
    ASSERT_TRUE(waitFor([&] { return replies("__openGmShop").size() == 2; }));
    EXPECT_TRUE(replies("__openResourceStore").empty());

    // A mall purchase after a game __pay answers through the game's handle.
    enterServer();
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-1","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    channel->paySuccess(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    advance(1);
    mallDelegate->props_order(R"({"good_id":"m1","good_name":"月卡","game_order_sn":"M-1","money":"30"})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));
    channel->payFailure(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "-1");
}

// A mall purchase's result names no order of the game. With no game order waiting it
// answers the game's latest __pay at once; while the game's order waits for its answer
// (the mall's order paid after all meanwhile), it waits too, and reaches the game after
// that order's own answer.
TEST_F(PublisherBridgeTest, AMallResultWaitsUntilTheGamesOrderWaitingIsAnswered) {
    launch();
    logIn();
    enterServer();
    auto mallDelegate = mall->delegate.lock();
    ASSERT_TRUE(mallDelegate);
    const auto codes = [&] {
        std::vector<std::string> out;
        for (const Value& reply : replies("__pay")) out.push_back(reply["code"].description());
        return out;
    };
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-1","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    channel->paySuccesses[0](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));

    advance(1);
    mallDelegate->props_order(R"({"good_id":"m1","good_name":"月卡","game_order_sn":"M-1","money":"6"})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));
    channel->payFailures[1](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; })) << "no game order waits: heard at once";

    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-2","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 3; }));
    channel->paySuccesses[1](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return std::count(mall->calls.begin(), mall->calls.end(), "paid") == 2; }))
        << "the mall's payment reached the bridge";
    settle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"0", "-1"})) << "B-2's call hears nothing of the mall's order";

    channel->payFailures[2](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 4; }));
    EXPECT_EQ(codes(), (std::vector<std::string>{"0", "-1", "-1", "0"})) << "B-2's own answer first";
    settle();
    EXPECT_EQ(replies("__pay").size(), 4u);
}

// The mall numbers its orders apart from the game's bill numbers, and a game may send the
// mall's number as its own. The game's order "M-1" fails; a mall order "M-1" then fails
// too: that is the mall's result, which reaches the game (no game order waits), and not a
// repeat of the game's failure, which would be dropped.
TEST_F(PublisherBridgeTest, AMallOrderOfTheGamesBillNumberIsToldApartFromTheGamesOrder) {
    launch();
    logIn();
    enterServer();
    auto mallDelegate = mall->delegate.lock();
    ASSERT_TRUE(mallDelegate);
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"M-1","pay":6})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 1; }));
    channel->payFailures[0](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));

    advance(1);
    mallDelegate->props_order(R"({"good_id":"m1","good_name":"月卡","game_order_sn":"M-1","money":"6"})");
    ASSERT_TRUE(waitFor([&] { return channel->payCalls.size() == 2; }));
    channel->payFailures[1](Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; })) << "the mall's failure is heard";
    settle();
    EXPECT_EQ(replies("__pay").size(), 2u);
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "-1");
}

TEST_F(PublisherBridgeTest, AnOrderTheServerPaysItselfOpensThePaySheet) {
    launch();
    logIn();
    enterServer();
    accounts->setReply("/order/index", R"({"code":200,"data":{"order_id":"SO-H5","extend_status":"1"}})");
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-1","pay":6})");
    ASSERT_TRUE(waitFor([&] { return bool(driver.findByClass("ZelJHPayView")); }));
    EXPECT_TRUE(channel->payCalls.empty());
    auto sheet = driver.find<publisher::ZelJHPayView>("ZelJHPayView");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->order_id(), "SO-H5");
    // The server took the payment; its check says so.
    ASSERT_TRUE(accounts->orderPaid("SO-H5"));
    sheet->checkOrderWithOrderID(sheet->order_id());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 1; }));
    EXPECT_EQ(replies("__pay")[0]["code"].description(), "0");
    ASSERT_TRUE(waitFor([&] { return !mall->calls.empty() && mall->calls.back() == "paid"; }));

    // The next order's sheet closed with its x: the game hears it not paid, once.
    accounts->setReply("/order/index", R"({"code":200,"data":{"order_id":"SO-H6","extend_status":"1"}})");
    advance(1);
    send("__pay", R"({"itemId":"g1","itemName":"钻石","billNo":"B-2","pay":6})");
    ASSERT_TRUE(waitFor([&] {
        auto next = driver.find<publisher::ZelJHPayView>("ZelJHPayView");
        return next && next->order_id() == "SO-H6";
    }));
    driver.tap(driver.find<publisher::ZelJHPayView>("ZelJHPayView")->closeButton());
    ASSERT_TRUE(waitFor([&] { return replies("__pay").size() == 2; }));
    EXPECT_EQ(replies("__pay")[1]["code"].description(), "-1");
    settle();
    EXPECT_EQ(replies("__pay").size(), 2u);
    EXPECT_FALSE(driver.findByClass("ZelJHPayView"));
}

TEST_F(PublisherBridgeTest, AChosenAltAccountLogsInOnlyThroughTheLoginExchange) {
    launch();
    logIn();
    accounts->setReply("/usertrumpet/index",
                       R"({"code":200,"data":[{"role_name":"小号","service_name":"一区","super_user_id":"20001","token":"tk-alt"}]})");
    accounts->setReply("/login/index", R"({"code":403,"msg":"小号不可用"})");
    auto facade = JHLCoreEntity::sharedInstance();
    facade->openAltAccountPicker();
    ASSERT_TRUE(waitFor([&] { return bool(driver.findByClass("ZelJHEnterGameCell")); }));
    driver.layout();
    auto cell = driver.find<publisher::ZelJHEnterGameCell>("ZelJHEnterGameCell");
    driver.tap(cell->enterBtn());
    ASSERT_TRUE(waitFor([&] { return accounts->requests("/login/index").size() == 2; }));
    auto sent = *accounts->lastRequest("/login/index");
    EXPECT_EQ(sent.field("token"), "tk-alt");
    EXPECT_EQ(sent.field("uid"), "20001");
    settle();
    // The server refused it: the account stays, and the game hears that this login failed.
    EXPECT_EQ(facade->super_user_id(), "10001");
    ASSERT_EQ(replies("__login").size(), 2u);
    EXPECT_EQ(replies("__login")[1]["code"].description(), "-1");
    EXPECT_EQ(replies("__login")[1]["msg"].description(), "小号不可用");
}

// A game value of tens of thousands of bytes in one run (a role name of 10,000 CJK
// characters, 30,000 letters for the gift centre) is logged by the bridge whole, its
// secrets masked as in any line, and the app goes on.
TEST_F(PublisherBridgeTest, LongGameValuesAreLoggedWholeWithTheirSecretsMasked) {
    launch();
    logIn();
    testsupport::SdkLogCapture log;
    const std::string letters(30000, 'x');
    std::string name;
    for (int i = 0; i < 10000; ++i) name += "勇";
    const std::size_t opened = mall->calls.size();
    send("__openGmShop", letters);
    send("__openGmShop", "token=" + letters + "&page=2");
    send("__onLogin", R"({"userId":"r1","name":")" + name + R"(","level":13,"serverId":"s1","serverName":"一区"})");
    ASSERT_TRUE(waitFor([&] { return log.hasPrefix("event report:"); }));
    ASSERT_TRUE(waitFor([&] { return mall->calls.size() >= opened + 2; }));
    EXPECT_TRUE(log.contains("__openGmShop:" + letters));
    EXPECT_TRUE(log.contains("__openGmShop:token=xxxx***(30000)&page=2"));
    bool named = false;
    for (const auto& line : log.lines())
        named = named || (line.rfind("event report:", 0) == 0 && line.find("\"role_name\":\"" + name) != std::string::npos);
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace publishertest
