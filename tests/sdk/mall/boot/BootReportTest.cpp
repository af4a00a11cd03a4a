// The boot report: the menu map from the catalogue, the level check, the login's timers
// and the online report, and the signatures the stand-in checks.
#include <algorithm>
#include <ctime>
#include <functional>

#include "MallBootFixture.h"

namespace malltest {
namespace {

class BootReportTest : public MallBootTest {
protected:
    // A boot request without report, waited for.
    void boot(bool isReport = false, bool isStartTimer = true, std::shared_ptr<publisher::ZelJSuperRoleModel> r = role()) {
        int before = standIn().count("/report/boot");
        tool().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(r, isStartTimer, isReport, nullptr,
                                                                                 nullptr);
        waitForRequests("/report/boot", before + 1);
    }
};

TEST_F(BootReportTest, MenusFollowTheServerOrderWithTheBuyGiftTurntablePlaced) {
    struct Case {
        std::vector<std::string> boot;
        std::vector<std::string> hall;
    } cases[] = {
        {{"12", "11", "15"}, {"12", "15", "11"}},  // second when the resource cabinet is on
        {{"15", "12"}, {"15", "12"}},              // else first
        {{"15", "11"}, {"15", "11"}},              // the list is still empty: appended
        {{"11", "13", "14", "15", "12"}, {"11", "15", "13", "14", "12"}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, long>> menus;
        for (const auto& id : c.boot) menus.emplace_back(id, 0);
        setReply("/report/boot", bootReply(menus));
        boot();
        EXPECT_EQ(ids(tool().mDict().at("2")), c.hall);
        EXPECT_EQ(tool().kmemuArray(), c.boot);
    }
    // Gift and discount menus in server order; a reply without discount menus keeps the
    // earlier list, and a reply without menus changes nothing.
    setReply("/report/boot", bootReply({{"20", 0}, {"4", 0}, {"18", 0}, {"3", 0}}));
    boot();
    EXPECT_EQ(ids(tool().mDict().at("1")), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(ids(tool().mDict().at("3")), (std::vector<std::string>{"20", "18"}));
    setReply("/report/boot", bootReply({{"5", 0}}));
    boot();
    EXPECT_EQ(ids(tool().mDict().at("1")), (std::vector<std::string>{"5"}));
    EXPECT_EQ(ids(tool().mDict().at("3")), (std::vector<std::string>{"20", "18"}));
    setReply("/report/boot", bootReply({}));
    boot();
    EXPECT_EQ(tool().kmemuArray(), (std::vector<std::string>{"5"}));

    // The request: unsigned, the role's ids under the server's names.
    auto sent = standIn().lastRequest("/report/boot");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->accepted) << sent->refusal;
    EXPECT_EQ(sent->field("role_id"), "70001");
    EXPECT_EQ(sent->field("player_id"), "r 1&2+3");
    EXPECT_EQ(sent->field("server_id"), "3");
    EXPECT_EQ(sent->field("game_id"), "100");
}

TEST_F(BootReportTest, BlocksFollowTheReply) {
    struct Case {
        const char* name;
        std::string json;
        bool close;
        bool success, failure;
    } cases[] = {
        {"200", bootReply({{"11", 0}}), false, true, false},
        {"other code", R"({"code":201,"msg":"x"})", false, false, false},
        {"closed connection", "{}", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devserver::ScriptedReply r;
        r.json = c.json;
        r.closeConnection = c.close;
        standIn().setReply("/report/boot", r);
        bool success = false, failure = false;
        int before = standIn().count("/report/boot");
        tool().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(
            role(), true, false, [&](const mall::ZelJHMenuMap&) { success = true; },
            [&](const std::string&) { failure = true; });
        waitForRequests("/report/boot", before + 1);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(failure, c.failure);
    }
}

TEST_F(BootReportTest, TheLevelCheckQueuesTheLimitedPurchase) {
    // The popup runner must not take "7" off here: keep it from running.
    tool().setIsopen("1");
    tool().setIslogout("0");
    struct Case {
        std::vector<std::string> levels;
        std::string level;
        std::vector<std::pair<std::string, long>> menus;
        size_t queued;
    } cases[] = {
        {{"1,10", "20,30"}, "25", {{"7", 0}}, 1},
        {{"1,10", "20,30"}, "15", {{"7", 0}}, 0},
        {{"20"}, "20", {{"7", 0}}, 0},           // no comma
        {{"1,2,30"}, "20", {{"7", 0}}, 0},       // three parts
        {{"1,10", "20,30"}, "25", {{"2", 0}}, 0},  // menu 7 not switched on
        {{"20,30"}, "30级", {{"7", 0}}, 1},       // the text's leading number
    };
    for (const Case& c : cases) {
        mall::ZelJHTool::storePopQueue({});
        setReply("/report/boot", bootReply(c.menus, c.levels));
        boot(true, true, role(c.level));
        auto queued = queue();
        EXPECT_EQ(std::count(queued.begin(), queued.end(), "7"), static_cast<long>(c.queued)) << c.level;
    }
    // A second report that still matches queues "7" again.
    mall::ZelJHTool::storePopQueue({});
    setReply("/report/boot", bootReply({{"7", 0}}, {"20,30"}));
    boot(true, true, role("25"));
    boot(true, true, role("25"));
    EXPECT_EQ(queue(), (std::vector<std::string>{"7", "7"}));
}

TEST_F(BootReportTest, AFailedFirstReportStartsNoTimersAndTheNextOneStartsOneSet) {
    tool().setIsopen("1");  // keep popups away
    devserver::ScriptedReply closed;
    closed.closeConnection = true;
    standIn().setReply("/report/boot", closed);
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    EXPECT_FALSE(sdk().isStartTimer());
    EXPECT_TRUE(mall::ZelJHCountdown::shareInstance().timerKeys().empty());

    setReply("/report/boot", bootReply({{"1", 30}, {"2", 90}, {"20", 0}}));
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 2);
    EXPECT_TRUE(sdk().isStartTimer());
    EXPECT_EQ(mall::ZelJHCountdown::shareInstance().timerKeys(),
              (std::vector<std::string>{"luck_time", "online_time_report", "shop_time"}));
    // A later report of the same login starts nothing more.
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 3);

    // The online report goes out 60 s after the start, then every 60 s, and is accepted.
    advance(59);
    settle();
    EXPECT_EQ(standIn().count("/report/online"), 0);
    advance(1);
    waitForRequests("/report/online", 1);
    advance(60);
    waitForRequests("/report/online", 2);
    EXPECT_EQ(standIn().count("/report/online"), 2);
    auto online = standIn().lastRequest("/report/online");
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->accepted) << online->refusal;
    EXPECT_EQ(online->field("player_level"), "25");
    EXPECT_EQ(online->field("role_id"), "70001");
}

// The publisher's login picker enters another (alt) account without a logout: its role
// report begins that account's own login. The online reports name it, from its own start.
TEST_F(BootReportTest, AnotherAccountsRoleReportBeginsItsOwnLogin) {
    setReply("/report/boot", bootReply({{"1", 30}, {"11", 0}}));
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    mall::ZelJHTool::storePopQueue({"1"});
    advance(20);
    auto other = role();
    other->setSuper_user_id("9002");
    other->setSuperrole_id("70002");
    sdk().props_roleUpdateWithRoleModel(other);
    waitForRequests("/report/boot", 2);
    EXPECT_TRUE(queue().empty()) << "the previous account's popups stay queued";
    advance(40);
    settle();
    EXPECT_EQ(standIn().count("/report/online"), 0) << "the previous account's online loop still runs";
    advance(20);
    waitForRequests("/report/online", 1);
    auto online = standIn().lastRequest("/report/online");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->field("super_user_id"), "9002");
    EXPECT_EQ(online->field("role_id"), "70002");
}

