// The pay requests against the channel server's stand-in: what each sends, and which block
// hears what for acceptances, refusals, free orders and failed requests.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Settings.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "support/ChannelTestSupport.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;
namespace api = channel::VTPayAPI;

namespace {

// The advertising id that the settings report. The WeChat and H5 orders and the WeChat coin
// purchase are expected to send it as h. The Alipay order and the balance payments instead send
// the IDFA string that SetUp gives ShareVale.
constexpr const char* kAdvertisingId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

// Builds a reply from a JSON body and an optional delay in milliseconds, and leaves every other
// Reply field at its default. The helpers below and the queued replies start from it.
ChannelServer::Reply reply(std::string json, int delayMs = 0) {
    ChannelServer::Reply r;
    r.json = std::move(json);
    r.delayMs = delayMs;
    return r;
}

// A reply with an explicit HTTP status. For the coin payment, a 502 carrying z 1 still fails with
// the unknown-payment message. A 403 fails with the server-error text. Both fail with code "501".
ChannelServer::Reply withStatus(int status, std::string json) {
    ChannelServer::Reply r = reply(std::move(json));
    r.status = status;
    return r;
}

// Closes the connection without an answer. The cases that say "without an answer" or "answer was
// cut" use it.
ChannelServer::Reply dropped() {
    ChannelServer::Reply r;
    r.closeConnection = true;
    return r;
}

ChannelServer::Reply garbage() {
    ChannelServer::Reply r;
    r.garbage = true;
    return r;
}

// What one operation's blocks heard: the block's name and its arguments.
struct Heard {
    // Block names in the order they fired. The cases expect exactly one entry, so a block called
    // twice shows up as a longer vector.
    std::vector<std::string> calls;
    // Only the last call's arguments are kept. A success block leaves them nil, and
    // RepliesReachTheirBlocks relies on that when it compares them.
    Value first, second;
    std::shared_ptr<VTBaseResponse> model;

    // True once any block has fired; waitFor polls it.
    bool done() const { return !calls.empty(); }
    // The returned lambdas capture this, so the Heard must stay alive for as long as its blocks
    // can still be called.
    std::function<void(const Value&)> one(std::string name) {
        return [this, name](const Value& a) {
            calls.push_back(name);
            first = a;
        };
    }
    // For the two-argument failure blocks of the coin and voucher payments. The second argument is
    // the code, for example 0, "3" or "501" in the cases.
    std::function<void(const Value&, const Value&)> two(std::string name) {
        return [this, name](const Value& a, const Value& b) {
            calls.push_back(name);
            first = a;
            second = b;
        };
    }
    // Stores the typed model as a base pointer. The tests cast it back with static_pointer_cast,
    // so they must cast to the same R they asked for here.
    template <class R>
    std::function<void(const std::shared_ptr<R>&)> success() {
        return [this](const std::shared_ptr<R>& r) {
            calls.push_back("success");
            model = r;
        };
    }
};

// An order of 6 with 5.4 due at a factor of 0.90 and subsidy flag "0". For the WeChat call, the
// url picks the path: the request lands on whichever WeChat path is passed. The H5 order keeps the
// default url and still posts to its own path.
api::PayOrder sampleOrder(const char* url = "AlipayappBillion/apppay") {
    api::PayOrder o;
    o.money = "6";
    o.realMoney = "5.4";
    o.sb = "0";
    // The coin payment is checked to send no field holding this order number.
    o.orderNumber = "17000000000001234";
    o.discount = "0.90";
    o.payType = "h5wx";
    o.roleId = "role9";
    o.serverId = "s3";
    o.productName = "60钻石";
    o.productDesc = "钻石礼包";
    // The ampersand must come back intact: as n in the Alipay order and as y in the coin payment.
    o.cpExtend = "ext&1";
    o.url = url;
    return o;
}

class PayAPITest : public testsupport::ChannelServerTest {
protected:
    // The ShareVale values set here are the ones the key tables are checked against. The same
    // value sits under different keys per path. For example, app id 77 goes out as j for Alipay
    // but as d for the coin payment, and the user name as c or f.
    void SetUp() override {
        ChannelServerTest::SetUp();
        channelServer->setAccountStandIn(true);
        foundation::Settings::shared().set("device.advertisingId", kAdvertisingId);
        auto s = ShareVale::sharedInstance();
        s->setAppID("77");
        s->setGameID("88");
        s->setChanelid("agent7");
        s->setPhoneType("iPhone15,2");
        s->setIdfaStr("IDFA-0001");
        s->setUserName("player01");
        s->setSubUserName("player01_2");
    }

