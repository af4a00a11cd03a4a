// The sample game's SDK road. In nimbo-run, against a page that plays the host's side of
// the bridge: the game logs in, checks its server, reports its role, and its buttons pay,
// open the gift centre and log out; each reply shows on its panel. Then the whole road in
// nimbo-app, headless on the manual clock, through the real SDK screens against the dev
// server's stand-ins with the demo's data set, played by the scenario scripts/demo plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoStandIns.h"
#include "demo/DemoSupport.h"

namespace {

using namespace demotest;

class SdkRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-sdk-road-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        std::filesystem::create_directories(work + "/home");
        ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
        // The host's page beside the game, so the game finds its sound.
        ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_FIXTURES_DIR "/demo"));
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    std::string work;
    devserver::DevServer server;
};

// Positions of the panel's buttons on the runner's 375 x 768 stage (their columns lie at
// 1/8, 3/8, 5/8 and 7/8 of the width, their rows at 62% and 74% of the height): pay,
// gifts, logout.
constexpr const char* kPayButton = "141,476";
constexpr const char* kGiftsButton = "47,568";
constexpr const char* kLogoutButton = "328,476";

TEST_F(SdkRoadTest, GameWalksLoginServerRolePayGiftsAndLogoutInOrder) {
    RunResult run = runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + work +
                               "/home' --entry '" + server.baseUrl() + "/game/sample-sdk-host.html'" +
                               " --frames 3600 --tap '" + kPayButton + ":bridge sent __onLogin'" + " --tap '" +
                               kGiftsButton + ":bridge reply __pay'" + " --tap '" + kLogoutButton +
                               ":bridge reply __openGmShop'" + " --until 'host got __logout'" +
                               " --screenshot last:'" + work + "/shot.png'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "sample game started 375x")) << run.output;
    EXPECT_FALSE(contains(run.output, "JS:ERROR")) << run.output;

    // What the host heard, in order: the role goes out only after the server said open, and
    // the order carries the fields the bridge reads.
    const std::vector<std::string> steps = {
        "host got __login",
        "host got __checkServer {\"serverId\":\"s1\",\"serverName\":\"Server 1\"}",
        "host got __onLogin {\"userId\":\"r1\"",
        "host got __pay {\"itemId\":\"star-pack\",\"itemName\":\"Star pack\",\"billNo\":\"sample-",
        "host got __openGmShop",
        "host got __logout",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
        std::size_t found = run.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after the step before: " << step << "\n" << run.output;
        at = found + step.size();
    }
    // One tap, one message: the pay button sent exactly one order.
    std::size_t pays = 0;
    for (std::size_t p = run.output.find("host got __pay"); p != std::string::npos;
         p = run.output.find("host got __pay", p + 1))
        ++pays;
    EXPECT_EQ(pays, 1u);
    EXPECT_TRUE(contains(run.output, "bridge reply __pay: {\"code\":0}")) << run.output;
    // The publisher's login token reaches the game but no log.
    EXPECT_FALSE(contains(run.output, "tk-standin-10001")) << run.output;

    // The panel with its blue buttons is on the last frame.
    int blue = countPixels(work + "/shot.png", [](int r, int g, int b) { return r < 60 && g > 95 && g < 130 && b > 200; });
    EXPECT_GT(blue, 3000);
}

// A server that refuses entry keeps the role to itself.
TEST_F(SdkRoadTest, ClosedServerSendsNoRoleReport) {
    RunResult run = runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + work +
                               "/home' --entry '" + server.baseUrl() +
                               "/game/sample-sdk-host.html?closed' --frames 600 --until 'bridge reply __checkServer'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "bridge reply __checkServer: {\"code\":0}")) << run.output;
    EXPECT_FALSE(contains(run.output, "sample entering")) << run.output;
    EXPECT_FALSE(contains(run.output, "host got __onLogin")) << run.output;
}

// ---- the whole road through the app

