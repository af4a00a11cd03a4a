// The demo's data set and what the stand-ins make of it: notes, replies by turn and by
// field, web pages, the server's own address in a reply, the mall's memory of claims, and
// the orders and payments the stand-ins refuse as a real server would, played by a client
// of their own protocols.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device/PaymentClient.h"
#include "platform/foundation/PercentEncoding.h"
#include "tools/devserver/AccountServer.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DemoData.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/PaymentNotices.h"

namespace {

constexpr const char* kDataMallKey = "demo-data-test-key";
// The key the payment company (the demo's payment app) signs its notices with.
constexpr const char* kDataNoticeKey = "demo-data-notice-key";

// A notice of the payment company that the order is paid, as a form signed with the key.
httplib::Params paidNotice(const std::string& order, const char* amount, const char* status = "TRADE_SUCCESS",
                           const std::string& key = kDataNoticeKey) {
    device::PaymentClient::Fields fields{{"out_trade_no", order}, {"trade_status", status}};
    if (amount) fields.emplace_back("total_amount", amount);
    fields = device::PaymentClient::signedNotice(std::move(fields), key);
    return httplib::Params(fields.begin(), fields.end());
}

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<devserver::DevServer>(options);
        channel = std::make_unique<devserver::ChannelServer>(*server);
        channel->setNoticeKey(kDataNoticeKey);
        devserver::AccountServerStandIn::Options keys;
        keys.signKey = "publisher-key";
        keys.mallSignKey = kDataMallKey;
        keys.noticeKey = kDataNoticeKey;
        account = std::make_unique<devserver::AccountServerStandIn>(*server, keys);
    }
    void TearDown() override {
        if (server) server->stop();
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }

    // Loads the data set text; false with the loader's error.
    bool load(const std::string& text, std::string& error) {
        file = (std::filesystem::temp_directory_path() / ("demo-data-" + std::to_string(::getpid()) + ".json")).string();
        std::ofstream(file, std::ios::binary) << text;
        return devserver::loadDemoData(file, *channel, *account, error);
    }

    httplib::Headers headers() const {
        return {{"gameId", "1"},      {"platformId", "256"},    {"packageName", "demo"},
                {"osType", "2"},      {"deviceName", "phone"},  {"sdkVersion", "1"},
                {"devicesInfo", "01234567-89ab-cdef-0123-456789abcdef"}};
    }
    // A mall GET's reply body, asked by the player.
    std::string mallGet(const std::string& pathAndQuery) {
        httplib::Client client(server->baseUrl());
        const char* joint = pathAndQuery.find('?') == std::string::npos ? "?" : "&";
        auto res = client.Get(("/mall" + pathAndQuery + joint + "super_user_id=" + player).c_str(), headers());
        return res ? res->body : std::string();
    }
    // A signed mall POST (the long form with a menu id, else the short one); the reply's
    // body, and its status in `status`.
    std::string mallPost(const std::string& path, const std::string& menuId, const std::string& goodId,
                         const std::string& remarks, int* status = nullptr, bool signedRight = true) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"platform_id", "256"}, {"super_user_id", player}, {"role_id", "90001"}, {"player_id", "r1"},
            {"server_id", "s1"},    {"game_id", "1"},           {"remarks", remarks}, {"role_name", "hero"},
            {"random", "12345"}};
        if (!menuId.empty()) fields.insert(fields.begin(), {{"menu_id", menuId}, {"good_id", goodId}});
        std::string joined;
        for (const auto& name : devserver::AccountServerStandIn::mallSignedFields("POST", path, !menuId.empty()))
            for (const auto& [key, value] : fields)
                if (key == name) joined += value;
        fields.emplace_back("sign", devserver::AccountServerStandIn::expectedSign(
                                        joined, "12345", signedRight ? kDataMallKey : "other"));
        httplib::Params params(fields.begin(), fields.end());
        httplib::Client client(server->baseUrl());
        auto res = client.Post(("/mall" + path).c_str(), headers(), params);
        if (status) *status = res ? res->status : -1;
        return res ? res->body : std::string();
    }
    // A signed mall claim (the long form): the reply's status.
    int claim(const std::string& path, const std::string& menuId, const std::string& goodId, const std::string& remarks,
              bool signedRight = true) {
        int status = -1;
        mallPost(path, menuId, goodId, remarks, &status, signedRight);
        return status;
    }
    // The player's publisher's signed order of a mall order: the order id it answers (its
    // reply in `reply` when asked for).
    std::string publisherOrder(const std::string& gameOrder, const std::string& money, std::string* reply = nullptr) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"super_user_id", player}, {"platform_id", "256"}, {"game_order_sn", gameOrder}, {"game_id", "1"},
            {"money", money},          {"good_id", "g"},       {"random", "23456"}};
        fields.emplace_back("sign", devserver::AccountServerStandIn::expectedSign(
                                        player + "256" + gameOrder + "1", "23456", "publisher-key"));
        httplib::Params params(fields.begin(), fields.end());
        httplib::Client client(server->baseUrl());
        auto res = client.Post("/publisher/order/index", headers(), params);
        if (reply) *reply = res ? res->body : std::string();
        return res ? numberOrText(res->body, "/data/order_id") : std::string();
    }
    // An encoded channel request; the decoded reply.
    std::string channelPost(const std::string& path, const std::string& json) {
        const auto table = devserver::ChannelServer::testKeyTable();
        httplib::Client client(server->baseUrl());
        auto res = client.Post(("/sdkapicoupon2/" + path).c_str(), devserver::ChannelServer::encodeReply(json, table),
                               "text/html");
        if (!res) return "";
        return devserver::ChannelServer::decodeRequest(res->body, table).value_or(res->body);
    }
    // A form request of the channel (a GET with the query); the reply.
    std::string channelForm(const std::string& path, const httplib::Params& params) {
        httplib::Client client(server->baseUrl());
        auto res = client.Get(("/sdkapicoupon2/" + path).c_str(), params, httplib::Headers{});
        return res ? res->body : std::string();
    }
    // The password login on a device: the reply's "z".
    std::string login(const std::string& name, const std::string& password, const std::string& device) {
        return numberOrText(
            channelPost("login/dologin", R"({"z":")" + name + R"(","b":")" + password +
                                             R"(","c":"1","d":"1","e":")" + device + R"(","f":"1","x":"1"})"),
            "/z");
    }
    // A figure of the pay-way list the device asks for.
    std::string payWays(const std::string& device, const char* pointer) {
        return numberOrText(
            channelPost("PayBillion/getPayWayios", R"({"z":"1","b":"1","h":")" + device + R"(","os":"ios"})"),
            pointer);
    }
    // A platform-coin payment of the account for the game's order: its money and the amount
    // due in coins (1 yuan is 10), with a voucher when one is named, the subsidy on, on the
    // sub-account when one is named.
    std::string payCoins(const std::string& user, const std::string& order, const std::string& coins,
                         const std::string& due, const std::string& voucher = "", const std::string& sub = "") {
        return channelPost("TtbpayBillion/ttbnew",
                           R"({"z":"ptb","p":")" + coins + R"(","b":")" + due +
                               R"(","xx":"0.95","sb":"1","c":"d","d":"1","e":"1","f":")" + user +
                               R"(","x":"r1","y":")" + order +
                               R"(","j":"1","k":"p","h":"s1",)"
                               R"("l":"p","os":"ios")" +
                               (voucher.empty() ? "" : R"(,"cid":")" + voucher + R"(")") +
                               (sub.empty() ? "" : R"(,"tr":")" + sub + R"(")") + "}");
    }
    // An Alipay order of the account for the game's order (placed, not paid) without the
    // subsidy: 0.98 of the order's money, less a voucher when one is named, is due. The
    // reply's "z" when it is placed, else its reason.
    std::string alipayOrder(const std::string& user, const std::string& order, const std::string& money,
                            const std::string& due, const std::string& voucher = "", const std::string& sub = "") {
        const std::string reply = channelPost(
            "AlipayappBillion/apppay",
            R"({"z":"zfb","p":")" + money + R"(","b":")" + due + R"(","xx":"0.98","sb":"0","c":")" + user +
                R"(","d":"r1","e":"s1","f":"1","x":"c1","y":"d","j":"1","k":"1","h":"idfa","l":"p","n":")" + order +
                R"(","os":"ios")" + (voucher.empty() ? "" : R"(,"cid":")" + voucher + R"(")") +
                (sub.empty() ? "" : R"(,"tr":")" + sub + R"(")") + "}");
        const std::string z = numberOrText(reply, "/z");
        return z == "1" ? z : numberOrText(reply, "/b");
    }
    // The payment company's notice of a paid Alipay order: the status and body of its answer.
    std::string alipayNotice(const std::string& order, const std::string& amount) {
        httplib::Client client(server->baseUrl());
        auto res = client.Post("/paydesk/notify", paidNotice(order, amount.c_str()));
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    }
    // The publisher's login of a channel user (the sub-account the game plays on): the
    // publisher's account it opens.
    std::string publisherLogin(const std::string& uid) {
        httplib::Client client(server->baseUrl());
        auto res = client.Post("/publisher/login/index", headers(),
                               httplib::Params{{"uid", uid}, {"token", "t"}, {"channel_code", "1"}});
        return res ? numberOrText(res->body, "/data/super_user_id") : std::string();
    }
    // The publisher's order as the server answers it: the order id, else its refusal.
    std::string publisherOrderReply(const std::string& gameOrder, const std::string& money) {
        const std::string id = publisherOrder(gameOrder, money, &lastOrderReply);
        return id.empty() ? numberOrText(lastOrderReply, "/msg") : id;
    }
    // The pay centre's voucher choice for an order of the money.
    std::string payVouchers(const std::string& user, const std::string& money) {
        return channelPost("payxiao/getcoupons",
                           R"({"z":")" + user + R"(","b":"1","e":"1","f":"1","mm":")" + money + R"("})");
    }
    // The user centre's vouchers of the account in a state ("1" usable, "2" used).
    std::string myVouchers(const std::string& user, const std::string& status) {
        return channelForm("Sdkhomexiao/mycoupon", {{"username", user},
                                                    {"gid", "1"},
                                                    {"cpsId", "1"},
                                                    {"appid", "1"},
                                                    {"status", status},
                                                    {"pagecode", "1"}});
    }
    std::string summary(const std::string& user) {
        return channelPost("sdkhomexiao/index",
                           R"({"username":")" + user + R"(","appid":"1","gid":"1","cpsId":"1"})");
    }
    // The text (or the number written out) at a JSON pointer of a reply; "" when missing.
    static std::string numberOrText(const std::string& body, const char* pointer) {
        rapidjson::Document doc;
        doc.Parse(body.c_str(), body.size());
        if (doc.HasParseError()) return "";
        const rapidjson::Value* v = rapidjson::Pointer(pointer).Get(doc);
        if (!v) return "";
        if (v->IsString()) return v->GetString();
        if (v->IsInt64()) return std::to_string(v->GetInt64());
        if (v->IsNumber()) return std::to_string(v->GetDouble());
        return "";
    }
    // A data set of the project's (tools/devserver).
    static std::string dataSetText(const std::string& name = "demo-data.json") {
        std::ifstream in(NIMBO_SOURCE_DIR "/tools/devserver/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The text at a JSON pointer of a menu's data.
    std::string menu(const std::string& id, const char* pointer) {
        return numberOrText(mallGet("/newmenu/index?menu_id=" + id), pointer);
    }

    std::string file;
    std::string lastOrderReply;
    // The mall's player (the publisher's account) of the mall's requests and the orders.
    std::string player = "10001";
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::ChannelServer> channel;
    std::unique_ptr<devserver::AccountServerStandIn> account;
};

constexpr const char* kBase = R"({"channel":{"account":{"name":"demo01","password":"demo123"}},
  "publisher":{"server":{"id":"s1","name":"Server 1"}},
  "mall":{"replies":{)";

TEST_F(DemoDataTest, NotesAreSkippedAndNumberedRepliesComeFirstInTheirOrder) {
    std::string error;
    ASSERT_TRUE(load(std::string(kBase) + R"(
      "// a note": "not a path",
      "/report/boot#2": {"code":200,"data":"second"},
      "/report/boot#1": {"code":200,"data":"first"},
      "/report/boot": {"code":200,"data":"later"},
      "/newmenu/index?menu_id=4": {"code":200,"data":{"icon":"{base}/game/icons/ingot.png"}}}}})",
                     error))
        << error;
    ASSERT_TRUE(server->start());
    EXPECT_EQ(mallGet("/report/boot"), R"({"code":200,"data":"first"})");
    EXPECT_EQ(mallGet("/report/boot"), R"({"code":200,"data":"second"})");
    EXPECT_EQ(mallGet("/report/boot"), R"({"code":200,"data":"later"})");
    EXPECT_EQ(mallGet("/report/boot"), R"({"code":200,"data":"later"})");
    EXPECT_EQ(account->count("// a note"), 0);
    // The server's own address stands in a reply's pictures.
    EXPECT_EQ(mallGet("/newmenu/index?menu_id=4"),
              R"({"code":200,"data":{"icon":")" + server->baseUrl() + R"(/game/icons/ingot.png"}})");
}