// A server that lists menus by the ten thousand costs the main thread the reading of them,
// not its square: the hall list of the boot reply (each buy-gift turntable entry placed
// second) and the popups the online reply queues.
TEST_F(BootReportTest, FiftyThousandMenusCostOnlyTheirReading) {
    constexpr int n = 50000;
    // The replies' texts, written straight.
    std::string menus, items;
    for (int i = 0; i < n; ++i) menus += R"({"menu_id":"15","first_times":0},)";
    for (int i = 0; i < n; ++i)
        menus += R"({"menu_id":")" + std::to_string(1000 + i) + R"(","first_times":0},)";
    menus += R"({"menu_id":"11","first_times":0})";
    for (int i = n - 1; i >= 0; --i)
        items += R"({"menu_id":")" + std::to_string(1000 + i) + R"(","is_status":1})" + (i ? "," : "");
    setReply("/report/boot", R"({"code":200,"data":{"menu_list":[)" + menus + "]}}");
    setReply("/report/online", R"({"code":200,"data":[)" + items + "]}");
    tool().setIsopen("1");  // the queued popups wait
    // The main thread's processor time for a request's answer (the reply is parsed on the
    // loader's thread): well below the seconds the square of the count takes (several
    // seconds for each).
    auto mainThreadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    struct Case {
        const char* name;
        const char* path;
        double seconds;
        std::function<void()> send;
    } cases[] = {
        {"boot", "/report/boot", 1.0, [] {
             tool().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(role(), true, false, nullptr,
                                                                                      nullptr);
         }},
        {"online", "/report/online", 3.0, [] { tool().bootOnlineWithBootIndexDict(role(), nullptr); }},
    };
    for (const Case& c : cases) {
        const double start = mainThreadSeconds();
        c.send();
        waitForRequests(c.path, 1);
        EXPECT_LT(mainThreadSeconds() - start, c.seconds) << c.name;
    }
    const auto& hall = tool().mDict().at("2");
    ASSERT_EQ(hall.size(), std::size_t(n) + 1);
    EXPECT_EQ(hall[0]->menuId(), "15");
    EXPECT_EQ(hall[n]->menuId(), "11");
    EXPECT_EQ(queue().size(), std::size_t(n));
    EXPECT_EQ(queue().front(), std::to_string(1000 + n - 1));
}