// The first line of the text that holds the part ("" for none).
std::string lineWith(const std::string& text, const std::string& part) {
    std::size_t at = text.find(part);
    if (at == std::string::npos) return {};
    std::size_t begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

class SdkScenarioTest : public ::testing::Test, protected demotest::DemoStandIns {
protected:
    // Test keys, given to the app by its home's settings file as scripts/demo gives them
    // (the payment app's notice key too), and request time-outs that a machine busy with
    // other tests does not reach.
    static constexpr const char* kPublisherKey = "test-publisher-key";
    static constexpr const char* kMallKey = "test-mall-key";

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-sdk-scenario-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        std::filesystem::create_directories(work + "/home");

        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        options.requestRecord = [this](const std::string& method, const std::string& path, int status) {
            std::lock_guard<std::mutex> lock(recordMutex);
            record.push_back(method + " " + path + " " + std::to_string(status));
        };
        std::string error;
        ASSERT_TRUE(load(options, kPublisherKey, kMallKey, error)) << error;
        ASSERT_TRUE(server->start());
        const std::string base = server->baseUrl();
        std::ofstream(work + "/home/settings.json")
            << R"({"device":{"screen":{"scale":1}},)"
            << R"("publisher":{"accountServerRoot":")" << base << R"(/publisher","signKey":")" << kPublisherKey
            << R"(","requestTimeout":15},"mall":{"serverRoot":")" << base << R"(/mall","signKey":")" << kMallKey
            << R"(","requestTimeout":15},"channel":{"baseURL":")" << base << R"(/sdkapicoupon2/"},)"
            << R"("paymentApp":{"noticeKey":")" << kNoticeKey << R"("}})";
    }
    void TearDown() override {
        if (server) server->stop();
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    RunResult play(const std::string& scenario = NIMBO_SOURCE_DIR "/tools/devserver/sdk-road.scenario",
                   const std::string& home = "home") {
        return runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_APP_PROGRAM + "' --home '" + work + "/" +
                          home + "' --service-root '" + server->baseUrl() + "' --scenario '" + scenario +
                          "' --shots '" + work + "/shots'");
    }
    // A second home of the app (a second phone), with the first one's settings.
    std::string secondHome() {
        std::filesystem::create_directories(work + "/home2");
        std::filesystem::copy_file(work + "/home/settings.json", work + "/home2/settings.json",
                                   std::filesystem::copy_options::overwrite_existing);
        return "home2";
    }
    // A scenario of the steps in the work folder: its path.
    std::string scenario(const std::string& name, const std::string& steps) {
        const std::string path = work + "/" + name + ".scenario";
        std::ofstream(path, std::ios::binary) << steps;
        return path;
    }
    // The SDK road's steps (sdk-road.scenario) up to and with the step; none without it.
    static std::string roadThrough(const std::string& step) {
        const std::string road = readFile(NIMBO_SOURCE_DIR "/tools/devserver/sdk-road.scenario");
        const std::size_t at = road.find(step);
        return at == std::string::npos ? std::string() : road.substr(0, at + step.size());
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(recordMutex);
        return record;
    }

    std::string work;
    std::mutex recordMutex;
    std::vector<std::string> record;
};