TEST_F(DemoDataTest, AReplyGivenAsATextIsServedAsTheChannelsWebPage) {
    std::string error;
    ASSERT_TRUE(load(R"({"channel":{"account":{"name":"demo01","password":"demo123"},
      "replies":{"Agreement/rw":"<html><body><h1>每日任务</h1></body></html>"}},
      "publisher":{"server":{"id":"s1","name":"Server 1"}}})",
                     error))
        << error;
    ASSERT_TRUE(server->start());
    httplib::Client client(server->baseUrl());
    auto res = client.Get("/sdkapicoupon2/Agreement/rw?username=demo01");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "<html><body><h1>每日任务</h1></body></html>");
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u) << res->get_header_value("Content-Type");
}

TEST_F(DemoDataTest, NumberedRepliesWithAGapAreRefused) {
    std::string error;
    EXPECT_FALSE(load(std::string(kBase) + R"("/report/boot#2": {"code":200}}}})", error));
    EXPECT_EQ(error, "mall: the replies of /report/boot are not numbered 1, 2, ...");
}

// A claim the mall accepted shows in the menu's later data; other records keep theirs.
TEST_F(DemoDataTest, TheMallRemembersItsClaims) {
    std::string error;
    ASSERT_TRUE(load(std::string(kBase) + R"(
      "/newmenu/index?menu_id=3": {"code":200,"data":{"menu_info":{"list":[
        {"id":"s1","is_open":1,"is_get":0},{"id":"s2","is_open":1,"is_get":0}]}}},
      "/newmenu/index?menu_id=8": {"code":200,"data":{"menu_info":{"list":[
        {"tid":"o30","pay_rules":[{"pid":"p1","is_open":1,"is_get":0},{"pid":"p2","is_open":0,"is_get":0}]},
        {"tid":"o60","pay_rules":[{"pid":"p3","is_open":1,"is_get":0}]}]}}},
      "/newmenu/index?menu_id=10": {"code":200,"data":{"menu_info":{"list":{"id":"h1","prop_list":[
        {"id":"c6","is_open":1,"is_get":0},{"id":"c30","is_open":1,"is_get":0}]}}}}}}})",
                     error))
        << error;
    ASSERT_TRUE(server->start());
    ASSERT_EQ(claim("/getprop/privilege", "3", "s1", "s1"), 200);
    EXPECT_EQ(mallGet("/newmenu/index?menu_id=3"),
              R"({"code":200,"data":{"menu_info":{"list":[{"id":"s1","is_open":1,"is_get":1},)"
              R"({"id":"s2","is_open":1,"is_get":0}]}}})");
    // An online-time row is claimed whole: its reached cells read claimed.
    ASSERT_EQ(claim("/getprop/online", "8", "o30", "o30"), 200);
    EXPECT_EQ(mallGet("/newmenu/index?menu_id=8"),
              R"({"code":200,"data":{"menu_info":{"list":[{"tid":"o30","pay_rules":[{"pid":"p1","is_open":1,"is_get":1},)"
              R"({"pid":"p2","is_open":0,"is_get":0}]},{"tid":"o60","pay_rules":[{"pid":"p3","is_open":1,"is_get":0}]}]}}})");
    // A holiday column is named by the remarks; the holiday itself is the good id.
    ASSERT_EQ(claim("/getprop/holiday", "10", "h1", "c6"), 200);
    EXPECT_EQ(mallGet("/newmenu/index?menu_id=10"),
              R"({"code":200,"data":{"menu_info":{"list":{"id":"h1","prop_list":[{"id":"c6","is_open":1,"is_get":1},)"
              R"({"id":"c30","is_open":1,"is_get":0}]}}}})");
    // A claim the stand-in refuses (a wrong sign) changes nothing, nor does one the mall
    // answers with another code than 200.
    ASSERT_EQ(claim("/getprop/privilege", "3", "s2", "s2", false), 403);
    EXPECT_NE(mallGet("/newmenu/index?menu_id=3").find(R"({"id":"s2","is_open":1,"is_get":0})"), std::string::npos);
    account->setReply("/getprop/privilege", R"({"code":500,"msg":"已领取过","data":[]})");
    ASSERT_EQ(claim("/getprop/privilege", "3", "s2", "s2"), 200);
    EXPECT_NE(mallGet("/newmenu/index?menu_id=3").find(R"({"id":"s2","is_open":1,"is_get":0})"), std::string::npos);
}

