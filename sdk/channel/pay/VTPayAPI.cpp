#include "sdk/channel/pay/VTPayAPI.h"

#include <utility>

#include "platform/device/DeviceFacts.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HTTPParameters.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/TransportError.h"

namespace channel::VTPayAPI {
namespace {

constexpr const char* kServerError = "服务器错误";
constexpr const char* kCannotConnect = "无法连接服务器";

using Body = HTTP::Parameters;

std::shared_ptr<ShareVale> share() { return ShareVale::sharedInstance(); }

// Read at the moment of the request.
Value advertisingId() { return Value(device::DeviceFacts::advertisingIdentifier()); }

// The reply as the transport decoded it: nil when the bytes decoded to nothing.
using OnReply = std::function<void(const Value& reply)>;

// Which requests answer across a logout: a payment's (and a payment order's) answer says
// what became of money and reaches its blocks whatever the login did, and the SDK
// information is the run's (its update refuses every login of the run); a query's answer is
// the login's and is dropped once it ended.
enum class Answer { ForThisLogin, AcrossLogins };

void postWithError(const std::string& path, const Body& body, OnReply onReply,
                   std::function<void(const net::URLError&)> onFailure, Answer answer = Answer::ForThisLogin) {
    auto replied = [onReply = std::move(onReply)](const Value& reply) {
        if (onReply) onReply(reply);
    };
    auto failed = [onFailure = std::move(onFailure)](const net::URLError& error) {
        if (onFailure) onFailure(error);
    };
    auto manager = NetWorkManager::sharedInstance();
    if (answer == Answer::AcrossLogins)
        manager->PostPaymentURL(path, body.value(), std::move(replied), std::move(failed));
    else
        manager->PostCouponURL(path, body.value(), std::move(replied), std::move(failed));
}

void post(const std::string& path, const Body& body, OnReply onReply, std::function<void()> onFailure,
          Answer answer = Answer::ForThisLogin) {
    postWithError(
        path, body, std::move(onReply),
        [onFailure = std::move(onFailure)](const net::URLError&) {
            if (onFailure) onFailure();
        },
        answer);
}

// A request that went out but whose answer never came whole or sound: the server may have
// acted. A time-out, a connection lost mid-answer (cut in its body too), an answer the
// transport could not read, and a server error (5xx: the server may have failed after
// taking the payment). A refusal of the request itself (4xx) and a request that never
// reached the server (no connection, no host) are no payment.
bool answerLost(const net::URLError& error) {
    switch (error.code) {
        case net::URLErrorTimedOut:
        case net::URLErrorNetworkConnectionLost:
        case net::URLErrorCannotDecodeContentData: return true;
        case net::URLErrorBadServerResponse: {
            const auto status = unacceptableStatusOf(error);
            return !status || *status >= 500;
        }
        default: return false;
    }
}

// A reply that decoded to nothing reads as a reply without keys.
const Value& orEmpty(const Value& reply) {
    static const Value empty = Value::dictionary();
    return reply.isNil() ? empty : reply;
}

// "is 1": the value read as an integer, a number or a numeric text alike; a boolean is no
// code (true is not 1).
bool is(const Value& value, int code) { return replyCodeIs(value, code); }
// "equals the text 1": only a text qualifies.
bool isText(const Value& value, const char* text) { return value.isString() && value.asString() == text; }

std::function<void()> failWith(const Failed& failed, const char* message) {
    return [failed, message] {
        if (failed) failed(Value(message));
    };
}

// The keys the Alipay, WeChat and H5 orders share; `h` is the device key each sends.
Body& addOrderKeys(Body& b, const PayOrder& o, const Value& h) {
    auto s = share();
    b.put("p", o.money).put("b", o.realMoney).put("xx", o.discount).put("cid", o.cid);
    b.put("c", s->userName()).put("d", o.roleId).put("e", o.serverId).put("f", s->gameID());
    b.put("x", o.orderNumber).put("y", o.productDesc).put("j", s->appID()).put("k", s->chanelid());
    b.put("tr", s->subUserName()).put("h", h).put("l", o.productName).put("n", o.cpExtend).put("os", "ios");
    return b;
}

// The three balance payments: one key table, z naming the balance.
template <class Model>
void balancePayment(const char* path, const char* kind, const PayOrder& o,
                    std::function<void(const std::shared_ptr<Model>&)> success, FailedWithCode failed) {
    auto s = share();
    Body b;
    b.put("z", kind).put("p", o.money).put("b", o.realMoney).put("xx", o.discount).put("cid", o.cid).put("sb", o.sb);
    b.put("c", s->idfaStr()).put("d", s->appID()).put("e", s->chanelid()).put("f", s->userName());
    b.put("x", o.roleId).put("y", o.cpExtend).put("j", s->gameID()).put("k", o.productName);
    b.put("tr", s->subUserName()).put("h", o.serverId).put("l", o.productDesc).put("os", "ios");
    postWithError(
        path, b,
        [success = std::move(success), failed](const Value& reply) {
            if (reply.isNil()) {
                // Bytes that are no reply (a body cut where it seemed whole): what the server
                // did with the payment is not known.
                if (failed) failed(Value(kPaymentUnknownMessage), Value(kNetworkFailureCode));
            } else if (is(reply["z"], 1)) {
                if (success) success(Model::responseWithDic(reply));
            } else if (failed) {
                failed(reply["c"], reply["z"]);
            }
        },
        [failed](const net::URLError& error) {
            // A payment carries no order number the server could match a second try
            // against: a lost answer is told as such, not as a plain failure to retry.
            if (failed) failed(Value(answerLost(error) ? kPaymentUnknownMessage : kServerError), Value(kNetworkFailureCode));
        },
        Answer::AcrossLogins);
}

// z 1 hands on the model; z 11 is a free order; anything else fails with the reply's "b".
template <class Model>
OnReply zOrder(std::function<void(const std::shared_ptr<Model>&)> success, Failed failed, bool freeOrders) {
    return [success = std::move(success), failed = std::move(failed), freeOrders](const Value& raw) {
        const Value& reply = orEmpty(raw);
        if (is(reply["z"], 1)) {
            if (success) success(Model::responseWithDic(reply));
        } else if (!failed) {
            return;
        } else if (freeOrders && is(reply["z"], 11)) {
            failed(Value(kFreeOrderCode));
        } else {
            failed(reply["b"]);
        }
    };
}

}  // namespace

void doAlipayAppPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<AlipayInfo>&)> success,
                             Failed failed) {
    Body b;
    b.put("z", "zfb").put("sb", order.sb);
    addOrderKeys(b, order, share()->idfaStr());
    post(order.url.stringValue(), b, zOrder<AlipayInfo>(std::move(success), failed, true),
         failWith(failed, kServerError), Answer::AcrossLogins);
}

void doWxPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                      Failed failed) {
    Body b;
    b.put("z", "wx").put("sb", order.sb);
    addOrderKeys(b, order, advertisingId());
    post(
        order.url.stringValue(), b,
        [success = std::move(success), failed](const Value& reply) {
            if (reply.isNil()) {
                if (failed) failed(Value(kServerError));
            } else if (is(reply["code"], 1)) {
                auto model = std::make_shared<NotifyServer>();
                model->setUrl(reply["data"]);
                if (success) success(model);
            } else if (failed) {
                failed(is(reply["code"], 11) ? Value(kFreeOrderCode) : reply["msg"]);
            }
        },
        failWith(failed, kServerError), Answer::AcrossLogins);
}

void doH5PayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                      Failed failed) {
    Body b;
    b.put("z", order.payType);
    addOrderKeys(b, order, advertisingId());
    post(endpoint::h5payPay, b, zOrder<NotifyServer>(std::move(success), failed, true), failWith(failed, kServerError));
}

void doPtbPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<PtbPay>&)> success,
                       FailedWithCode failed) {
    // The order number is the caller's; the server makes its own for coin payments.
    balancePayment<PtbPay>(endpoint::ttbpayBillionTtbnew, "ptb", order, std::move(success), std::move(failed));
}

void doDjqPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<DiscountPayWay>&)> success,
                       FailedWithCode failed) {
    balancePayment<DiscountPayWay>(endpoint::ttbpayBillionDjqpay, "djq", order, std::move(success), std::move(failed));
}

void doStarsPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<DiscountPayWay>&)> success,
                         FailedWithCode failed) {
    balancePayment<DiscountPayWay>(endpoint::ttbpayBillionStarcoinpay, "xb", order, std::move(success),
                                   std::move(failed));
}

namespace {

Body coinPurchase(const char* kind, const Value& money) {
    auto s = share();
    Body b;
    b.put("z", kind).put("b", money).put("c", s->userName()).put("os", "ios").put("h", advertisingId());
    b.put("j", s->gameID()).put("k", s->chanelid());
    return b;
}

}  // namespace

void doBuyPtbByAlipayWithMoney(const Value& money, std::function<void(const std::shared_ptr<AlipayInfo>&)> success,
                               Failed failed) {
    post(endpoint::alipayAlipay, coinPurchase("zfb", money), zOrder<AlipayInfo>(std::move(success), failed, false),
         failWith(failed, kServerError));
}