TEST_F(SdkScenarioTest, ConsentLoginRolePayGiftCentreAndLogoutThroughTheRealScreens) {
    RunResult run = play();
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_TRUE(contains(run.output, "the app asked to exit with status 0")) << run.output;

    // The servers heard the game's steps in order, each answered. A request is recorded once
    // its answer has been written, so the role report's record may follow the mall's boot
    // report that its answer started: the boot report is looked for between the login and
    // the order.
    const std::vector<std::string> steps = {
        "POST /sdkapicoupon2/login/dologin 200",   "POST /publisher/login/index 200",
        "POST /publisher/login/enter 200",         "POST /publisher/role/index 200",
        "POST /publisher/order/index 200",         "POST /sdkapicoupon2/TtbpayBillion/ttbnew 200",
        "GET /mall/newmenu/index 200",             "POST /sdkapicoupon2/login/logout 200",
    };
    std::vector<std::string> heard = requests();
    auto at = heard.begin();
    for (const auto& step : steps) {
        at = std::find(at, heard.end(), step);
        ASSERT_NE(at, heard.end()) << "missing after the step before: " << step;
    }
    auto entered = std::find(heard.begin(), heard.end(), "POST /publisher/login/enter 200");
    auto ordered = std::find(heard.begin(), heard.end(), "POST /publisher/order/index 200");
    EXPECT_NE(std::find(entered, ordered, "GET /mall/report/boot 200"), ordered)
        << "no boot report between the login and the order";
    // The account of the data set, its server, a signed order the stand-in accepted, and
    // the item's price in platform coins.
    auto login = channel->lastRequest("login/dologin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->field("z"), "demo01");
    EXPECT_EQ(account->lastRequest("/login/enter")->field("service_id"), "s1");
    auto order = account->lastRequest("/order/index");
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->accepted) << order->refusal;
    EXPECT_EQ(order->field("good_id"), "star-pack");
    EXPECT_EQ(channel->count("TtbpayBillion/ttbnew"), 1);
    EXPECT_EQ(channel->lastRequest("TtbpayBillion/ttbnew")->field("p"), "60");
    // The channel's payment carries the order the publisher created: the stand-in numbers
    // its orders from SO1, and this road places one.
    EXPECT_EQ(account->count("/order/index"), 1);
    EXPECT_EQ(channel->lastRequest("TtbpayBillion/ttbnew")->field("y"), "SO1");
    // The gift centre's menus, each answered with its own page: the privilege offer it
    // opens on, then the day welfare (with its balance and lists) and the holiday welfare.
    // (A menu may be loaded again on its selection; the order of the menus counts.)
    std::vector<std::string> menus;
    for (const auto& r : account->requests("/newmenu/index"))
        if (menus.empty() || menus.back() != r.field("menu_id")) menus.push_back(r.field("menu_id"));
    EXPECT_EQ(menus, (std::vector<std::string>{"4", "9", "10"}));
    for (const char* path : {"/shop/coins", "/shop/index", "/shop/gift"}) {
        auto asked = account->lastRequest(path);
        ASSERT_TRUE(asked) << path;
        EXPECT_TRUE(asked->accepted) << path << ": " << asked->refusal;
    }

    // What the game was answered: one login, an open server, one paid order.
    EXPECT_EQ(occurrences(run.output, "JS:INFO:bridge reply __login:"), 1u) << run.output;
    EXPECT_EQ(occurrences(run.output, "JS:INFO:bridge reply __pay:"), 1u) << run.output;
    EXPECT_TRUE(contains(run.output, "bridge reply __login: {\"code\":0,")) << run.output;
    EXPECT_TRUE(contains(run.output, "bridge reply __checkServer: {\"code\":1}")) << run.output;
    EXPECT_TRUE(contains(run.output, "bridge reply __pay: {\"code\":0}")) << run.output;
    // The publisher's login token reaches the game but no log.
    EXPECT_FALSE(contains(run.output, "tk-standin-10001")) << run.output;

    // Each screen's picture is not blank and its dump holds the screen's title.
    struct Shot {
        const char* name;
        const char* title;
    };
    const Shot shots[] = {{"consent", "用户协议与隐私政策"},
                          {"login", "账号登录"},
                          {"game", "HOBHelperBtn"},
                          {"pay", "充值中心"},
                          {"gifts", "黄金特权"},
                          {"day-welfare", "泽鹿币:120"},
                          {"holiday", "冬日福利"},
                          {"exit", "即将退出, 请重新启动游戏"}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        std::string png = work + "/shots/" + shot.name + ".png";
        EXPECT_GT(countPixels(png, [](int r, int g, int b) { return r + g + b > 90; }), 10000);
        EXPECT_TRUE(contains(readFile(work + "/shots/" + shot.name + ".txt"), shot.title));
    }
    // The launch screen (its label, tag 100) had faded before the consent dialog; the
    // logout started the game anew behind the exit alert.
    EXPECT_FALSE(contains(readFile(work + "/shots/consent.txt"), "tag=100"));
    EXPECT_TRUE(contains(readFile(work + "/shots/exit.txt"), "tag=100"));
    // The gift centre offers the data set's package for sale; the welfare pages show what
    // their menus' replies hold, not the privilege offer's.
    EXPECT_TRUE(contains(readFile(work + "/shots/gifts.txt"), "¥6购买"));
    const std::string day = readFile(work + "/shots/day-welfare.txt");
    EXPECT_TRUE(contains(day, "元宝兑换包")) << day;
    EXPECT_FALSE(contains(day, "¥6购买")) << day;
    const std::string holiday = readFile(work + "/shots/holiday.txt");
    EXPECT_TRUE(contains(holiday, "活动时间 2025.12.01-2025.12.31")) << holiday;
    EXPECT_FALSE(contains(holiday, "泽鹿币:120")) << holiday;
    // After login the game shows under the floating button.
    std::string game = readFile(work + "/shots/game.txt");
    std::string button = lineWith(game, "HOBHelperBtn frame=");
    EXPECT_FALSE(button.empty() || contains(button, "hidden")) << game;
    EXPECT_GT(countPixels(work + "/shots/game.png",
                          [](int r, int g, int b) { return r > 230 && g > 190 && g < 235 && b > 40 && b < 110; }),
              1000);
}