// The project's data set: it loads, switches on every menu the catalogue offers, answers
// each with its own data, and names ids by the key the models read ("id", never "ID").
TEST_F(DemoDataTest, TheDemoDataSetAnswersEveryMenuWithTheKeysTheModelsRead) {
    std::ifstream in(NIMBO_SOURCE_DIR "/tools/devserver/demo-data.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(load(text.str(), error)) << error;

    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    ASSERT_FALSE(doc.HasParseError());
    const auto& replies = doc["mall"]["replies"];
    std::vector<std::string> upperIds;
    std::function<void(const rapidjson::Value&, const std::string&)> walk = [&](const rapidjson::Value& v,
                                                                               const std::string& where) {
        if (v.IsObject()) {
            for (const auto& m : v.GetObject()) {
                if (std::string(m.name.GetString()) == "ID") upperIds.push_back(where);
                walk(m.value, where);
            }
        } else if (v.IsArray()) {
            for (const auto& e : v.GetArray()) walk(e, where);
        }
    };
    for (const auto& m : replies.GetObject()) walk(m.value, m.name.GetString());
    EXPECT_TRUE(upperIds.empty()) << upperIds.front();

    const auto& boot = replies["/report/boot"]["data"]["menu_list"];
    std::vector<std::string> switchedOn;
    for (const auto& entry : boot.GetArray()) switchedOn.push_back(entry["menu_id"].GetString());
    for (int menu = 2; menu <= 20; ++menu) {
        if (menu == 16 || menu == 17) continue;  // in no window of the catalogue
        const std::string id = std::to_string(menu);
        SCOPED_TRACE(id);
        EXPECT_NE(std::find(switchedOn.begin(), switchedOn.end(), id), switchedOn.end());
        const std::string key = "/newmenu/index?menu_id=" + id;
        ASSERT_TRUE(replies.HasMember(key.c_str()));
        EXPECT_EQ(std::string(replies[key.c_str()]["data"]["menu_id"].GetString()), id);
        EXPECT_TRUE(replies[key.c_str()]["data"].HasMember("menu_info"));
    }
}

// The demo's mall remembers the run from the data set's state on: draws use the chances
// and stop when they are gone, exchanges and sign-ins move the coin balance, the lucky
// cards' picks use tokens (none while a streak runs), and a mall order paid through the
// publisher's order reads bought and cannot be bought again.
TEST_F(DemoDataTest, TheDemoMallRemembersTheRunAndRefusesWhatItsStateDoesNotAllow) {
    std::string error;
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());

    ASSERT_EQ(menu("12", "/data/menu_info/welfare_nums"), "3");
    EXPECT_EQ(numberOrText(mallPost("/getprop/welfare", "12", "1", "1"), "/code"), "200");
    EXPECT_EQ(menu("12", "/data/menu_info/welfare_nums"), "2");
    const std::string tooMany = mallPost("/getprop/welfare", "12", "1", "5");
    EXPECT_EQ(numberOrText(tooMany, "/code"), "400");
    EXPECT_EQ(numberOrText(tooMany, "/msg"), "抽奖次数不足");
    EXPECT_EQ(menu("12", "/data/menu_info/welfare_nums"), "2");

    // The coin shop: 120 coins; the 30-coin gift, then not again; 200 coins are too many;
    // the day's sign-in gives its 20.
    EXPECT_EQ(numberOrText(mallPost("/shop/coins", "", "", "1"), "/data/coins"), "120");
    EXPECT_EQ(numberOrText(mallPost("/shop/exchange", "97", "sg1", "1"), "/data/coins"), "90");
    EXPECT_EQ(numberOrText(mallPost("/shop/gift", "", "", "1"), "/data/0/status"), "1");
    EXPECT_EQ(numberOrText(mallPost("/shop/exchange", "97", "sg1", "1"), "/msg"), "该礼包已兑换");
    EXPECT_EQ(numberOrText(mallPost("/shop/exchange", "97", "sg3", "1"), "/msg"), "泽鹿币不足");
    EXPECT_EQ(numberOrText(mallPost("/shop/signin", "", "", "1"), "/data/coins"), "110");
    const std::string coins = mallPost("/shop/coins", "", "", "1");
    EXPECT_EQ(numberOrText(coins, "/data/coins"), "110");
    EXPECT_EQ(numberOrText(coins, "/data/gift/1/gift_status"), "2");
    EXPECT_EQ(numberOrText(mallPost("/shop/signin", "", "", "1"), "/msg"), "今日已签到");

    // Lucky cards: a won pick uses a platinum token and starts a streak; the next pick of
    // the streak is free, and the data set's second pick, a loss, ends the streak; the
    // pick after it takes a token again.
    ASSERT_EQ(menu("19", "/data/menu_info/coin/bj_coin"), "3");
    mallPost("/getprop/luckflop", "19", "1", "1");
    EXPECT_EQ(menu("19", "/data/menu_info/coin/bj_coin"), "2");
    EXPECT_EQ(menu("19", "/data/menu_info/config/bj_progress_bar"), "1");
    mallPost("/getprop/luckflop", "19", "1", "1");
    EXPECT_EQ(menu("19", "/data/menu_info/coin/bj_coin"), "2");
    EXPECT_EQ(menu("19", "/data/menu_info/config/bj_progress_bar"), "0");
    mallPost("/getprop/luckflop", "19", "1", "1");
    EXPECT_EQ(menu("19", "/data/menu_info/coin/bj_coin"), "1");
    EXPECT_EQ(menu("19", "/data/menu_info/config/bj_progress_bar"), "1");

    // A large bill: the mall's order, the publisher's order of it, the payment; then it
    // reads bought, the order is paid once and the bill cannot be ordered again.
    const std::string mallOrder = mallPost("/neworder/index", "18", "lb1", "lb1");
    const std::string mallOrderId = numberOrText(mallOrder, "/data/order_id");
    ASSERT_FALSE(mallOrderId.empty()) << mallOrder;
    EXPECT_EQ(numberOrText(mallOrder, "/data/remark"), "lb1");
    const std::string orderId = publisherOrder(mallOrderId, "648");
    ASSERT_FALSE(orderId.empty());
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "0");
    EXPECT_TRUE(account->orderPaid(orderId));
    EXPECT_FALSE(account->orderPaid(orderId));
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "1");
    EXPECT_EQ(numberOrText(mallPost("/neworder/index", "18", "lb1", "lb1"), "/msg"), "该礼包已购买");
    // The 648 paid counts toward the accumulated recharge: the silver privilege's second
    // level (98) opens.
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "716");
    EXPECT_EQ(menu("3", "/data/menu_info/list/1/is_open"), "1");
}

// The data sets' menus agree on one player: one accumulated recharge, raised alike by a
// payment, and one online time, which the online-time grid and the menus' online rules
// both read. The long data set counts in fen: 6800.50 and a payment of 600.50 make 7401.
TEST_F(DemoDataTest, TheDemoMenusAgreeOnThePlayersRechargeAndOnlineTime) {
    struct Case {
        const char* dataSet;
        const char* before;
        const char* paid;
        const char* after;
    };
    const std::pair<const char*, const char*> totals[] = {
        {"3", "/data/menu_info/total_money"},        {"5", "/data/menu_info/total_money"},
        {"6", "/data/menu_info/total_money"},        {"6", "/data/menu_info/list/0/total_money"},
        {"6", "/data/menu_info/list/1/total_money"}, {"8", "/data/menu_info/total_money"},
        {"20", "/data/menu_info/config/total_money"}};
    for (const Case& c : {Case{"demo-data.json", "68", "648", "716"}, Case{"demo-data-long.json", "6800.50", "600.50", "7401"}}) {
        SCOPED_TRACE(c.dataSet);
        SetUp();
        std::string error;
        ASSERT_TRUE(load(dataSetText(c.dataSet), error)) << error;
        ASSERT_TRUE(server->start());
        for (const auto& [id, pointer] : totals) EXPECT_EQ(menu(id, pointer), c.before) << id << pointer;
        const std::string orderId = publisherOrder("MO-RECHARGE", c.paid);
        ASSERT_TRUE(account->orderPaid(orderId));
        for (const auto& [id, pointer] : totals) EXPECT_EQ(menu(id, pointer), c.after) << id << pointer;
        server->stop();
    }
}

TEST_F(DemoDataTest, TheDemoMenusOpenWhatTheRechargeAndOnlineTimeReach) {
    std::string error;
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    // 75 minutes online: both rows of the grid and the 60-minute rules are reached, the
    // 120-minute ones not.
    EXPECT_EQ(menu("8", "/data/menu_info/online_times"), "4500");
    EXPECT_EQ(menu("8", "/data/menu_info/list/1/pay_rules/1/is_open"), "1");
    EXPECT_EQ(menu("8", "/data/menu_info/list/1/pay_rules/2/is_open"), "0");
    EXPECT_EQ(menu("15", "/data/menu_info/list/rules/2/is_open"), "1");
    EXPECT_EQ(menu("19", "/data/menu_info/config/online_time_rules/1/is_get"), "1");
    EXPECT_EQ(menu("20", "/data/menu_info/config/online_time_rules/2/is_get"), "0");

    // A 648 paid: what 98 yuan opens opens everywhere.
    const std::string orderId = publisherOrder(
        numberOrText(mallPost("/neworder/index", "18", "lb1", "lb1"), "/data/order_id"), "648");
    ASSERT_TRUE(account->orderPaid(orderId));
    EXPECT_EQ(menu("8", "/data/menu_info/list/0/pay_rules/2/is_open"), "1");
    EXPECT_EQ(menu("6", "/data/menu_info/list/1/list/0/is_open"), "1");
    EXPECT_EQ(menu("20", "/data/menu_info/config/pay_rules/1/is_get"), "1");
}

// Each player of the mall keeps what the player did: one player's draws, exchanges,
// recharge and purchases leave the other's menus as the data set has them.
TEST_F(DemoDataTest, TheDemoMallKeepsEachPlayerApart) {
    std::string error;
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    player = "10001";
    EXPECT_EQ(numberOrText(mallPost("/getprop/welfare", "12", "1", "1"), "/code"), "200");
    EXPECT_EQ(numberOrText(mallPost("/shop/exchange", "97", "sg1", "1"), "/data/coins"), "90");
    const std::string bought =
        publisherOrder(numberOrText(mallPost("/neworder/index", "18", "lb1", "lb1"), "/data/order_id"), "648");
    ASSERT_TRUE(account->orderPaid(bought));
    const auto firstPlayersMenus = [&] {
        EXPECT_EQ(menu("12", "/data/menu_info/welfare_nums"), "2");
        EXPECT_EQ(numberOrText(mallPost("/shop/coins", "", "", "1"), "/data/coins"), "90");
        EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "1");
        EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "716");
    };
    firstPlayersMenus();

    player = "10002";
    EXPECT_EQ(menu("12", "/data/menu_info/welfare_nums"), "3");
    EXPECT_EQ(numberOrText(mallPost("/shop/coins", "", "", "1"), "/data/coins"), "120");
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "0");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "68");
    // The offer the first player bought is the second's to buy.
    const std::string second = numberOrText(mallPost("/neworder/index", "18", "lb1", "lb1"), "/data/order_id");
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(account->orderPaid(publisherOrder(second, "648")));
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "1");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "716");

    player = "10001";
    firstPlayersMenus();
}

