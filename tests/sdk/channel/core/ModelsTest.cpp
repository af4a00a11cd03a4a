// Reply models: which reply key fills which property, values kept as received.
#include <gtest/gtest.h>

#include "sdk/channel/core/ReplyModels.h"

using namespace channel;
using foundation::Value;

namespace {

// Parses a JSON reply into a Value for the models below.
Value reply(const char* json) { return Value::fromJSON(json); }

TEST(ReplyModelsTest, LoginResultKeepsValuesAsReceived) {
    // Short keys map to properties: z to code, b to userName, c to urserPwd, d to sign, e to
    // sinceTime, nrz to rzStatus and lmit to lmitTime; frz decides isMustRZ.
    auto r = LoginResult::responseWithDic(
        reply(R"({"z":1,"b":"u1","c":"p1","d":"s1","e":1700000000,"sid":"S","frz":"1","nrz":"2","lmit":30,"ic":0,"isck":"1"})"));
    // The code stays an integer and the strings stay strings. No key here fills mesage, so it is
    // nil.
    EXPECT_TRUE(r->code().isInteger());
    EXPECT_EQ(r->code().intValue(), 1);
    EXPECT_TRUE(r->isMustRZ());
    EXPECT_EQ(r->rzStatus(), Value("2"));
    EXPECT_TRUE(r->mesage().isNil());
    EXPECT_EQ(r->userName(), Value("u1"));
    EXPECT_EQ(r->urserPwd(), Value("p1"));
    EXPECT_EQ(r->sign(), Value("s1"));
    EXPECT_EQ(r->sinceTime(), Value(1700000000));
    EXPECT_EQ(r->lmitTime(), Value(30));
    EXPECT_EQ(r->isck(), Value("1"));

    struct Case {
        const char* frz;
        bool mustRZ;
    };
    // isMustRZ is false for 0, "0" or a missing key, and true for any other number or text, "yes",
    // "t" and 2 included.
    for (Case c : {Case{R"({"frz":0})", false}, Case{R"({"frz":"0"})", false}, Case{R"({"frz":"yes"})", true},
                   Case{R"({"frz":"t"})", true}, Case{R"({"frz":2})", true}, Case{"{}", false}})
        EXPECT_EQ(LoginResult::responseWithDic(reply(c.frz))->isMustRZ(), c.mustRZ) << c.frz;
}

TEST(ReplyModelsTest, EachModelReadsItsOwnKeys) {
    // One reply holding every key shows which of them each model reads.
    Value r = reply(R"({"z":1,"b":"B","c":"C","d":"D","code":"1","msg":"M"})");
    auto ptb = PtbPay::responseWithDic(r);
    auto discount = DiscountPayWay::responseWithDic(r);
    for (const Value& orderID : {ptb->orderID(), discount->orderID()}) EXPECT_EQ(orderID, Value("B"));
    EXPECT_EQ(ptb->mesage(), Value("C"));
    EXPECT_EQ(discount->mesage(), Value("C"));

    // RegisterResult puts d into mesage and c into userPwd, and reads nothing into sign or
    // sinceTime from this reply.
    auto reg = RegisterResult::responseWithDic(r);
    EXPECT_EQ(reg->mesage(), Value("D"));
    EXPECT_TRUE(reg->sign().isNil());
    EXPECT_TRUE(reg->sinceTime().isNil());
    EXPECT_EQ(reg->userPwd(), Value("C"));

    EXPECT_EQ(rzResult::responseWithDic(r)->mesage(), Value("B"));
    EXPECT_EQ(GetMyPtbResult::responseWithDic(r)->ptb(), Value("B"));
    EXPECT_EQ(GetMyDiscountResult::responseWithDic(r)->discountNum(), Value("B"));
    auto alipay = AlipayInfo::responseWithDic(r);
    EXPECT_EQ(alipay->signStr(), Value("C"));
    // AlipayInfo reads neither z nor "code" into its code.
    EXPECT_TRUE(alipay->code().isNil());
    auto notify = NotifyServer::responseWithDic(r);
    EXPECT_EQ(notify->messge(), Value("B"));
    EXPECT_EQ(notify->url(), Value("C"));
    auto quick = QuickPay::responseWithDic(r);
    EXPECT_EQ(quick->url(), Value("B"));
    EXPECT_EQ(quick->orderID(), Value("D"));
    EXPECT_EQ(LoginOut::responseWithDic(r)->mesage(), Value("B"));
    // The base model reads neither z nor "code" into its code either.
    EXPECT_TRUE(VTBaseResponse::responseWithDic(r)->code().isNil());
}

TEST(ReplyModelsTest, NestedDataModels) {
    // These models read from the nested "data" dictionary. A missing status becomes the text
    // "(null)", and a numeric status becomes "1".
    auto notice = GetNotice::responseWithDic(reply(R"({"code":1,"msg":"m","data":{"content":"hello","id":7}})"));
    EXPECT_EQ(notice->status(), "(null)");
    EXPECT_EQ(notice->noticeId(), Value(7));
    EXPECT_EQ(notice->content(), Value("hello"));
    EXPECT_EQ(GetNotice::responseWithDic(reply(R"({"data":{"status":1}})"))->status(), "1");

    auto wx = WeiXinInfo::responseWithDic(reply(R"({"data":{"appid":"a","timestamp":1700000000,"package":"p"}})"));
    // A numeric timestamp comes back as decimal text.
    EXPECT_EQ(wx->timestamp(), "1700000000");
    EXPECT_EQ(wx->package(), Value("p"));

    // Within data, b fills QQ, z fills TEL and d fills mesage.
    auto help = HelpQQAndTel::responseWithDic(reply(R"({"data":{"b":"qq","z":"tel","d":"m","c":"10","e":1}})"));
    EXPECT_EQ(help->QQ(), Value("qq"));
    EXPECT_EQ(help->TEL(), Value("tel"));
    EXPECT_EQ(help->mesage(), Value("m"));
    auto game = GameDetail::responseWithDic(reply(R"({"data":{"z":"icon","b":"desc","e":"dl","f":"name"}})"));
    EXPECT_EQ(game->downLoadURL(), Value("dl"));
    EXPECT_EQ(game->gameName(), Value("name"));
}

TEST(ReplyModelsTest, ListModelsNeedAnArray) {
    // Each array element becomes an item. A non-dictionary element such as "odd" still gives one
    // with nil fields, so the count stays 2.
    auto records = OrderRecords::responseWithDic(
        reply(R"({"data":[{"z":"o1","b":"6.00","paytype":"alipay","create_time":1,"d":"2024-01-01"},"odd"]})"));
    ASSERT_TRUE(records->dataArray());
    ASSERT_EQ(records->dataArray()->size(), 2u);
    const auto& first = *records->dataArray()->at(0);
    EXPECT_EQ(first.orderID(), Value("o1"));
    EXPECT_EQ(first.amount(), Value("6.00"));
    EXPECT_EQ(first.Paytype(), Value("alipay"));
    EXPECT_EQ(first.creatSinceTime(), Value(1));
    EXPECT_EQ(first.creatTime(), Value("2024-01-01"));
    EXPECT_TRUE(records->dataArray()->at(1)->orderID().isNil());
    // The reply has no top-level code key, so code stays nil.
    EXPECT_TRUE(records->code().isNil());
    // When data is a dictionary rather than an array, no list is made at all.
    EXPECT_FALSE(OrderRecords::responseWithDic(reply(R"({"data":{"z":"o1"}})"))->dataArray());

    // Items map z to code and b to mesage, keeping "1" as text and 2 as a number. The top-level
    // msg fills the model's own mesage.
    auto ways = PayWay::responseWithDic(reply(R"({"code":1,"msg":"ok","data":[{"z":"1","b":"支付宝"},{"z":2,"b":"微信"}]})"));
    ASSERT_TRUE(ways->data());
    ASSERT_EQ(ways->data()->size(), 2u);
    EXPECT_EQ(ways->data()->at(1)->code(), Value(2));
    EXPECT_EQ(ways->data()->at(0)->mesage(), Value("支付宝"));
    EXPECT_EQ(ways->mesage(), Value("ok"));
    // A string in data also gives no list.
    EXPECT_FALSE(PayWay::responseWithDic(reply(R"({"code":1,"data":"none"})"))->data());
}

}  // namespace