// The app's next start logs in by itself, with the account and the password the channel's
// login kept: its login window goes on to the real-name form and the game with no typing.
TEST_F(SdkScenarioTest, TheNextStartLogsInByItselfWithTheKeptPassword) {
    const std::string afterLogin =
        "wait 稍后认证\ntap 稍后认证\nwait 我知道了\ntap 我知道了\nwait 小号1\ntap 小号1\n"
        "wait-log bridge reply __login\n";
    const std::string notice = "wait 开服公告*\ntap [ZelFUNSDK.bundle/portrait/bg_sure]\n";
    RunResult first = play(scenario("first-start", notice +
                                                       "wait 用户协议与隐私政策\ntap 同意\n"
                                                       "wait 账号登录\nadvance 1\ntap 账号登录\nadvance 0.5\n"
                                                       "type VTPwdLoginView > 请输入用户名 | demo01\n"
                                                       "type VTPwdLoginView > 请输入密码 | demo123\n"
                                                       "tap-near VTPwdLoginView > 我已阅读并同意 | -48,0\n"
                                                       "tap VTPwdLoginView > 登录\n" +
                                                       afterLogin));
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(channel->count("login/dologin"), 1);
    // The sub-account picked hands the publisher the login the channel signed for it.
    auto exchange = account->lastRequest("/login/index");
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->field("token"), "sign-demo01_1");

    RunResult next = play(scenario("next-start", notice + afterLogin));
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_FALSE(contains(next.output, "用户名或密码错误")) << next.output;
    const auto logins = channel->requests("login/dologin");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].field("z"), "demo01");
    EXPECT_EQ(logins[1].field("b"), "demo123");
    EXPECT_TRUE(contains(next.output, "bridge reply __login: {\"code\":0,")) << next.output;
    // The kept password is not logged.
    EXPECT_FALSE(contains(next.output, "demo123"));
}

// A quick-login address opened by another app or a web page while a player is logged in
// (no login window asked the box app for it) changes no session, in either direction:
// minor01 logged in, an address naming demo01 leaves every request naming minor01, and the
// anti-addiction lock still comes; demo01 logged in, an address naming minor01 with its
// right password leaves the payment and the reports naming demo01, and no lock falls; the
// next start logs in as demo01 again, not as the address's account.
TEST_F(SdkScenarioTest, AQuickLoginAddressFromOutsideChangesNoSessionInEitherDirection) {
    const std::string notice = "wait 开服公告*\ntap [ZelFUNSDK.bundle/portrait/bg_sure]\n";
    const auto namesOf = [&](const char* path, const char* field, std::size_t from) {
        std::vector<std::string> names;
        const auto all = channel->requests(path);
        for (std::size_t i = from; i < all.size(); ++i) names.push_back(all[i].field(field));
        return names;
    };
    RunResult minor = play(scenario(
        "minor", notice +
                     "wait 用户协议与隐私政策\ntap 同意\nwait 手机登录\nadvance 0.5\ntap 账号登录\nadvance 0.5\n"
                     "type VTPwdLoginView > 请输入用户名 | minor01\n"
                     "type VTPwdLoginView > 请输入密码 | minor123\n"
                     "tap-near VTPwdLoginView > 我已阅读并同意 | -48,0\n"
                     "tap VTPwdLoginView > 登录\nwait 实名认证\ntap 稍后认证\nwait 我知道了\ntap 我知道了\n"
                     "wait 小号1\ntap 小号1\nwait-log bridge sent __onLogin\n"
                     "open-url VortaAliPayScheme2001://VOR_QUICK&demo01&x\nadvance 1\n"
                     "wait ZelJHLimitBuyPopView > *\n"
                     "tap ZelJHLimitBuyPopView > [ZelFUNSDK.bundle/gifts/pop_limitbuy_closebtn]\n"
                     "skip 125\nwait VTGameOverView > *\nadvance 0.5\nshot locked | 防沉迷提示\n"));
    ASSERT_EQ(minor.status, 0) << minor.output;
    ASSERT_TRUE(contains(minor.output, "scenario passed")) << minor.output;
    EXPECT_EQ(namesOf("login/dologin", "z", 0), std::vector<std::string>{"minor01"});
    const auto minorReports = namesOf("login/setTime", "n", 0);
    ASSERT_FALSE(minorReports.empty());
    for (const auto& name : minorReports) EXPECT_EQ(name, "minor01");

    const std::string home = secondHome();
    const std::size_t reportsBefore = channel->requests("login/setTime").size();
    const std::string inGame = roadThrough("shot game | HOBHelperBtn\n");
    ASSERT_FALSE(inGame.empty());
    RunResult demo = play(scenario("demo", inGame +
                                               "open-url VortaAliPayScheme2001://VOR_QUICK&minor01&minor123\n"
                                               "advance 1\ntap-at 37.5%,62%\nwait 充值中心\nadvance 1\n"
                                               "tap 平台币||平台币（*\nadvance 0.5\ntap 立即支付\n"
                                               "wait-log sample pay result: paid Pay 6\nwait-gone 充值中心\n"
                                               "skip 125\nadvance 1\nshot unlocked | HOBHelperBtn\n"),
                          home);
    ASSERT_EQ(demo.status, 0) << demo.output;
    ASSERT_TRUE(contains(demo.output, "scenario passed")) << demo.output;
    EXPECT_EQ(namesOf("login/dologin", "z", 1), std::vector<std::string>{"demo01"});
    EXPECT_EQ(namesOf("TtbpayBillion/ttbnew", "f", 0), std::vector<std::string>{"demo01"});
    const auto demoReports = namesOf("login/setTime", "n", reportsBefore);
    ASSERT_FALSE(demoReports.empty());
    for (const auto& name : demoReports) EXPECT_EQ(name, "demo01");
    EXPECT_FALSE(contains(readFile(work + "/shots/unlocked.txt"), "VTGameOverView"));

    RunResult next = play(scenario("next", notice + "wait 稍后认证\ntap 稍后认证\nwait 我知道了\ntap 我知道了\n"
                                                     "wait 小号1\ntap 小号1\nwait-log bridge reply __login\n"),
                          home);
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(namesOf("login/dologin", "z", 2), std::vector<std::string>{"demo01"});
}