// The demo's channel keeps each account's purse: every figure of it, wherever a reply shows
// it, is the account's own. The pay ways' balances and the balance query are the user
// centre's; its voucher summary is what its voucher list holds and its unread count what
// its messages hold. One account pays, and only its figures, bills, vouchers, packs and
// messages change.
TEST_F(DemoDataTest, TheDemoChannelKeepsEachAccountsPurseAndListsApart) {
    std::string error;
    channel->setAccountStandIn(true);
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    EXPECT_EQ(login("demo01", "demo123", "device-1"), "1");
    EXPECT_EQ(login("new01", "pw123456", "device-2"), "-3");
    EXPECT_EQ(numberOrText(channelPost("login/register",
                                       R"({"z":"new01","b":"pw123456","c":"1","d":"1","e":"device-2",)"
                                       R"("f":"1","x":"1","h":"17"})"),
                           "/z"),
              "1");
    EXPECT_EQ(login("new01", "pw123456", "device-2"), "1");
    EXPECT_EQ(login("new01", "wrong", "device-2"), "-3");

    // Every row of a list, page after page.
    const auto allRows = [&](const std::function<std::string(int page)>& ask, const char* rows) {
        std::vector<std::string> out;
        for (int page = 1; page < 20; ++page) {
            rapidjson::Document doc;
            const std::string body = ask(page);
            doc.Parse(body.c_str(), body.size());
            const rapidjson::Value* list = doc.HasParseError() ? nullptr : rapidjson::Pointer(rows).Get(doc);
            if (!list || !list->IsArray() || list->Empty()) break;
            for (const auto& row : list->GetArray()) {
                rapidjson::StringBuffer buffer;
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                row.Accept(writer);
                out.emplace_back(buffer.GetString(), buffer.GetSize());
            }
        }
        return out;
    };
    const auto vouchers = [&](const std::string& user, const std::string& status) {
        return allRows(
            [&](int page) {
                return channelForm("Sdkhomexiao/mycoupon", {{"username", user},
                                                            {"gid", "1"},
                                                            {"cpsId", "1"},
                                                            {"appid", "1"},
                                                            {"status", status},
                                                            {"pagecode", std::to_string(page)}});
            },
            "/lists");
    };
    const auto messages = [&](const std::string& user) {
        return allRows(
            [&](int page) {
                return channelForm("Mynews/listnews",
                                   {{"username", user}, {"channel", "1"}, {"pagecode", std::to_string(page)}});
            },
            "/c");
    };
    // The account's figures agree wherever they show; its platform coins as they read.
    const auto onePurse = [&](const std::string& user, const std::string& device) {
        SCOPED_TRACE(user);
        const std::string home = summary(user);
        EXPECT_EQ(numberOrText(home, "/c/uinfo/money"), payWays(device, "/ttb"));
        EXPECT_EQ(numberOrText(home, "/c/uinfo/djq"), payWays(device, "/djq"));
        EXPECT_EQ(numberOrText(home, "/c/uinfo/starcoin"), payWays(device, "/starcoin"));
        EXPECT_EQ(numberOrText(channelPost("Ttbpay/getTTB", R"({"z":"1","b":")" + user + R"("})"), "/b"),
                  payWays(device, "/ttb"));
        long count = 0, money = 0;
        for (const std::string& row : vouchers(user, "1")) {
            ++count;
            money += std::strtol(numberOrText(row, "/coupon_money").c_str(), nullptr, 10);
        }
        EXPECT_EQ(numberOrText(home, "/c/coupon/count"), std::to_string(count));
        EXPECT_EQ(numberOrText(home, "/c/coupon/money"), std::to_string(money));
        long unread = 0;
        for (const std::string& row : messages(user)) unread += numberOrText(row, "/status") == "0";
        EXPECT_EQ(numberOrText(home, "/c/uinfo/weidu"), std::to_string(unread));
        return numberOrText(home, "/c/uinfo/money");
    };
    EXPECT_EQ(onePurse("demo01", "device-1"), "500");
    EXPECT_EQ(onePurse("new01", "device-2"), "500");
    EXPECT_EQ(numberOrText(summary("demo01"), "/c/uinfo/weidu"), "3");

    // demo01 claims a voucher (cid 31, 5 off from 50): it joins its usable vouchers.
    const std::string offered = channelForm(
        "Sdkdetailxiao/couponlists", {{"username", "demo01"}, {"type", "1"}, {"cpsId", "1"}, {"gid", "1"}});
    ASSERT_NE(offered.find(R"("cid":31)"), std::string::npos) << offered;
    EXPECT_EQ(
        numberOrText(channelPost("Sdkdetailxiao/getcoupon", R"({"cid":"31","username":"demo01"})"), "/a"),
        "1");
    EXPECT_EQ(
        numberOrText(channelPost("Sdkdetailxiao/getcoupon", R"({"cid":"31","username":"demo01"})"), "/b"),
        "您已领取过该抵扣券");
    EXPECT_EQ(numberOrText(vouchers("demo01", "1").front(), "/cid"), "31");
    EXPECT_EQ(vouchers("demo01", "1").size(), vouchers("new01", "1").size() + 1);
    // The pay centre's choice for an order of 68: the account's usable vouchers, those the
    // order reaches first.
    const std::string choice = payVouchers("demo01", "68");
    rapidjson::Document chosen;
    chosen.Parse(choice.c_str());
    ASSERT_TRUE(chosen.IsObject() && chosen["data"].IsArray()) << choice;
    EXPECT_EQ(chosen["data"].Size(), vouchers("demo01", "1").size());
    bool reachedAll = true;
    for (const auto& v : chosen["data"].GetArray()) {
        const bool reached = std::strtod(v["pay_money"].GetString(), nullptr) <= 68;
        EXPECT_EQ(std::string(v["av"].GetString()), reached ? "1" : "0") << v["cid"].GetString();
        EXPECT_TRUE(reachedAll || !reached) << "the usable ones come first";
        reachedAll = reachedAll && reached;
    }

    // demo01 pays a 6-yuan mall offer with platform coins, the subsidy on and its voucher of
    // 1 off from 6: (6 - 1) x 0.95 = 4.75 yuan, 48 coins. The server charges its own price:
    // an amount that is not it, or not positive, is refused.
    const std::string orderId =
        publisherOrder(numberOrText(mallPost("/neworder/index", "2", "tl1", "tl1"), "/data/order_id"), "6");
    ASSERT_FALSE(orderId.empty());
    EXPECT_EQ(numberOrText(payCoins("demo01", orderId, "60", "0.01", "12"), "/c"), "支付金额与订单不符");
    EXPECT_EQ(numberOrText(payCoins("demo01", orderId, "60", "-100", "12"), "/c"), "支付金额错误");
    EXPECT_EQ(numberOrText(payCoins("demo01", orderId, "60", "48", "31"), "/c"), "该抵扣券不可用")
        << "6 yuan do not reach the voucher's 50";
    EXPECT_EQ(payWays("device-1", "/ttb"), "500");
    EXPECT_EQ(numberOrText(payCoins("demo01", orderId, "60", "48", "12"), "/z"), "1");
    EXPECT_EQ(payWays("device-1", "/ttb"), "452");
    EXPECT_EQ(numberOrText(payCoins("demo01", orderId, "60", "48", "12"), "/c"), "订单已支付");
    EXPECT_EQ(numberOrText(payCoins("demo01", "SO-UNKNOWN", "60", "57"), "/c"), "订单不存在");
    EXPECT_EQ(numberOrText(payCoins("demo01", publisherOrder("MO-648", "648"), "6480", "6156"), "/c"),
              "平台币余额不足");
    // new01 pays an order of its own, 6 x 0.95 = 5.7 yuan: 57 coins of its own purse.
    EXPECT_EQ(numberOrText(payCoins("new01", publisherOrder("MO-NEW", "6"), "60", "57"), "/z"), "1");
    EXPECT_EQ(menu("2", "/data/menu_info/list/0/is_buy"), "1");
    EXPECT_EQ(onePurse("demo01", "device-1"), "452");
    EXPECT_EQ(onePurse("new01", "device-2"), "443");

    // The payments show in each account's bill of platform coins spent, first, at the price
    // charged; the server's own rows follow.
    const auto bills = [&](const std::string& user) {
        return channelForm(
            "Userexpand/payptblog",
            {{"username", user}, {"appid", "1"}, {"type", "ios"}, {"screen", "1"}, {"pagecode", "1"}});
    };
    EXPECT_EQ(numberOrText(bills("demo01"), "/c/lists/0/money"), "48");
    EXPECT_EQ(numberOrText(bills("demo01"), "/c/lists/0/remark"), "p");
    EXPECT_EQ(numberOrText(bills("demo01"), "/c/lists/1/remark"), "游戏充值");
    EXPECT_EQ(numberOrText(bills("new01"), "/c/lists/0/money"), "57");

    // demo01's voucher is used: gone from its usable vouchers and the pay centre's choice,
    // listed as used, first; no voucher is both usable and used. new01 still holds it.
    const auto has = [](const std::vector<std::string>& rows, const std::string& cid) {
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return numberOrText(row, "/cid") == cid;
        });
    };
    EXPECT_FALSE(has(vouchers("demo01", "1"), "12"));
    EXPECT_EQ(payVouchers("demo01", "68").find(R"("cid":"12")"), std::string::npos);
    EXPECT_EQ(numberOrText(vouchers("demo01", "2").front(), "/cid"), "12");
    for (const std::string& used : vouchers("demo01", "2"))
        EXPECT_FALSE(has(vouchers("demo01", "1"), numberOrText(used, "/cid"))) << used;
    EXPECT_TRUE(has(vouchers("new01", "1"), "12"));
    EXPECT_FALSE(has(vouchers("new01", "2"), "12"));

    // A gift pack claimed by demo01 reads claimed for it alone, and only once.
    const auto packs = [&](const std::string& user) {
        return channelForm("Sdkdetail1/card",
                           {{"appid", "1"}, {"gid", "1"}, {"username", user}, {"lx", "1"}});
    };
    EXPECT_EQ(numberOrText(channelPost("Card1/receive", R"({"cardid":"12","username":"demo01"})"), "/a"),
              "1");
    EXPECT_EQ(numberOrText(channelPost("Card1/receive", R"({"cardid":"12","username":"demo01"})"), "/b"),
              "您已领取过该礼包");
    EXPECT_EQ(numberOrText(packs("demo01"), "/1/status"), "1");
    EXPECT_EQ(numberOrText(packs("new01"), "/1/status"), "0");
    EXPECT_EQ(numberOrText(packs("demo01"), "/1/card_context"), numberOrText(packs("demo01"), "/1/excerpt"));

    // A message demo01 reads reads read for it alone, and its unread count goes down.
    EXPECT_EQ(numberOrText(channelForm("Mynews/news", {{"id", "500"}, {"username", "demo01"}}), "/a"), "1");
    EXPECT_EQ(numberOrText(messages("demo01").front(), "/status"), "1");
    EXPECT_EQ(numberOrText(messages("new01").front(), "/status"), "0");
    onePurse("demo01", "device-1");
    EXPECT_EQ(numberOrText(summary("demo01"), "/c/uinfo/weidu"), "2");
    EXPECT_EQ(numberOrText(summary("new01"), "/c/uinfo/weidu"), "3");
}