    // Keeps only field names, so the key-table check fails on a missing or extra key whatever the
    // values are.
    static std::set<std::string> keysOf(const ChannelServer::RecordedRequest& request) {
        std::set<std::string> keys;
        for (const auto& [key, value] : request.fields) keys.insert(key);
        return keys;
    }
    // Replies to requests sent earlier land before the reply to one sent later and delayed.
    void letEarlierRepliesLand() {
        // A text z of "1" is a success for the balance query, but either block ends the wait.
        // SomeRepliesCallNoBlock counts this request as its third.
        channelServer->queueReply("Ttbpay/getTTB", reply(R"({"z":"1"})", 150));
        bool heard = false;
        api::GetMyPtbMoneyWithsuccess([&](const auto&) { heard = true; }, [&](const Value&) { heard = true; });
        ASSERT_TRUE(waitFor([&] { return heard; }));
    }
};

TEST_F(PayAPITest, EachOperationPostsItsKeyTableToItsPath) {
    // The app-order key table. The H5 order drops sb, and the balance payments drop n. Otherwise
    // the tables are alike, though the balance payments put different values under the same keys.
    const std::set<std::string> appOrder = {"z", "p", "b", "xx", "sb", "c", "d", "e", "f", "x",
                                            "y", "j", "k", "tr", "h", "l", "n", "os"};
    std::set<std::string> h5Order = appOrder;
    h5Order.erase("sb");
    std::set<std::string> balance = appOrder;
    balance.erase("n");
    const std::set<std::string> coins = {"z", "b", "c", "os", "h", "j", "k"};
    struct Case {
        const char* path;
        std::set<std::string> keys;
        std::function<void()> send;
    };
    // Every call passes null blocks, so only the request is checked. The loop waits for exactly
    // one request per path, which holds only because no two cases share a path.
    const Case cases[] = {
        {"AlipayappBillion/apppay", appOrder, [] { api::doAlipayAppPayWithMoney(sampleOrder(), nullptr, nullptr); }},
        {"Wxh5otherBillion/h5pay", appOrder,
         [] { api::doWxPayWithMoney(sampleOrder("Wxh5otherBillion/h5pay"), nullptr, nullptr); }},
        {"H5pay/pay", h5Order, [] { api::doH5PayWithMoney(sampleOrder(), nullptr, nullptr); }},
        {"TtbpayBillion/ttbnew", balance, [] { api::doPtbPayWithMoney(sampleOrder(), nullptr, nullptr); }},
        {"TtbpayBillion/djqpay", balance, [] { api::doDjqPayWithMoney(sampleOrder(), nullptr, nullptr); }},
        {"TtbpayBillion/starcoinpay", balance, [] { api::doStarsPayWithMoney(sampleOrder(), nullptr, nullptr); }},
        {"Alipay/alipay", coins, [] { api::doBuyPtbByAlipayWithMoney(Value("30"), nullptr, nullptr); }},
        {"Wxh5ptb/wxpay", coins, [] { api::doBuyPtbByWxWithMoney(Value("30"), nullptr, nullptr); }},
        {"Ttbpay/getTTB", {"z", "b"}, [] { api::GetMyPtbMoneyWithsuccess(nullptr, nullptr); }},
        {"Ttbpay/getDJQ", {"z", "b", "c"}, [] { api::GetMyDiscountMoneyWithsuccess(nullptr, nullptr); }},
        {"Service/getkefu", {"z", "x", "v", "g", "f"}, [] { api::doGetSdkInfo(nullptr, nullptr); }},
        {"pay/payRecords", {"z", "b", "c", "d"}, [] { api::payRecordsWithStatus(Value("0"), Value(2), nullptr, nullptr); }},
        {"d", {"z", "b"}, [] { api::getGameDetailInfosuccess(nullptr, nullptr); }},
        {"PayBillion/getPayWayios", {"z", "b", "h", "os"}, [] { api::GetPayWayssuccess(nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        c.send();
        ASSERT_TRUE(waitFor([&] { return channelServer->count(c.path) == 1; })) << c.path;
        auto sent = channelServer->lastRequest(c.path);
        EXPECT_TRUE(sent->decoded) << c.path;
        EXPECT_EQ(sent->keyProblem, "") << c.path;
        EXPECT_EQ(keysOf(*sent), c.keys) << c.path;
    }

    struct Sent {
        const char* path;
        const char* key;
        std::string value;
    };
    // Only the keys whose value matters for a path are listed. Each is read from the last request
    // that path received in the loop above.
    const Sent sent[] = {
        // The app orders: the user, the role and the server, the SDK's device id for Alipay
        // and the advertising id for WeChat.
        {"AlipayappBillion/apppay", "z", "zfb"}, {"AlipayappBillion/apppay", "p", "6"},
        {"AlipayappBillion/apppay", "b", "5.4"}, {"AlipayappBillion/apppay", "xx", "0.90"},
        {"AlipayappBillion/apppay", "sb", "0"}, {"AlipayappBillion/apppay", "c", "player01"},
        {"AlipayappBillion/apppay", "d", "role9"}, {"AlipayappBillion/apppay", "e", "s3"},
        {"AlipayappBillion/apppay", "f", "88"}, {"AlipayappBillion/apppay", "x", "17000000000001234"},
        {"AlipayappBillion/apppay", "y", "钻石礼包"}, {"AlipayappBillion/apppay", "j", "77"},
        {"AlipayappBillion/apppay", "k", "agent7"}, {"AlipayappBillion/apppay", "tr", "player01_2"},
        {"AlipayappBillion/apppay", "h", "IDFA-0001"}, {"AlipayappBillion/apppay", "l", "60钻石"},
        {"AlipayappBillion/apppay", "n", "ext&1"}, {"AlipayappBillion/apppay", "os", "ios"},
        {"Wxh5otherBillion/h5pay", "z", "wx"}, {"Wxh5otherBillion/h5pay", "h", kAdvertisingId},
        {"H5pay/pay", "z", "h5wx"}, {"H5pay/pay", "h", kAdvertisingId},
        // The balance payments: a table of their own, the device id in c, the role in x.
        {"TtbpayBillion/ttbnew", "z", "ptb"}, {"TtbpayBillion/ttbnew", "c", "IDFA-0001"},
        {"TtbpayBillion/ttbnew", "d", "77"}, {"TtbpayBillion/ttbnew", "e", "agent7"},
        {"TtbpayBillion/ttbnew", "f", "player01"}, {"TtbpayBillion/ttbnew", "x", "role9"},
        {"TtbpayBillion/ttbnew", "y", "ext&1"}, {"TtbpayBillion/ttbnew", "j", "88"},
        {"TtbpayBillion/ttbnew", "k", "60钻石"}, {"TtbpayBillion/ttbnew", "h", "s3"},
        {"TtbpayBillion/ttbnew", "l", "钻石礼包"}, {"TtbpayBillion/djqpay", "z", "djq"},
        {"TtbpayBillion/starcoinpay", "z", "xb"}, {"TtbpayBillion/starcoinpay", "os", "ios"},
        {"Alipay/alipay", "z", "zfb"}, {"Alipay/alipay", "b", "30"}, {"Wxh5ptb/wxpay", "z", "wx"},
        {"Wxh5ptb/wxpay", "h", kAdvertisingId}, {"Service/getkefu", "x", "ios"}, {"Service/getkefu", "v", "3"},
        {"pay/payRecords", "d", "2"}, {"PayBillion/getPayWayios", "os", "ios"},
    };
    // lastRequest is dereferenced without a check; the loop above has already asserted that each
    // listed path got its request.
    for (const Sent& s : sent) EXPECT_EQ(channelServer->lastRequest(s.path)->field(s.key), s.value) << s.path << " " << s.key;

    // The coin payment takes an order number and does not send it.
    for (const auto& [key, value] : channelServer->lastRequest("TtbpayBillion/ttbnew")->fields)
        EXPECT_NE(value, "17000000000001234") << key;
}

// With the user names nil, the keys are left out of the order bodies (c and tr for Alipay, f for
// the star-coin payment). The balance query still sends b as an empty text.
TEST_F(PayAPITest, MissingValuesLeaveKeysOutOfOrdersButGoAsEmptyTextsInQueries) {
    auto s = ShareVale::sharedInstance();
    s->setUserName(Value());
    s->setSubUserName(Value());
    api::PayOrder withVoucher = sampleOrder();
    // A voucher is sent as cid only when one is set. The number 12 goes out as the text "12".
    withVoucher.cid = Value(12);
    api::doAlipayAppPayWithMoney(withVoucher, nullptr, nullptr);
    api::doStarsPayWithMoney(sampleOrder(), nullptr, nullptr);
    api::GetMyPtbMoneyWithsuccess(nullptr, nullptr);
    // The three requests go out concurrently, so the test waits for all of them before reading
    // any.
    ASSERT_TRUE(waitFor([&] {
        return channelServer->count("AlipayappBillion/apppay") && channelServer->count("TtbpayBillion/starcoinpay") &&
               channelServer->count("Ttbpay/getTTB");
    }));
    auto alipay = channelServer->lastRequest("AlipayappBillion/apppay");
    EXPECT_EQ(alipay->field("cid"), "12");
    EXPECT_FALSE(alipay->hasField("c"));
    EXPECT_FALSE(alipay->hasField("tr"));
    auto stars = channelServer->lastRequest("TtbpayBillion/starcoinpay");
    EXPECT_FALSE(stars->hasField("cid"));  // no voucher chosen
    EXPECT_FALSE(stars->hasField("f"));
    auto balance = channelServer->lastRequest("Ttbpay/getTTB");
    ASSERT_TRUE(balance->hasField("b"));
    EXPECT_EQ(balance->field("b"), "");
}

// Which block hears what: codes as numbers or texts, refusals, free orders, undecodable
// bodies and requests that got no answer.
TEST_F(PayAPITest, RepliesReachTheirBlocks) {
    using Send = std::function<void(Heard&)>;
    // Each Send wires one Heard into a call. Orders and queries get one-argument failure blocks,
    // and the coin and voucher payments get two-argument ones. The SDK info and pay-ways calls
    // receive plain values, so both of their blocks use one.
    const Send alipay = [](Heard& h) { api::doAlipayAppPayWithMoney(sampleOrder(), h.success<AlipayInfo>(), h.one("failed")); };
    const Send wx = [](Heard& h) {
        api::doWxPayWithMoney(sampleOrder("Wxh5Billion/h5pay"), h.success<NotifyServer>(), h.one("failed"));
    };
    const Send h5 = [](Heard& h) { api::doH5PayWithMoney(sampleOrder(), h.success<NotifyServer>(), h.one("failed")); };
    const Send coins = [](Heard& h) { api::doPtbPayWithMoney(sampleOrder(), h.success<PtbPay>(), h.two("failed")); };
    const Send djq = [](Heard& h) { api::doDjqPayWithMoney(sampleOrder(), h.success<DiscountPayWay>(), h.two("failed")); };
    const Send buyAli = [](Heard& h) { api::doBuyPtbByAlipayWithMoney(Value("30"), h.success<AlipayInfo>(), h.one("failed")); };
    const Send ptb = [](Heard& h) { api::GetMyPtbMoneyWithsuccess(h.success<GetMyPtbResult>(), h.one("failed")); };
    const Send records = [](Heard& h) {
        api::payRecordsWithStatus(Value("0"), Value("1"), h.success<OrderRecords>(), h.one("failed"));
    };
    const Send sdkInfo = [](Heard& h) { api::doGetSdkInfo(h.one("success"), h.one("failed")); };
    const Send payWays = [](Heard& h) { api::GetPayWayssuccess(h.one("success"), h.one("failed")); };

    struct Case {
        const char* name;
        const char* path;
        ChannelServer::Reply reply;
        Send send;
        std::string block;
        Value first, second;
    };
    // Which code key and type count as success differ per call. The Alipay order takes z as text
    // "1". The balance query and the records accept only the text "1" and fail on the number 1.
    // For the app orders, z or code 11 is a free order that reaches failed with "11". For the coin
    // purchase, 11 is an ordinary refusal carrying its b text.
    const Case cases[] = {
        {"Alipay order, z as text", "AlipayappBillion/apppay", reply(R"({"z":"1","c":"signed"})"), alipay, "success"},
        {"Alipay order free, z text 11", "AlipayappBillion/apppay", reply(R"({"z":"11","b":"免单"})"), alipay, "failed", Value("11")},
        {"Alipay order refused", "AlipayappBillion/apppay", reply(R"({"z":0,"b":"订单异常"})"), alipay, "failed", Value("订单异常")},
        {"Alipay order, body that decodes to nothing", "AlipayappBillion/apppay", garbage(), alipay, "failed", Value()},
        {"Alipay order without an answer", "AlipayappBillion/apppay", dropped(), alipay, "failed", Value("服务器错误")},
        {"WeChat order", "Wxh5Billion/h5pay", reply(R"({"code":1,"data":"http://pay/wx"})"), wx, "success"},
        {"WeChat order free, code number 11", "Wxh5Billion/h5pay", reply(R"({"code":11,"msg":"免单"})"), wx, "failed", Value("11")},
        {"WeChat order refused", "Wxh5Billion/h5pay", reply(R"({"code":0,"msg":"关闭"})"), wx, "failed", Value("关闭")},
        {"WeChat order, body that decodes to nothing", "Wxh5Billion/h5pay", garbage(), wx, "failed", Value("服务器错误")},
        {"H5 order free", "H5pay/pay", reply(R"({"z":11})"), h5, "failed", Value("11")},
        {"coin payment", "TtbpayBillion/ttbnew", reply(R"({"z":1,"c":"支付成功","b":"D1"})"), coins, "success"},
        {"coin payment refused", "TtbpayBillion/ttbnew", reply(R"({"z":0,"c":"余额不足"})"), coins, "failed", Value("余额不足"), Value(0)},
        {"coin payment refused, code as text", "TtbpayBillion/ttbnew", reply(R"({"z":"3","c":"x"})"), coins, "failed", Value("x"), Value("3")},
        {"coin payment whose answer was cut", "TtbpayBillion/ttbnew", dropped(), coins, "failed",
         Value(VTPayAPI::kPaymentUnknownMessage), Value("501")},
        {"voucher payment, body that decodes to nothing", "TtbpayBillion/djqpay", garbage(), djq, "failed",
         Value(VTPayAPI::kPaymentUnknownMessage), Value("501")},
        {"coin payment, a server error", "TtbpayBillion/ttbnew", withStatus(502, R"({"z":1})"), coins, "failed",
         Value(VTPayAPI::kPaymentUnknownMessage), Value("501")},
        {"coin payment, a refused request", "TtbpayBillion/ttbnew", withStatus(403, R"({"z":1})"), coins, "failed",
         Value("服务器错误"), Value("501")},
        {"coin purchase: 11 is no free order", "Alipay/alipay", reply(R"({"z":11,"b":"no"})"), buyAli, "failed", Value("no")},
        {"balance, z the text 1", "Ttbpay/getTTB", reply(R"({"z":"1","b":"500"})"), ptb, "success"},
        {"balance, z the number 1 is no text", "Ttbpay/getTTB", reply(R"({"z":1,"c":"数字"})"), ptb, "failed", Value("数字")},
        {"balance without an answer", "Ttbpay/getTTB", dropped(), ptb, "failed", Value("无法连接服务器")},
        {"records, code the number 1 is no text", "pay/payRecords", reply(R"({"code":1,"msg":"m"})"), records, "failed", Value("m")},
        {"records", "pay/payRecords", reply(R"({"code":"1","data":[{"z":"o1"}]})"), records, "success"},
        {"SDK information, code text 1", "Service/getkefu", reply(R"({"code":"1","data":{"qq":"1"}})"), sdkInfo, "success",
         Value::dictionary({{"qq", "1"}})},
        {"SDK information without an answer", "Service/getkefu", dropped(), sdkInfo, "failed", Value("服务器错误")},
        {"pay ways: the first z 2", "PayBillion/getPayWayios",
         reply(R"({"code":"1","data":[{"z":5,"d":"a"},{"z":"2","d":"b"},{"z":2,"d":"c"}]})"), payWays, "success", Value("b")},
        {"pay ways refused", "PayBillion/getPayWayios", reply(R"({"code":"0","msg":"无"})"), payWays, "failed", Value("无")},
    };
    for (const Case& c : cases) {
        // The reply is queued before the call so that this case's request meets it. Each case
        // waits for its block before the next one queues.
        channelServer->queueReply(c.path, c.reply);
        Heard heard;
        c.send(heard);
        ASSERT_TRUE(waitFor([&] { return heard.done(); })) << c.name;
        EXPECT_EQ(heard.calls, std::vector<std::string>{c.block}) << c.name;
        // Arguments are compared for every failure, and for successes with an expected value such
        // as the SDK data. Other successes check only the block name, since their model lands in
        // model, not first.
        if (c.block == "failed" || !c.first.isNil()) {
            EXPECT_EQ(heard.first, c.first) << c.name;
            EXPECT_EQ(heard.second, c.second) << c.name;
        }
    }
}

// Each model reads its own keys. WeChat takes its url from data. H5 takes its url from c and its
// message from b. The coin payment takes its message from c and its order id from b.
TEST_F(PayAPITest, SuccessModelsCarryTheReply) {
    Heard wx, h5, coins;
    channelServer->queueReply("Wxh5Billion/h5pay", reply(R"({"code":"1","data":"http://pay/wx?o=1"})"));
    channelServer->queueReply("H5pay/pay", reply(R"({"z":1,"c":"http://pay/h5","b":"去支付"})"));
    channelServer->queueReply("TtbpayBillion/ttbnew", reply(R"({"z":1,"c":"支付成功","b":"D7"})"));
    api::doWxPayWithMoney(sampleOrder("Wxh5Billion/h5pay"), wx.success<NotifyServer>(), wx.one("failed"));
    api::doH5PayWithMoney(sampleOrder(), h5.success<NotifyServer>(), h5.one("failed"));
    api::doPtbPayWithMoney(sampleOrder(), coins.success<PtbPay>(), coins.two("failed"));
    ASSERT_TRUE(waitFor([&] { return wx.done() && h5.done() && coins.done(); }));
    EXPECT_EQ(std::static_pointer_cast<NotifyServer>(wx.model)->url(), Value("http://pay/wx?o=1"));
    EXPECT_EQ(std::static_pointer_cast<NotifyServer>(h5.model)->url(), Value("http://pay/h5"));
    EXPECT_EQ(std::static_pointer_cast<NotifyServer>(h5.model)->messge(), Value("去支付"));
    auto paid = std::static_pointer_cast<PtbPay>(coins.model);
    EXPECT_EQ(paid->mesage(), Value("支付成功"));
    EXPECT_EQ(paid->orderID(), Value("D7"));
}

// These replies are expected to call no block: SDK info with code 0, and pay ways with no entry
// whose z is 2.
TEST_F(PayAPITest, SomeRepliesCallNoBlock) {
    Heard sdkInfo, payWays, gift;
    channelServer->queueReply("Service/getkefu", reply(R"({"code":0,"data":{}})"));
    channelServer->queueReply("PayBillion/getPayWayios", reply(R"({"code":"1","data":[{"z":5,"d":"a"}]})"));
    api::doGetSdkInfo(sdkInfo.one("success"), sdkInfo.one("failed"));
    api::GetPayWayssuccess(payWays.one("success"), payWays.one("failed"));
    // The two gift calls are expected to send no request at all. The request count below therefore
    // leaves them out.
    api::getGiffCodeForInfoid(Value("1"), gift.one("success"), gift.one("failed"));
    api::GetGamePresentHtmlsuccess(gift.one("success"), gift.one("failed"));
    ASSERT_TRUE(waitFor([&] { return channelServer->count("Service/getkefu") && channelServer->count("PayBillion/getPayWayios"); }));
    // Once the delayed balance reply has been heard, the two replies queued above have arrived.
    // The silence checked next is therefore not just a reply still on its way.
    letEarlierRepliesLand();
    EXPECT_FALSE(sdkInfo.done());
    EXPECT_FALSE(payWays.done());
    EXPECT_FALSE(gift.done());
    EXPECT_EQ(channelServer->requests().size(), 3u);  // the two above and the one that waited
}

}  // namespace