// A promotion's pay ways (a plain discount of 0.333, the subsidy at 0.05), through the
// app as a player meets them: the super discount window's large bill (648) opens the pay
// centre, whose back arrow the player takes; the bill's buy opens it again, and Alipay,
// without the subsidy, asks for 648 x 0.333 = 215.78, which the server charges too: the
// order goes to the payment app, whose failure (4000) the notice shows as 充值失败.
TEST_F(SdkScenarioTest, AfterAPromotionsPayCentreIsLeftAlipayReachesThePaymentApp) {
    channel->setReply(
        "PayBillion/getPayWayios",
        R"({"code":1,"msg":"ok","data":[{"z":6,"b":"微信支付","c":1},{"z":5,"b":"支付宝","c":1},)"
        R"({"z":1,"b":"平台币","c":1}],"djq":"20","ttb":"500","starcoin":"30",)"
        R"("discount":"0.333","billion":true,"b_discount":"0.05","coupon":true})");
    const std::string inGame = roadThrough("shot game | HOBHelperBtn\n");
    ASSERT_FALSE(inGame.empty());
    const std::string bill = "tap 648超值礼包* >> 购买\nwait 充值中心\nadvance 1\n";
    const std::string steps = inGame +
                              "tap-at 37.5%,74%\nwait 限时特惠礼包*\nadvance 0.5\n"
                              "tap 大额礼包\nwait 648超值礼包*\nadvance 0.5\n" +
                              bill + "shot first | 优惠95%\n" +
                              "tap [RIVID.bundle/VT_nav_back]\nwait-gone 充值中心\nadvance 1\n" + bill +
                              "tap 支付宝\nadvance 0.5\ntap 开\nadvance 0.5\n"
                              "shot second | 215.78元\n"
                              "tap 立即支付\npayment-app 4000\nwait 支付结果\nadvance 0.5\n"
                              "shot failed | 充值失败\n"
                              "tap 返回游戏\nwait-gone 充值中心\n";
    RunResult run = play(scenario("promotion", steps));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_EQ(channel->count("AlipayappBillion/apppay"), 1);
    auto order = channel->lastRequest("AlipayappBillion/apppay");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->field("b"), "215.78");
    EXPECT_EQ(order->field("sb"), "0");
}