// An Alipay or WeChat order is placed, not paid: it is paid when the payment company says
// so (its notice of the Alipay order, for the order's amount; the WeChat page's pay
// button), and only then does the mall offer read bought and the result poll read paid
// (for the account's last such order). An order is its account's: another cannot place it
// again.
TEST_F(DemoDataTest, TheDemoChannelPaysAnAppOrderOnlyWhenThePaymentCompanySaysSo) {
    std::string error;
    channel->setAccountStandIn(true);
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    ASSERT_EQ(login("demo01", "demo123", "device-1"), "1");
    const auto order = [&](const char* offer) {
        return publisherOrder(numberOrText(mallPost("/neworder/index", "18", offer, offer), "/data/order_id"),
                              "648");
    };
    // An order of 648 without the subsidy: 648 x 0.98 = 635.04 due.
    const auto appOrder = [&](const std::string& path, const std::string& id, const std::string& due,
                              const char* user = "demo01") {
        return channelPost(path, R"({"z":"zfb","p":"648","b":")" + due +
                                     R"(","xx":"0.98","sb":"0","c":")" + user + R"(","d":"r1","e":"s1",)"
                                     R"("f":"1","x":"c1","y":"d","j":"1","k":"1","h":"idfa","l":"p","n":")" +
                                     id + R"(","os":"ios"})");
    };
    httplib::Client client(server->baseUrl());
    const auto notice = [&](const std::string& id, const char* status, const char* amount) {
        auto res = client.Post("/paydesk/notify", paidNotice(id, amount, status));
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    };

    const auto poll = [&](const char* user) {
        return numberOrText(channelPost("Pay/getUserSuccess", std::string(R"({"z":")") + user + R"("})"),
                            "/z");
    };

    // Alipay: the order string names where the payment company tells of the payment, and
    // the amount; the result poll reads paid once it told.
    const std::string alipay = order("lb1");
    ASSERT_FALSE(alipay.empty());
    EXPECT_EQ(numberOrText(appOrder("AlipayappBillion/apppay", alipay, "648"), "/b"), "支付金额与订单不符");
    const std::string signature = numberOrText(appOrder("AlipayappBillion/apppay", alipay, "635.04"), "/c");
    EXPECT_NE(signature.find("&notify_url=" + server->baseUrl() + "/paydesk/notify&out_trade_no=" + alipay +
                             "&total_amount=635.04"),
              std::string::npos)
        << signature;
    // Another account cannot take the order over, at any price.
    EXPECT_EQ(numberOrText(appOrder("AlipayappBillion/apppay", alipay, "635.04", "new01"), "/b"), "订单不属于该账号");
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "0");
    EXPECT_EQ(poll("demo01"), "0");
    EXPECT_EQ(notice(alipay, "TRADE_CLOSED", "635.04"), "400 fail");
    EXPECT_EQ(notice("SO-UNKNOWN", "TRADE_SUCCESS", "635.04"), "400 fail");
    EXPECT_EQ(notice(alipay, "TRADE_SUCCESS", "0.01"), "400 fail") << "a notice of another amount";
    EXPECT_EQ(notice(alipay, "TRADE_SUCCESS", nullptr), "400 fail") << "a notice of no amount";
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "0");
    EXPECT_EQ(poll("demo01"), "0");
    EXPECT_EQ(notice(alipay, "TRADE_SUCCESS", "635.04"), "200 success");
    EXPECT_EQ(menu("18", "/data/menu_info/list/0/is_buy"), "1");
    EXPECT_EQ(poll("demo01"), "1");
    EXPECT_EQ(numberOrText(appOrder("AlipayappBillion/apppay", alipay, "635.04"), "/b"), "订单已支付");

    // WeChat: the order's page on the pay desk; the poll reads paid once its button paid.
    // A page of an order the server did not place shows no pay button.
    auto unknownPage = client.Get("/paydesk/wechat?order=SO-UNKNOWN");
    ASSERT_TRUE(unknownPage);
    EXPECT_EQ(unknownPage->status, 404);
    EXPECT_EQ(unknownPage->body.find("确认支付"), std::string::npos) << unknownPage->body;
    EXPECT_NE(unknownPage->body.find("订单不存在"), std::string::npos) << unknownPage->body;
    const std::string wechat = publisherOrder("MO-WX", "6");
    const std::string page = numberOrText(
        channelPost("Wxh5Billion/h5pay", R"({"z":"wx","p":"6","b":"5.88","xx":"0.98","sb":"0","c":"demo01",)"
                                         R"("d":"r1","e":"s1","f":"1","x":"c1","y":"d","j":"1","k":"1","h":"idfa",)"
                                         R"("l":"p","n":")" +
                                             wechat + R"(","os":"ios"})"),
        "/data");
    ASSERT_EQ(page, server->baseUrl() + "/paydesk/wechat?order=" + wechat);
    EXPECT_EQ(poll("demo01"), "0");
    auto shown = client.Get(page.substr(server->baseUrl().size()).c_str());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find("确认支付"), std::string::npos) << shown->body;
    EXPECT_NE(shown->body.find("¥5.88"), std::string::npos) << shown->body;
    EXPECT_EQ(poll("demo01"), "0") << "showing the page pays nothing";
    auto unknown = client.Post("/paydesk/wechat", httplib::Params{{"order", "SO-UNKNOWN"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    auto paid = client.Post("/paydesk/wechat", httplib::Params{{"order", wechat}});
    ASSERT_TRUE(paid);
    EXPECT_NE(paid->body.find("支付成功"), std::string::npos) << paid->body;
    EXPECT_EQ(poll("demo01"), "1");
    EXPECT_EQ(poll("new01"), "0");
}

// The publisher's order check answers paid only for an order whose payment the server
// took: not for an unknown order, one placed, one whose WeChat page was opened, or one the
// payment company told of for another amount. The WeChat page hands the order to WeChat
// with the notice its company sends; told twice, the server counts the payment once.
TEST_F(DemoDataTest, TheAccountServerChecksAnOrderPaidOnlyOnceItTookThePayment) {
    std::string error;
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    httplib::Client client(server->baseUrl());
    const auto check = [&](const std::string& id) {
        auto res = client.Get(("/publisher/checkorder/index?order_id=" + id).c_str(), headers());
        return res ? numberOrText(res->body, "/code") : std::string("no answer");
    };
    const auto payPage = [&](const std::string& id, const std::string& type) {
        const std::string sign =
            devserver::AccountServerStandIn::expectedSign(id + type, "23456", "publisher-key");
        const std::string path =
            "/publisher/pay/index?order_id=" + id + "&pay_type=" + type + "&random=23456&sign=" + sign;
        return client.Get(path.c_str());
    };
    const auto notice = [&](const std::string& id, const std::string& amount) {
        auto res = client.Post("/publisher/pay/notify", paidNotice(id, amount.c_str()));
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    };
    const std::string id = publisherOrder("GAME-1", "12");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(check("SO-NONE"), "400");
    EXPECT_EQ(check(id), "400");

    auto page = payPage(id, "2");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 302);
    const std::string weChat = page->get_header_value("Location");
    ASSERT_EQ(weChat.rfind("weixin://wap/pay?", 0), 0u) << weChat;
    std::map<std::string, std::string> named;
    for (const auto& [key, value] : foundation::parseQuery(weChat.substr(weChat.find('?') + 1)))
        named[key] = value;
    EXPECT_EQ(named["out_trade_no"], id);
    EXPECT_EQ(named["total_amount"], "12");
    EXPECT_EQ(named["notify_url"], server->baseUrl() + "/publisher/pay/notify");
    EXPECT_EQ(check(id), "400") << "opening the page pays nothing";

    EXPECT_EQ(notice(id, "1.2"), "400 fail");
    EXPECT_EQ(notice("SO-NONE", "12"), "400 fail");
    EXPECT_EQ(check(id), "400");
    EXPECT_EQ(notice(id, "12"), "200 success");
    EXPECT_EQ(check(id), "200");
    EXPECT_EQ(notice(id, "12.00"), "200 success") << "told again, answered the same";
    page = payPage(id, "2");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << "a paid order's page goes nowhere";
    EXPECT_NE(page->body.find("订单已支付"), std::string::npos);

    // An order the channel paid checks paid as well; each payment counted once: 68 + 12 + 6.
    const std::string other = publisherOrder("GAME-2", "6");
    EXPECT_EQ(check(other), "400");
    ASSERT_TRUE(account->orderPaid(other));
    EXPECT_EQ(check(other), "200");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "86");
}

// One phone number is bound to one account: a phone login with a bound number opens that
// account, an unbound number opens the phone's own, and another account cannot bind the
// number until it is unbound.
TEST_F(DemoDataTest, APhoneNumberIsBoundToOneAccountAndItsLoginOpensIt) {
    std::string error;
    channel->setAccountStandIn(true);
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    const auto bind = [&](const char* user, const char* phone) {
        return channelPost("Sdkhome/bdtel", std::string(R"({"username":")") + user + R"(","tel":")" + phone +
                                                R"(","newcode":"1","cpsId":"1","appid":"1"})");
    };
    ASSERT_EQ(numberOrText(bind("demo01", "13900139000"), "/a"), "1");
    EXPECT_EQ(numberOrText(bind("demo01", "13900139000"), "/a"), "1") << "its own number again";
    EXPECT_EQ(numberOrText(bind("new01", "13900139000"), "/b"), "该手机号已绑定其他账号");
    const auto phoneLogin = [&](const char* phone) {
        return channelPost("Login/telregister",
                           std::string(R"({"z":")") + phone +
                               R"(","c":"1","d":"1","e":"device-1","f":"1","x":"1","h":"17","i":"2468"})");
    };
    const std::string bound = phoneLogin("13900139000");
    EXPECT_EQ(numberOrText(bound, "/b"), "demo01");
    EXPECT_EQ(numberOrText(bound, "/tk"), "token-demo01");
    EXPECT_EQ(numberOrText(phoneLogin("13700137000"), "/b"), "tel13700137000");

    ASSERT_EQ(numberOrText(channelPost("Sdkhome/jiebang",
                                       R"({"code":"1","username":"demo01","cpsId":"1","appid":"1"})"),
                           "/a"),
              "1");
    EXPECT_EQ(numberOrText(bind("new01", "13900139000"), "/a"), "1");
    EXPECT_EQ(numberOrText(phoneLogin("13900139000"), "/b"), "new01");
}