void doBuyPtbByWxWithMoney(const Value& money, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                           Failed failed) {
    post(endpoint::wxh5ptbWxpay, coinPurchase("wx", money), zOrder<NotifyServer>(std::move(success), failed, false),
         failWith(failed, kServerError));
}

namespace {

// The balance queries: z equal to the text "1" hands on the model, else the reply's "c".
template <class Model>
OnReply textZ(std::function<void(const std::shared_ptr<Model>&)> success, Failed failed) {
    return [success = std::move(success), failed = std::move(failed)](const Value& raw) {
        const Value& reply = orEmpty(raw);
        if (isText(reply["z"], "1")) {
            if (success) success(Model::responseWithDic(reply));
        } else if (failed) {
            failed(reply["c"]);
        }
    };
}

// The code-envelope queries: code equal to the text "1" hands on what `accept` makes of
// the reply, else the reply's "msg".
OnReply textCode(std::function<void(const Value& reply)> accept, Failed failed) {
    return [accept = std::move(accept), failed = std::move(failed)](const Value& raw) {
        const Value& reply = orEmpty(raw);
        if (isText(reply["code"], "1")) {
            accept(reply);
        } else if (failed) {
            failed(reply["msg"]);
        }
    };
}

}  // namespace

void GetMyPtbMoneyWithsuccess(std::function<void(const std::shared_ptr<GetMyPtbResult>&)> success, Failed failed) {
    auto s = share();
    Body b;
    b.field("z", s->appID()).field("b", s->userName());
    post(endpoint::ttbpayGetTTB, b, textZ<GetMyPtbResult>(std::move(success), failed), failWith(failed, kCannotConnect));
}

void GetMyDiscountMoneyWithsuccess(std::function<void(const std::shared_ptr<GetMyDiscountResult>&)> success,
                                   Failed failed) {
    auto s = share();
    Body b;
    b.field("z", s->appID()).field("b", s->userName()).field("c", s->gameID());
    post(endpoint::ttbpayGetDJQ, b, textZ<GetMyDiscountResult>(std::move(success), failed),
         failWith(failed, kCannotConnect));
}

void doGetSdkInfo(std::function<void(const Value& data)> success, Failed failed) {
    auto s = share();
    Body b;
    b.put("z", s->appID()).put("x", "ios").put("v", endpoint::sdkVersion()).put("g", s->gameID()).put("f", s->chanelid());
    post(
        endpoint::serviceGetkefu, b,
        [success = std::move(success)](const Value& raw) {
            const Value& reply = orEmpty(raw);
            if (is(reply["code"], 1) && success) success(reply["data"]);
        },
        failWith(failed, kServerError), Answer::AcrossLogins);
}

void payRecordsWithStatus(const Value& status, const Value& page,
                          std::function<void(const std::shared_ptr<OrderRecords>&)> success, Failed failed) {
    auto s = share();
    Body b;
    b.field("z", s->userName()).field("b", s->appID()).field("c", status).field("d", page);
    post(
        endpoint::payPayRecords, b,
        textCode(
            [success = std::move(success)](const Value& reply) {
                if (success) success(OrderRecords::responseWithDic(reply));
            },
            failed),
        failWith(failed, kCannotConnect));
}

void getGameDetailInfosuccess(std::function<void(const Value& data)> success, Failed failed) {
    auto s = share();
    Body b;
    b.field("z", s->appID()).field("b", s->gameID());
    post(
        endpoint::gameDetail, b,
        textCode(
            [success = std::move(success)](const Value& reply) {
                if (success) success(reply["data"]);
            },
            failed),
        failWith(failed, kCannotConnect));
}

void GetPayWayssuccess(std::function<void(const Value& d)> success, Failed failed) {
    auto s = share();
    Body b;
    b.field("z", s->appID()).field("b", s->gameID()).field("h", advertisingId()).field("os", Value("ios"));
    post(
        endpoint::payBillionGetPayWayios, b,
        textCode(
            [success = std::move(success)](const Value& reply) {
                const Value& data = reply["data"];
                if (!data.isArray()) return;
                for (const Value& way : data.asArray()) {
                    if (is(way["z"], 2)) {
                        if (success) success(way["d"]);
                        return;
                    }
                }
            },
            failed),
        failWith(failed, kCannotConnect));
}

void getGiffCodeForInfoid(const Value&, std::function<void(const Value&)>, Failed) {}

void GetGamePresentHtmlsuccess(std::function<void(const Value&)>, Failed) {}

}  // namespace channel::VTPayAPI
