#include "tools/devserver/ChannelPayments.h"

#include <algorithm>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/ChannelKeySets.h"

namespace devserver::channelpayments {
namespace {

using Request = ChannelServer::RecordedRequest;
using Keys = std::vector<std::string>;

using KeySet = ChannelKeySet;

// The keys of the orders that the pay centre sends, by kind.
const Keys kAppOrder = {"z", "p", "b", "xx", "sb", "c", "d", "e", "f", "x", "y", "j", "k", "h", "l", "n", "os"};
// The same keys as an app order without "sb".
const Keys kH5Order = {"z", "p", "b", "xx", "c", "d", "e", "f", "x", "y", "j", "k", "h", "l", "n", "os"};
// The same keys as an app order without "n".
const Keys kBalancePayment = {"z", "p", "b", "xx", "sb", "c", "d", "e", "f", "x", "y", "j", "k", "h", "l", "os"};
// Keys an order or balance payment may carry but need not; a set given {} here allows no keys
// beyond its required ones.
const Keys kOrderOptional = {"cid", "tr"};
const Keys kCoinPurchase = {"z", "b", "c", "os", "h", "j", "k"};

// A path may have several key sets (the pay-way list is asked for by the pay centre and by
// the pay-way query, with different bodies).
const std::vector<KeySet>& keySets() {
    namespace e = channel::endpoint;
    // Built once, on the first call. The pay-way list appears twice, so a request fits it when it
    // matches either body.
    static const std::vector<KeySet> sets = {
        {e::alipayappBillionApppay, kAppOrder, kOrderOptional},
        {e::alipayappotherBillionApppay, kAppOrder, kOrderOptional},
        {e::wxh5BillionH5pay, kAppOrder, kOrderOptional},
        {e::wxh5otherBillionH5pay, kAppOrder, kOrderOptional},
        {e::h5payPay, kH5Order, kOrderOptional},
        {e::ttbpayBillionTtbnew, kBalancePayment, kOrderOptional},
        {e::ttbpayBillionDjqpay, kBalancePayment, kOrderOptional},
        {e::ttbpayBillionStarcoinpay, kBalancePayment, kOrderOptional},
        {e::alipayAlipay, kCoinPurchase, {}},
        {e::wxh5ptbWxpay, kCoinPurchase, {}},
        {e::ttbpayGetTTB, {"z", "b"}, {}},
        {e::ttbpayGetDJQ, {"z", "b", "c"}, {}},
        {e::serviceGetkefu, {"z", "x", "v", "g", "f"}, {}},
        {e::payPayRecords, {"z", "b", "c", "d"}, {}},
        {e::gameDetail, {"z", "b"}, {}},
        {e::payBillionGetPayWayios, {"zz", "z", "b", "bb"}, {}},
        {e::payBillionGetPayWayios, {"z", "b", "h", "os"}, {}},
        {e::payxiaoGetcoupons, {"z", "b", "e", "f", "mm"}, {"xiaohao_id"}},
        {e::payGetUserSuccess, {"z"}, {}},
    };
    return sets;
}

// Wraps the canned JSON as a scripted reply (jsonReply), so it goes through the server's usual
// sending.
ChannelServer::Reply ok(std::string json) { return jsonReply(std::move(json)); }

}  // namespace

bool knows(const std::string& path) {
    const auto& sets = keySets();
    return std::any_of(sets.begin(), sets.end(), [&](const KeySet& s) { return path == s.path; });
}

// For the pay-way list, a request carrying z, b, h and os fails the first set but fits the second,
// giving "". A request fitting neither gets the first set's problem. A path with no set never
// enters the loop and also gives "".
std::string keyProblem(const Request& request) {
    // The problem of the first key set when none fits.
    std::optional<std::string> first;
    for (const KeySet& set : keySets()) {
        if (request.path != set.path) continue;
        std::string problem = keySetProblem(set, request);
        // The first set that fits wins; later sets of the path are not checked.
        if (problem.empty()) return {};
        if (!first) first = problem;
    }
    return first.value_or(std::string());
}

std::optional<ChannelServer::Reply> defaultReply(const Request& request) {
    namespace e = channel::endpoint;
    const std::string& path = request.path;
    // Paths outside the table get nothing here, before any page address is built.
    if (!knows(path)) return std::nullopt;
    // Also read without a request by ChannelServer's payWays when no script reply exists, so these
    // balances and discounts are where every account starts.
    if (path == e::payBillionGetPayWayios)
        return ok(R"({"code":1,"msg":"ok","data":[)"
                  R"({"z":1,"b":"平台币","c":1},{"z":4,"b":"代金券","c":0},{"z":5,"b":"支付宝","c":1},)"
                  R"({"z":6,"b":"微信支付","c":1},{"z":10,"b":"星币","c":0}],)"
                  R"("djq":"20","ttb":"500","starcoin":"30","discount":"0.9","billion":true,"b_discount":"0.95",)"
                  R"("coupon":false})");
    if (path == e::payxiaoGetcoupons)
        return ok(R"({"code":1,"data":[)"
                  R"({"gamename":"示例游戏","cid":12,"coupon_name":"新手券","pay_money":6,"coupon_money":1,)"
                  R"("av_time":"2030-12-31","av":"1","gid":0},)"
                  R"({"gamename":"示例游戏","cid":13,"coupon_name":"满减券","pay_money":100,"coupon_money":10,)"
                  R"("av_time":"2030-12-31","av":"0","gid":7}]})");
    // All three balance payments give the same success reply.
    if (path == e::ttbpayBillionTtbnew || path == e::ttbpayBillionDjqpay || path == e::ttbpayBillionStarcoinpay)
        return ok(R"({"z":1,"c":"支付成功","b":"D20240101000001"})");
    if (path == e::alipayappBillionApppay || path == e::alipayappotherBillionApppay || path == e::alipayAlipay)
        return ok(R"({"z":1,"c":"app_id=demo&biz_content=demo&sign=demo"})");
    // The pay page of the order ("n"), on the stand-in's pay desk.
    const std::string page = "{base}/paydesk/wechat?order=" + encodeQueryValue(request.field("n"));
    if (path == e::wxh5BillionH5pay || path == e::wxh5otherBillionH5pay)
        return ok(R"({"code":1,"msg":"ok","data":")" + page + R"("})");
    if (path == e::h5payPay) return ok(R"({"z":1,"c":")" + page + R"(","b":"ok"})");
    // A WeChat coin purchase points at a fixed local address, not at the pay desk.
    if (path == e::wxh5ptbWxpay) return ok(R"({"z":1,"c":"http://127.0.0.1/pay/h5","b":"ok"})");
    if (path == e::ttbpayGetTTB) return ok(R"({"z":"1","b":"500","c":"ok"})");
    if (path == e::ttbpayGetDJQ) return ok(R"({"z":"1","b":"20","c":"ok"})");
    if (path == e::serviceGetkefu) return ok(R"({"code":1,"data":{}})");
    if (path == e::payPayRecords) return ok(R"({"code":"1","msg":"ok","data":[]})");
    if (path == e::gameDetail) return ok(R"({"code":"1","msg":"ok","data":{}})");
    if (path == e::payGetUserSuccess) return ok(R"({"z":1})");
    return std::nullopt;
}

}  // namespace devserver::channelpayments