// Every accepted login carries the account's password ("c"), which the app keeps for its
// next automatic login: the password given, the one the account has for a login by phone
// or by token, or, for an account that has none, one the server makes and then accepts.
TEST_F(DemoDataTest, ALoginCarriesThePasswordTheNextLoginTakes) {
    std::string error;
    channel->setAccountStandIn(true);
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    const auto passwordLogin = [&](const std::string& name, const std::string& password) {
        return channelPost("login/dologin", R"({"z":")" + name + R"(","b":")" + password +
                                                R"(","c":"1","d":"1","e":"device-1","f":"1","x":"1"})");
    };
    const auto phoneLogin = [&](const std::string& phone) {
        return channelPost(
            "Login/telregister",
            R"({"z":")" + phone + R"(","c":"1","d":"1","e":"device-1","f":"1","x":"1","h":"17","i":"2468"})");
    };
    const auto tokenLogin = [&](const std::string& name, const std::string& token) {
        return channelPost("Login/auto_login", R"({"z":")" + name +
                                                   R"(","b":"","c":"1","d":"1","e":"device-1","f":"1",)"
                                                   R"("x":"1","tk":")" +
                                                   token + R"("})");
    };
    EXPECT_EQ(numberOrText(passwordLogin("demo01", "demo123"), "/c"), "demo123");
    EXPECT_EQ(numberOrText(tokenLogin("demo01", "token-demo01"), "/c"), "demo123");
    EXPECT_EQ(numberOrText(passwordLogin("demo01", "wrong"), "/x"), "用户名或密码错误");

    const std::string byPhone = phoneLogin("13700137000");
    const std::string made = numberOrText(byPhone, "/c");
    ASSERT_EQ(numberOrText(byPhone, "/b"), "tel13700137000");
    ASSERT_FALSE(made.empty()) << byPhone;
    EXPECT_EQ(numberOrText(phoneLogin("13700137000"), "/c"), made);
    EXPECT_EQ(numberOrText(passwordLogin("tel13700137000", made), "/z"), "1");
    EXPECT_EQ(numberOrText(passwordLogin("tel13700137000", ""), "/x"), "用户名或密码错误");
}

// The rows of an account's bill of platform coins spent that the run's payments made
// (their product is "p"), newest first, by their money.
std::vector<std::string> runBills(const std::string& reply) {
    std::vector<std::string> out;
    rapidjson::Document doc;
    doc.Parse(reply.c_str(), reply.size());
    const rapidjson::Value* rows = doc.HasParseError() ? nullptr : rapidjson::Pointer("/c/lists").Get(doc);
    if (!rows || !rows->IsArray()) return out;
    for (const auto& row : rows->GetArray())
        if (row.HasMember("remark") && row["remark"] == "p" && row.HasMember("money") && row["money"].IsString())
            out.emplace_back(row["money"].GetString());
    return out;
}

class DemoPaymentTest : public DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        channel->setAccountStandIn(true);
        std::string error;
        ASSERT_TRUE(load(dataSetText(), error)) << error;
        ASSERT_TRUE(server->start());
        ASSERT_EQ(login("demo01", "demo123", "device-1"), "1");
        ASSERT_EQ(numberOrText(channelPost("login/register", R"({"z":"new01","b":"pw123456","c":"1","d":"1",)"
                                                             R"("e":"device-2","f":"1","x":"1","h":"17"})"),
                               "/z"),
                  "1");
        ASSERT_EQ(login("new01", "pw123456", "device-2"), "1");
    }
    std::string bills(const std::string& user) {
        return channelForm("Userexpand/payptblog",
                           {{"username", user}, {"appid", "1"}, {"type", "ios"}, {"screen", "1"}, {"pagecode", "1"}});
    }
    // A new account of the channel, logged in on its own device, whose publisher's account
    // is the player of the mall's requests and the orders from then on.
    void newPlayer(const std::string& user, const std::string& device) {
        ASSERT_EQ(numberOrText(channelPost("login/register", R"({"z":")" + user +
                                                                 R"(","b":"pw123456","c":"1",)"
                                                                 R"("d":"1","e":")" +
                                                                 device + R"(","f":"1","x":"1","h":"17"})"),
                               "/z"),
                  "1");
        ASSERT_EQ(login(user, "pw123456", device), "1");
        player = publisherLogin(user);
        ASSERT_FALSE(player.empty());
    }
    // The publisher's order check: its code ("200" paid).
    std::string checkOrder(const std::string& id) {
        httplib::Client client(server->baseUrl());
        auto res = client.Get(("/publisher/checkorder/index?order_id=" + id).c_str(), headers());
        return res ? numberOrText(res->body, "/code") : std::string("no answer");
    }
    // A form POST of the fields as they stand (in order, a field twice if given twice):
    // the status and body of its answer.
    std::string postForm(const std::string& path, const device::PaymentClient::Fields& fields) {
        return postFormText(path, foundation::buildQuery(fields));
    }
    // A form body as the sender wrote it.
    std::string postFormText(const std::string& path, const std::string& body) {
        httplib::Client client(server->baseUrl());
        auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    }
    // A mall order of the player for the menu's offer: its id.
    std::string mallOrder(const std::string& menuId, const std::string& goodId) {
        return numberOrText(mallPost("/neworder/index", menuId, goodId, goodId), "/data/order_id");
    }
    // Platform-coin payments of the account, one for each order, sent at the same moment:
    // how many were paid and how many refused as paid already; every reply in `replies`.
    std::pair<int, int> payCoinsAtOnce(const std::string& user, const std::vector<std::string>& orders,
                                       const std::string& coins, const std::string& due, std::string& replies) {
        std::vector<std::string> answers(orders.size());
        std::latch start(static_cast<std::ptrdiff_t>(orders.size()));
        std::vector<std::thread> payers;
        for (std::size_t i = 0; i < orders.size(); ++i)
            payers.emplace_back([&, i] {
                start.arrive_and_wait();
                answers[i] = payCoins(user, orders[i], coins, due);
            });
        for (auto& payer : payers) payer.join();
        int paid = 0, refused = 0;
        replies.clear();
        for (const std::string& reply : answers) {
            paid += numberOrText(reply, "/z") == "1";
            refused += numberOrText(reply, "/c") == "订单已支付";
            replies += reply;
        }
        return {paid, refused};
    }
};

// An order is the account's whose player placed it: another account cannot pay it or place
// it, whichever sub-account it names, and the sub-account a payment is made on must be the
// paying account's (its own, or one it added in the run). The purses and bills show only
// the owner's payment.
TEST_F(DemoPaymentTest, AnOrderIsPaidOnlyByTheAccountWhosePlayerPlacedIt) {
    player = publisherLogin("demo01_1");
    ASSERT_FALSE(player.empty());
    const std::string demoOrder = publisherOrder("MO-DEMO", "6");
    ASSERT_FALSE(demoOrder.empty());
    const std::string newBills = bills("new01");
    struct Attempt {
        const char* sub;
        const char* reason;
    };
    for (const Attempt& a : {Attempt{"demo01_1", "小号不属于该账号"}, Attempt{"new01_1", "订单不属于该账号"},
                             Attempt{"", "订单不属于该账号"}}) {
        SCOPED_TRACE(a.sub);
        EXPECT_EQ(numberOrText(payCoins("new01", demoOrder, "60", "57", "", a.sub), "/c"), a.reason);
        EXPECT_EQ(alipayOrder("new01", demoOrder, "6", "5.88", "", a.sub), a.reason);
    }
    EXPECT_EQ(payWays("device-2", "/ttb"), "500");
    EXPECT_EQ(bills("new01"), newBills);
    // demo01 still pays its own order, on its own sub-account.
    EXPECT_EQ(numberOrText(payCoins("demo01", demoOrder, "60", "57", "", "new01_1"), "/c"), "小号不属于该账号");
    EXPECT_EQ(numberOrText(payCoins("demo01", demoOrder, "60", "57", "", "demo01_1"), "/z"), "1");
    EXPECT_EQ(payWays("device-1", "/ttb"), "443");
    EXPECT_EQ(runBills(bills("demo01")), std::vector<std::string>{"57"});
    EXPECT_EQ(payWays("device-2", "/ttb"), "500");
    EXPECT_EQ(bills("new01"), newBills);

    // A sub-account demo01 adds is its own: its player's order is demo01's to pay, on it.
    const std::string subs = channelPost("loginxiao/xiaohao", R"({"z":"demo01","c":"1","e":"1","f":"1","t":"1"})");
    ASSERT_NE(subs.find("demo01_1"), std::string::npos) << subs;
    const std::string added =
        channelPost("loginxiao/addxiaohao", R"({"z":"demo01","c":"1","e":"1","f":"1","x":"小号2"})");
    ASSERT_NE(added.find("demo01_2"), std::string::npos) << added;
    player = publisherLogin("demo01_2");
    const std::string secondOrder = publisherOrder("MO-SECOND", "6");
    EXPECT_EQ(numberOrText(payCoins("new01", secondOrder, "60", "57", "", "demo01_2"), "/c"), "小号不属于该账号");
    EXPECT_EQ(numberOrText(payCoins("demo01", secondOrder, "60", "57", "", "demo01_2"), "/z"), "1");
    EXPECT_EQ(payWays("device-1", "/ttb"), "386");
    EXPECT_EQ(payWays("device-2", "/ttb"), "500");
}