TEST_F(BootReportTest, TimersStartOnlyForConfiguredMenus) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, long>> menus;
        std::vector<std::string> keys;
    } cases[] = {
        {"lucky bag without seconds", {{"1", 0}, {"2", 60}, {"18", 0}}, {"online_time_report", "shop_time"}},
        {"both popups", {{"1", 10}, {"2", 60}, {"11", 0}}, {"luck_time", "online_time_report", "shop_time"}},
        {"menu 2 off", {{"20", 0}}, {"online_time_report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetMall();
        registerStandIns();
        sdk().props_initDatasWithDevicesInfoPlatformId(kDeviceId, "256");
        setReply("/report/boot", bootReply(c.menus));
        boot(true, false);
        EXPECT_EQ(mall::ZelJHCountdown::shareInstance().timerKeys(), c.keys);
    }
}

TEST_F(BootReportTest, TheOnlineReportQueuesSwitchedOnMenusOnce) {
    setReply("/report/boot", bootReply({{"2", 0}, {"15", 0}, {"11", 0}}));
    boot(true, false);
    tool().setIsopen("1");  // popups wait
    mall::ZelJHTool::storePopQueue({"15"});
    setReply("/report/online",
             R"({"code":200,"data":[{"menu_id":"2","is_status":1},{"menu_id":"15","is_status":1},)"
             R"({"menu_id":"11","is_status":0},{"menu_id":"19","is_status":1},{"menu_id":2,"is_status":"1"}]})");
    advance(60);
    waitForRequests("/report/online", 1);
    EXPECT_EQ(queue(), (std::vector<std::string>{"15", "2"}));
}

TEST_F(BootReportTest, TheStandInRefusesATamperedSign) {
    setReply("/report/boot", bootReply({{"7", 0}}));
    boot();
    // /boot/level and /report/online go out signed from the real paths and are accepted.
    tool().bootLevelWithDict(role());
    waitForRequests("/boot/level", 1);
    tool().bootOnlineWithBootIndexDict(role(), nullptr);
    waitForRequests("/report/online", 1);
    for (const char* path : {"/boot/level", "/report/online"}) {
        auto r = standIn().lastRequest(path);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->accepted) << path << ": " << r->refusal;
    }
    // The same query with a changed value is refused.
    auto level = standIn().lastRequest("/boot/level");
    Value query = Value::dictionary();
    for (const auto& [k, v] : level->fields) query.set(k, v);
    query.set("level", "99");
    bool done = false;
    mall::ZelJHNetworkManager::getWithURL(mall::ZelJHNetworkManager::urlForPath("/boot/level"), query,
                                          [&](const Value&) { done = true; }, nullptr);
    foundation::RunLoop::main().runUntil([&] { return done; }, 10.0);
    EXPECT_FALSE(standIn().lastRequest("/boot/level")->accepted);

    // Form POSTs: the long form signs menu_id and good_id before the role's values, the
    // short form leaves both out; a long form signed as a short one is refused.
    Value form = Value::dictionary({{"game_id", "100"}, {"role_id", "70001"}, {"role_name", "勇士 A&B"},
                                    {"server_id", "3"}, {"platform_id", "256"}, {"super_user_id", "9001"},
                                    {"player_id", "r 1&2+3"}, {"remarks", "1"}});
    std::vector<std::string> roleValues = {"256", "9001", "70001", "r 1&2+3", "3", "100", "1"};
    struct Case {
        const char* path;
        bool longForm;
        bool signLong;
        bool accepted;
    } cases[] = {
        {"/shop/coins", false, false, true},
        {"/shop/loopgift", true, true, true},
        {"/getprop/daymenu", true, false, false},
    };
    for (const Case& c : cases) {
        Value params = form;
        std::vector<std::string> values = roleValues;
        if (c.longForm) {
            params.set("menu_id", "96");
            params.set("good_id", "1");
        }
        if (c.signLong) values.insert(values.begin(), {"96", "1"});
        mall::addMallSignature(params, values);
        bool posted = false;
        mall::ZelJHNetworkManager::PostWithURL(mall::ZelJHNetworkManager::urlForPath(c.path), params,
                                               [&](const Value&) { posted = true; }, nullptr);
        foundation::RunLoop::main().runUntil([&] { return posted; }, 10.0);
        auto r = standIn().lastRequest(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->accepted, c.accepted) << c.path << ": " << r->refusal;
    }
}

}  // namespace
}  // namespace malltest
