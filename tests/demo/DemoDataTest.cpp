// The demo's data set and what the stand-ins make of it: notes, replies by turn and by
// field, web pages, the server's own address in a reply, and the mall's memory of claims.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/devserver/AccountServer.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DemoData.h"
#include "tools/devserver/DevServer.h"

namespace {

constexpr const char* kDataMallKey = "demo-data-test-key";

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<devserver::DevServer>(options);
        channel = std::make_unique<devserver::ChannelServer>(*server);
        devserver::AccountServerStandIn::Options keys;
        keys.signKey = "publisher-key";
        keys.mallSignKey = kDataMallKey;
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
    // A mall GET's reply body.
    std::string mallGet(const std::string& pathAndQuery) {
        httplib::Client client(server->baseUrl());
        auto res = client.Get(("/mall" + pathAndQuery).c_str(), headers());
        return res ? res->body : std::string();
    }
    // A signed mall POST (the long form with a menu id, else the short one); the reply's
    // body, and its status in `status`.
    std::string mallPost(const std::string& path, const std::string& menuId, const std::string& goodId,
                         const std::string& remarks, int* status = nullptr, bool signedRight = true) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"platform_id", "256"}, {"super_user_id", "10001"}, {"role_id", "90001"}, {"player_id", "r1"},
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
    // The publisher's signed order of a mall order: the order id it answers.
    std::string publisherOrder(const std::string& gameOrder, const std::string& money) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"super_user_id", "10001"}, {"platform_id", "256"}, {"game_order_sn", gameOrder}, {"game_id", "1"},
            {"money", money},           {"good_id", "g"},       {"random", "23456"}};
        fields.emplace_back("sign", devserver::AccountServerStandIn::expectedSign(
                                        std::string("10001256") + gameOrder + "1", "23456", "publisher-key"));
        httplib::Params params(fields.begin(), fields.end());
        httplib::Client client(server->baseUrl());
        auto res = client.Post("/publisher/order/index", headers(), params);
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
    // The project's data set.
    static std::string dataSetText() {
        std::ifstream in(NIMBO_SOURCE_DIR "/tools/devserver/demo-data.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The text at a JSON pointer of a menu's data.
    std::string menu(const std::string& id, const char* pointer) {
        return numberOrText(mallGet("/newmenu/index?menu_id=" + id), pointer);
    }

    std::string file;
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

// The demo's channel remembers accounts, balances and paid orders, and tells the
// publisher's server of each payment: a mall offer paid by platform coins reads bought.
TEST_F(DemoDataTest, TheDemoChannelRemembersAccountsBalancesAndPaidOrders) {
    std::string error;
    channel->setAccountStandIn(true);
    ASSERT_TRUE(load(dataSetText(), error)) << error;
    ASSERT_TRUE(server->start());
    auto login = [&](const std::string& name, const std::string& password) {
        return numberOrText(channelPost("login/dologin", R"({"z":")" + name + R"(","b":")" + password +
                                                             R"(","c":"1","d":"1","e":"x","f":"1","x":"1"})"),
                            "/z");
    };
    EXPECT_EQ(login("demo01", "demo123"), "1");
    EXPECT_EQ(login("new01", "pw123456"), "-3");
    EXPECT_EQ(numberOrText(channelPost("login/register", R"({"z":"new01","b":"pw123456","c":"1","d":"1","e":"x",)"
                                                         R"("f":"1","x":"1","h":"17"})"),
                           "/z"),
              "1");
    EXPECT_EQ(login("new01", "pw123456"), "1");
    EXPECT_EQ(login("new01", "wrong"), "-3");

    // A mall offer paid by platform coins: the balance goes down by what was paid, the
    // order is paid once, and what the balance does not cover is refused.
    const std::string mallOrderId = numberOrText(mallPost("/neworder/index", "2", "tl1", "tl1"), "/data/order_id");
    const std::string orderId = publisherOrder(mallOrderId, "6");
    ASSERT_FALSE(orderId.empty());
    const char* const wayKeys = R"({"z":"1","b":"1","h":"0","os":"ios"})";
    EXPECT_EQ(numberOrText(channelPost("PayBillion/getPayWayios", wayKeys), "/ttb"), "500");
    auto pay = [&](const std::string& order, const std::string& money) {
        return channelPost("TtbpayBillion/ttbnew", R"({"z":"ptb","p":")" + money + R"(","b":")" + money +
                                                        R"(","xx":"1.00","sb":"0","c":"d","d":"1","e":"1","f":"demo01",)"
                                                        R"("x":"r1","y":")" + order +
                                                        R"(","j":"1","k":"p","h":"s1","l":"p","os":"ios"})");
    };
    EXPECT_EQ(numberOrText(pay(orderId, "5.7"), "/z"), "1");
    EXPECT_EQ(numberOrText(channelPost("PayBillion/getPayWayios", wayKeys), "/ttb"), "494.3");
    EXPECT_EQ(numberOrText(pay(orderId, "5.7"), "/c"), "订单已支付");
    EXPECT_EQ(numberOrText(pay("SO-OTHER", "648"), "/c"), "平台币余额不足");
    EXPECT_EQ(numberOrText(channelPost("PayBillion/getPayWayios", wayKeys), "/ttb"), "494.3");
    EXPECT_EQ(menu("2", "/data/menu_info/list/0/is_buy"), "1");
}

}  // namespace