// The mall's offer fixes the price of the publisher's order made for it: any other amount,
// or one that is no amount, makes no order; nor does an order of another player's mall
// order. A game's own order may have any price that is an amount.
TEST_F(DemoPaymentTest, TheMallsOfferFixesThePriceOfItsOrder) {
    const std::string bill = mallOrder("18", "lb1");  // 648
    const std::string cabinet = mallOrder("11", "rc1");  // 30
    ASSERT_FALSE(bill.empty());
    ASSERT_FALSE(cabinet.empty());
    struct Case {
        const std::string* order;
        const char* money;
        const char* reason;
    };
    for (const Case& c : {Case{&bill, "0.01", "订单金额与商品价格不符"}, Case{&bill, "647.99", "订单金额与商品价格不符"},
                          Case{&bill, "6480", "订单金额与商品价格不符"}, Case{&bill, "-648", "订单金额错误"},
                          Case{&cabinet, "-648", "订单金额错误"}, Case{&bill, "0", "订单金额错误"},
                          Case{&bill, "abc", "订单金额错误"}, Case{&bill, "nan", "订单金额错误"},
                          Case{&bill, "inf", "订单金额错误"}, Case{&bill, "1e9", "订单金额错误"},
                          Case{&bill, "648.001", "订单金额错误"}, Case{&bill, " 648", "订单金额错误"},
                          Case{&bill, "", "订单金额错误"}}) {
        SCOPED_TRACE(std::string(c.money) + " for " + *c.order);
        EXPECT_EQ(publisherOrderReply(*c.order, c.money), c.reason);
        EXPECT_EQ(numberOrText(lastOrderReply, "/code"), "400");
    }
    const std::string other = player;
    player = "10002";
    EXPECT_EQ(publisherOrderReply(bill, "648"), "订单不属于该账号");
    player = other;
    EXPECT_EQ(publisherOrderReply(bill, "648.00").rfind("SO", 0), 0u) << lastOrderReply;
    EXPECT_EQ(publisherOrderReply("sample-1", "-100"), "订单金额错误");
    EXPECT_NE(publisherOrderReply("sample-1", "0.01").rfind("SO", 0), std::string::npos) << lastOrderReply;
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "68");

    // At the offer's price the order is made, and paid it counts its price.
    const std::string paid = publisherOrderReply(cabinet, "30");
    ASSERT_EQ(paid.rfind("SO", 0), 0u) << lastOrderReply;
    EXPECT_EQ(numberOrText(payCoins("demo01", paid, "300", "285"), "/z"), "1");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "98");
    EXPECT_EQ(menu("11", "/data/menu_info/list/0/is_buy"), "1");
}

// A mall order is paid once, whichever of its publisher's orders pays it, by a balance or
// by the payment company; a once-only offer ordered twice is bought once. The purse and
// the recharge count one payment.
TEST_F(DemoPaymentTest, AMallOrderAndItsOnceOnlyOfferArePaidOnce) {
    const std::string gift = mallOrder("2", "tl1");  // 6, once only
    const std::string first = publisherOrder(gift, "6"), second = publisherOrder(gift, "6");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(numberOrText(payCoins("demo01", first, "60", "57"), "/z"), "1");
    EXPECT_EQ(numberOrText(payCoins("demo01", second, "60", "57"), "/c"), "订单已支付");
    EXPECT_EQ(alipayOrder("demo01", second, "6", "5.88"), "订单已支付");
    EXPECT_EQ(publisherOrderReply(gift, "6"), "订单已支付");
    EXPECT_FALSE(account->orderPaid(second));
    EXPECT_EQ(payWays("device-1", "/ttb"), "443");
    EXPECT_EQ(runBills(bills("demo01")), std::vector<std::string>{"57"});
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "74");

    // Two mall orders of one once-only offer, both ordered before either is paid: the
    // offer bought through one, the other can no longer be paid or ordered.
    const std::string cabinet1 = mallOrder("11", "rc1"), cabinet2 = mallOrder("11", "rc1");  // 30
    const std::string byFirst = publisherOrder(cabinet1, "30"), bySecond = publisherOrder(cabinet2, "30");
    EXPECT_EQ(numberOrText(payCoins("demo01", byFirst, "300", "285"), "/z"), "1");
    EXPECT_EQ(numberOrText(payCoins("demo01", bySecond, "300", "285"), "/c"), "订单已支付");
    EXPECT_EQ(publisherOrderReply(cabinet2, "30"), "该礼包已购买");
    EXPECT_EQ(payWays("device-1", "/ttb"), "158");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "104");

    // Placed through Alipay, two orders of one mall order, or of two mall orders of one
    // once-only offer: the payment company's notice pays the first, not the second.
    const auto firstOfTwoPaid = [&](const std::string& first, const std::string& second, const char* money,
                                    const char* due) {
        EXPECT_EQ(alipayOrder("demo01", first, money, due), "1");
        EXPECT_EQ(alipayOrder("demo01", second, money, due), "1");
        EXPECT_EQ(alipayNotice(first, due), "200 success");
        EXPECT_EQ(alipayNotice(second, due), "400 fail");
    };
    const std::string level = mallOrder("4", "g6");  // 6
    firstOfTwoPaid(publisherOrder(level, "6"), publisherOrder(level, "6"), "6", "5.88");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "110");
    EXPECT_EQ(menu("4", "/data/menu_info/list/0/is_buy"), "1");
    const std::string silver1 = mallOrder("5", "d1"), silver2 = mallOrder("5", "d1");  // 30
    firstOfTwoPaid(publisherOrder(silver1, "30"), publisherOrder(silver2, "30"), "30", "29.4");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "140");
}

// A voucher an open order (placed, not yet paid) names is held by it: it discounts that
// order only, whichever way the order is paid, and is used once.
TEST_F(DemoPaymentTest, AVoucherIsHeldByItsOpenOrder) {
    const std::string held = publisherOrder("MO-HELD", "6"), other = publisherOrder("MO-OTHER", "6");
    // Voucher 12 takes 1 off an order of 6 or more: (6 - 1) x 0.98 by Alipay, x 0.95 (48
    // coins) by platform coins.
    EXPECT_EQ(alipayOrder("demo01", held, "6", "4.9", "12"), "1");
    EXPECT_EQ(numberOrText(payCoins("demo01", other, "60", "48", "12"), "/c"), "该抵扣券已被其他订单使用");
    EXPECT_EQ(alipayOrder("demo01", other, "6", "4.9", "12"), "该抵扣券已被其他订单使用");
    EXPECT_EQ(payWays("device-1", "/ttb"), "500");
    // The holding order itself may be paid with it another way; then it is used.
    EXPECT_EQ(numberOrText(payCoins("demo01", held, "60", "48", "12"), "/z"), "1");
    EXPECT_EQ(alipayNotice(held, "4.9"), "400 fail") << "the order is paid";
    EXPECT_EQ(numberOrText(payCoins("demo01", other, "60", "48", "12"), "/c"), "该抵扣券不可用");
    EXPECT_EQ(numberOrText(payCoins("demo01", other, "60", "57"), "/z"), "1");
    EXPECT_EQ(payWays("device-1", "/ttb"), "395");
    EXPECT_EQ(runBills(bills("demo01")), (std::vector<std::string>{"57", "48"}));
    const std::string used = myVouchers("demo01", "2");
    EXPECT_EQ(numberOrText(used, "/lists/0/cid"), "12");
    EXPECT_NE(numberOrText(used, "/lists/1/cid"), "12");

    // Paid by the payment company, the holding order uses it; the other order cannot.
    const std::string big = publisherOrder("MO-BIG", "100"), second = publisherOrder("MO-BIG-2", "100");
    EXPECT_EQ(alipayOrder("demo01", big, "100", "88.2", "100"), "1");  // (100 - 10) x 0.98
    EXPECT_EQ(alipayOrder("demo01", second, "100", "88.2", "100"), "该抵扣券已被其他订单使用");
    EXPECT_EQ(alipayNotice(big, "88.2"), "200 success");
    EXPECT_EQ(alipayOrder("demo01", second, "100", "88.2", "100"), "该抵扣券不可用");
    EXPECT_EQ(numberOrText(myVouchers("demo01", "2"), "/lists/0/cid"), "100");
}

// Payments of one order at the same moment: one is paid, the others refused; so are
// payments of orders of one mall order. Played many times, the purse pays each order once.
TEST_F(DemoPaymentTest, PaymentsAtOnceChargeOnce) {
    constexpr int kTrials = 50, kPayers = 4;
    int mallTrials = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::string> orders(kPayers);
        if (trial % 10 != 9) {
            // 0.1 x 0.95 due: one coin.
            const std::string order = publisherOrder("MO-RACE-" + std::to_string(trial), "0.1");
            std::fill(orders.begin(), orders.end(), order);
        } else {
            // An offer of 1 (10 coins) bought as often as wanted; an order of it per payer.
            const std::string tokens = mallOrder("19", "lf1");
            for (std::string& order : orders) order = publisherOrder(tokens, "1");
            ++mallTrials;
        }
        ASSERT_TRUE(std::none_of(orders.begin(), orders.end(), [](const std::string& o) { return o.empty(); }));
        const std::string due = trial % 10 != 9 ? "1" : "10";
        std::string replies;
        const auto [paid, refused] = payCoinsAtOnce("demo01", orders, due, due, replies);
        ASSERT_EQ(paid, 1) << replies;
        ASSERT_EQ(refused, kPayers - 1) << replies;
    }
    const int coins = (kTrials - mallTrials) * 1 + mallTrials * 10;
    EXPECT_EQ(payWays("device-1", "/ttb"), std::to_string(500 - coins));
    EXPECT_EQ(runBills(bills("demo01")).size(), static_cast<std::size_t>(kTrials));
}

// Mall orders of one once-only offer, each with its publisher's order, paid with platform
// coins at the same moment: the offer is bought once, the purse pays once and the recharge
// counts it once. The game's server here hears of a payment only once every payment of the
// trial has reached the channel: none of them may be charged before it has heard. Played
// many times, each time by a new account.
TEST_F(DemoPaymentTest, OrdersOfOneOnceOnlyOfferPaidAtOnceBuyItOnce) {
    constexpr int kTrials = 20, kPayers = 2;
    constexpr const char* kPath = "TtbpayBillion/ttbnew";
    std::atomic<int> payments{0};
    channel->setPaymentListener([&](const std::string& orderId) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (channel->count(kPath) < payments && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return account->orderPaid(orderId);
    });
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const std::string user = "race" + std::to_string(trial),
                          device = "device-race-" + std::to_string(trial);
        ASSERT_NO_FATAL_FAILURE(newPlayer(user, device));
        std::vector<std::string> orders(kPayers);
        for (std::string& order : orders) order = publisherOrder(mallOrder("2", "tl1"), "6");  // 6, once only
        ASSERT_TRUE(std::none_of(orders.begin(), orders.end(), [](const std::string& o) { return o.empty(); }));
        payments += kPayers;
        std::string replies;
        const auto [paid, refused] = payCoinsAtOnce(user, orders, "60", "57", replies);
        ASSERT_EQ(paid, 1) << replies;
        ASSERT_EQ(refused, kPayers - 1) << replies;
        ASSERT_EQ(payWays(device, "/ttb"), "443");
        ASSERT_EQ(runBills(bills(user)), std::vector<std::string>{"57"});
        ASSERT_EQ(menu("3", "/data/menu_info/total_money"), "74");
        ASSERT_EQ(menu("2", "/data/menu_info/list/0/is_buy"), "1");
    }
}