// Pay ways whose terms change between two pay centres: the first pay centre is offered a
// promotion (the subsidy at 0.05), the next the data set's own terms (the subsidy at 0.95).
// Each pays the game's Pay 6 through Alipay with the subsidy on, at what its own screen
// shows (0.30, then 5.70), and the server charges each order by the terms it gave that
// pay centre: both are paid.
TEST_F(SdkScenarioTest, EachPayCentreIsChargedByThePayWaysTheServerGaveIt) {
    channel->queueReply(
        "PayBillion/getPayWayios",
        {R"({"code":1,"msg":"ok","data":[{"z":6,"b":"微信支付","c":1},{"z":5,"b":"支付宝","c":1},)"
         R"({"z":1,"b":"平台币","c":1}],"djq":"20","ttb":"500","starcoin":"30",)"
         R"("discount":"0.333","billion":true,"b_discount":"0.05","coupon":true})"});
    const std::string inGame = roadThrough("shot game | HOBHelperBtn\n");
    ASSERT_FALSE(inGame.empty());
    const auto payBy = [](const std::string& shot, const std::string& shown) {
        return "tap-at 37.5%,62%\nwait 充值中心\nadvance 1\ntap 支付宝||支付宝（*\nadvance 0.5\n"
               "shot " + shot + " | " + shown + "\n"
               "tap 立即支付\npayment-app 9000\nwait 支付结果\nadvance 0.5\ntap 返回游戏\n"
               "wait-log sample pay result: paid Pay 6\nwait-gone 充值中心\nadvance 1\n";
    };
    RunResult run = play(scenario("terms", inGame + payBy("promotion", "0.3元") + payBy("own-terms", "5.7元")));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_EQ(occurrences(run.output, "JS:INFO:sample pay result: paid Pay 6"), 2u) << run.output;
    const auto orders = channel->requests("AlipayappBillion/apppay");
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].field("b"), "0.3");
    EXPECT_EQ(orders[1].field("b"), "5.7");
    for (const auto& order : orders) EXPECT_EQ(order.field("sb"), "1");
}

// Held in landscape (the cutout at the sides, the home indicator below), refusals of 400
// characters: the sub-account's that the toast shows lies clear of the cutout, its last
// line ending with "…"; the one the sub-account alert shows scrolls in whole lines above its
// button. The layout check finds nothing on either screen.
TEST_F(SdkScenarioTest, LongRefusalsInLandscapeShowInTheirToastAndAlert) {
    std::string settings = readFile(work + "/home/settings.json");
    const std::string device = R"({"device":{"screen":{"scale":1}},)";
    ASSERT_EQ(settings.rfind(device, 0), 0u);
    settings.replace(0, device.size(),
                     R"({"device":{"screen":{"scale":1},"orientation":"landscapeRight",)"
                     R"("safeAreaInsets":{"top":0,"left":44,"bottom":21,"right":44}},)");
    std::ofstream(work + "/home/settings.json") << settings;
    std::string refusal;
    while (refusal.size() < 400 * 3) refusal += "该小号因违反平台规则已被限制登录，";
    channel->setReply("loginxiao/addxiaohao", R"({"code":0,"msg":")" + refusal + R"("})");
    channel->setReply("Index/adddllog", R"({"a":0,"b":")" + refusal + R"("})");
    const std::string chooser = roadThrough("wait 小号1\n");
    ASSERT_FALSE(chooser.empty());
    const std::string steps = chooser +
                              "tap 添加小号\nwait 添加新小号\ntype 名称不能超过8个字符 | 新号\ntap 确认\n"
                              "wait 该小号因违反*\nshot toast | 该小号因违反\nadvance 3\n"
                              "tap 小号1\nwait 提示\nadvance 1\nshot refusal | 提示\n";
    RunResult run = play(scenario("refusals", steps));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_FALSE(contains(run.output, "scenario layout")) << run.output;
    // The toast's box (the view around its text) lies between the cutouts, within 44 and
    // 812 - 44.
    const std::string toast = readFile(work + "/shots/toast.txt");
    const std::size_t text = toast.find("Label frame=(10,10,");
    ASSERT_NE(text, std::string::npos) << toast;
    const std::size_t boxLine = toast.rfind("View frame=(", text);
    ASSERT_NE(boxLine, std::string::npos) << toast;
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(toast.c_str() + boxLine, "View frame=(%lf,%lf,%lf,%lf)", &x, &y, &w, &h), 4)
        << toast;
    EXPECT_GE(x, 44) << toast;
    EXPECT_LE(x + w, 812 - 44) << toast;
    EXPECT_LE(y + h, 375 - 21) << toast;
    const std::string refused = readFile(work + "/shots/refusal.txt");
    EXPECT_TRUE(contains(refused, "AlertTextArea")) << refused;
}

}  // namespace