// A notice of a paid order is the payment company's word only when it is signed with the
// key the company shares with the server. On the channel's pay desk and on the publisher's
// account server alike, a notice sent unsigned, signed with another key, with another
// order's sign, with the sign of a closed trade, with an empty sign, with its order
// named twice or with any field sent twice (the same value, again in the address, or again
// after a space or a tab) pays nothing; the company's own notice pays the order, and sent
// again it is answered the same but pays it once.
TEST_F(DemoPaymentTest, ANoticePaysOnlyWhenThePaymentCompanySignedIt) {
    using Fields = device::PaymentClient::Fields;
    const auto fields = [](const std::string& order, const char* status, const std::string& amount) {
        return Fields{{"out_trade_no", order}, {"trade_status", status}, {"total_amount", amount}};
    };
    const auto signedBy = [&](const std::string& order, const std::string& amount, const char* status = "TRADE_SUCCESS",
                              const std::string& key = kDataNoticeKey) {
        return device::PaymentClient::signedNotice(fields(order, status, amount), key);
    };
    const auto with = [](Fields notice, const std::string& name, const std::string& value) {
        for (auto& [key, text] : notice)
            if (key == name) text = value;
        return notice;
    };
    const auto total = [&] { return std::stod(menu("3", "/data/menu_info/total_money")); };

    // The channel's Alipay orders (5.88 due of 6) and the publisher's own (12 on its page).
    const std::string channelOrder = publisherOrder("MO-NOTICE", "6"), channelOther = publisherOrder("MO-NOTICE-2", "6");
    ASSERT_EQ(alipayOrder("demo01", channelOrder, "6", "5.88"), "1");
    ASSERT_EQ(alipayOrder("demo01", channelOther, "6", "5.88"), "1");
    const std::string pageOrder = publisherOrder("GAME-NOTICE", "12"), pageOther = publisherOrder("GAME-NOTICE-2", "12");
    struct Desk {
        const char* path;
        std::string order, other, amount;
        double money;
    };
    for (const Desk& desk : {Desk{"/paydesk/notify", channelOrder, channelOther, "5.88", 6},
                             Desk{"/publisher/pay/notify", pageOrder, pageOther, "12", 12}}) {
        SCOPED_TRACE(desk.path);
        const double before = total();
        Fields twice = signedBy(desk.other, desk.amount);
        twice.insert(twice.begin(), {"out_trade_no", desk.order});
        Fields emptySign = fields(desk.order, "TRADE_SUCCESS", desk.amount);
        emptySign.emplace_back("sign", "");
        Fields sameTwice = signedBy(desk.order, desk.amount);
        sameTwice.emplace_back("trade_status", "TRADE_SUCCESS");
        const std::pair<const char*, Fields> forged[] = {
            {"unsigned", fields(desk.order, "TRADE_SUCCESS", desk.amount)},
            {"another key", signedBy(desk.order, desk.amount, "TRADE_SUCCESS", "guessed-key")},
            {"another order's sign", with(signedBy(desk.other, desk.amount), "out_trade_no", desk.order)},
            {"a closed trade's sign",
             with(signedBy(desk.order, desk.amount, "TRADE_CLOSED"), "trade_status", "TRADE_SUCCESS")},
            {"an empty sign", emptySign},
            {"the order named twice", twice},
            {"a field sent twice with one value", sameTwice},
        };
        for (const auto& [name, notice] : forged) {
            EXPECT_EQ(postForm(desk.path, notice), "400 fail") << name;
            EXPECT_FALSE(account->order(desk.order)->paid) << name;
            EXPECT_FALSE(account->order(desk.other)->paid) << name;
        }
        EXPECT_EQ(postForm(std::string(desk.path) + "?out_trade_no=" + desk.order, signedBy(desk.order, desk.amount)),
                  "400 fail")
            << "the order named again in the address";
        // The server reads a name after a space or a tab as that name: a copy so written is
        // a field sent twice.
        for (const char* gap : {" ", "\t"}) {
            const std::string body = foundation::buildQuery(signedBy(desk.order, desk.amount)) + "&" + gap +
                                     "trade_status=TRADE_SUCCESS";
            EXPECT_EQ(postFormText(desk.path, body), "400 fail")
                << "a copy after " << (*gap == ' ' ? "a space" : "a tab");
        }
        EXPECT_FALSE(account->order(desk.order)->paid);
        EXPECT_EQ(checkOrder(desk.order), "400");
        EXPECT_EQ(total(), before) << "nothing paid";

        EXPECT_EQ(postForm(desk.path, signedBy(desk.order, desk.amount)), "200 success");
        EXPECT_TRUE(account->order(desk.order)->paid);
        EXPECT_EQ(checkOrder(desk.order), "200");
        EXPECT_EQ(postForm(desk.path, signedBy(desk.order, desk.amount)), "200 success") << "told again";
        EXPECT_EQ(total(), before + desk.money) << "paid once";
        EXPECT_FALSE(account->order(desk.other)->paid);
    }
    // A server that has no key takes no notice at all.
    EXPECT_NE(devserver::paymentnotices::refusal(signedBy(pageOther, "12"), ""), "");
}

// One once-only offer, ordered twice, paid at the same moment with platform coins on the
// channel and on the publisher's own pay page (WeChat, whose company tells the account
// server): one payment is taken, the other refused with nothing spent, and the order paid
// checks paid. In half the trials the game's server hears of the coin payment only once
// the page's notice was answered (the coin payment checked before the page paid); in the
// others they meet as they come. Each trial by a new account, over real HTTP.
TEST_F(DemoPaymentTest, AnOnceOnlyOfferPaidByCoinsAndOnThePublishersPageAtOnceIsChargedOnce) {
    constexpr int kTrials = 40;
    std::atomic<int> notices{0};
    std::atomic<bool> afterTheNotice{false};
    channel->setPaymentListener([&](const std::string& orderId) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (afterTheNotice && account->count("/pay/notify") < notices && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return account->orderPaid(orderId);
    });
    httplib::Client client(server->baseUrl());
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const std::string user = "both" + std::to_string(trial), device = "device-both-" + std::to_string(trial);
        ASSERT_NO_FATAL_FAILURE(newPlayer(user, device));
        const std::string byCoins = publisherOrder(mallOrder("2", "tl1"), "6"),
                          onPage = publisherOrder(mallOrder("2", "tl1"), "6");  // 6, once only
        ASSERT_FALSE(byCoins.empty());
        ASSERT_FALSE(onPage.empty());
        // The page hands the order to WeChat with the notice its company sends.
        const std::string sign = devserver::AccountServerStandIn::expectedSign(onPage + "2", "23456", "publisher-key");
        auto page = client.Get(("/publisher/pay/index?order_id=" + onPage + "&pay_type=2&random=23456&sign=" + sign).c_str());
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 302);
        std::string notify;
        for (const auto& [key, value] : foundation::parseQuery(page->get_header_value("Location").substr(
                 page->get_header_value("Location").find('?') + 1)))
            if (key == "notify_url") notify = value;
        ASSERT_EQ(notify, server->baseUrl() + "/publisher/pay/notify");

        afterTheNotice = trial % 2 == 0;
        ++notices;
        std::string coinReply, noticeReply;
        std::latch start(2);
        std::thread payer([&] {
            start.arrive_and_wait();
            coinReply = payCoins(user, byCoins, "60", "57");
        });
        start.arrive_and_wait();
        noticeReply = postForm("/publisher/pay/notify", device::PaymentClient::signedNotice(
                                                           {{"out_trade_no", onPage},
                                                            {"trade_status", "TRADE_SUCCESS"},
                                                            {"total_amount", "6"}},
                                                           kDataNoticeKey));
        payer.join();
        const bool coinsPaid = numberOrText(coinReply, "/z") == "1", pagePaid = noticeReply == "200 success";
        ASSERT_NE(coinsPaid, pagePaid) << coinReply << " / " << noticeReply;
        if (coinsPaid) {
            EXPECT_EQ(noticeReply, "400 fail");
            EXPECT_EQ(payWays(device, "/ttb"), "443");
            EXPECT_EQ(runBills(bills(user)), std::vector<std::string>{"57"});
        } else {
            EXPECT_EQ(numberOrText(coinReply, "/c"), "订单已支付") << coinReply;
            EXPECT_EQ(payWays(device, "/ttb"), "500") << "the refused payment spent nothing";
            EXPECT_TRUE(runBills(bills(user)).empty());
        }
        EXPECT_EQ(checkOrder(byCoins), coinsPaid ? "200" : "400");
        EXPECT_EQ(checkOrder(onPage), pagePaid ? "200" : "400");
        EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "74");
        EXPECT_EQ(menu("2", "/data/menu_info/list/0/is_buy"), "1");
        if (HasFailure()) return;
    }
}

// An order of a fen costs what the pay centre asks: one platform coin (1 yuan is 10 coins,
// rounded up to a whole coin; the discount would leave less than a fen), and a fen through
// the payment company; either way the recharge counts the fen. Paying nothing is refused.
TEST_F(DemoPaymentTest, AnOrderOfAFenCostsItsSmallestUnit) {
    const std::string byCoins = publisherOrder("MO-FEN", "0.01");
    EXPECT_EQ(numberOrText(payCoins("demo01", byCoins, "1", "0"), "/c"), "支付金额错误");
    EXPECT_EQ(numberOrText(payCoins("demo01", byCoins, "1", "1"), "/z"), "1");
    EXPECT_EQ(payWays("device-1", "/ttb"), "499");
    EXPECT_EQ(runBills(bills("demo01")), std::vector<std::string>{"1"});
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "68.01");

    const std::string byAlipay = publisherOrder("MO-FEN-2", "0.01");
    EXPECT_EQ(alipayOrder("demo01", byAlipay, "0.01", "0.01"), "1");
    EXPECT_EQ(alipayNotice(byAlipay, "0"), "400 fail");
    EXPECT_EQ(alipayNotice(byAlipay, "0.01"), "200 success");
    EXPECT_EQ(menu("3", "/data/menu_info/total_money"), "68.02");
}

}  // namespace
