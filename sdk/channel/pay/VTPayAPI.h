#pragma once
// The channel SDK's pay requests: the pay centre's six order operations, the coin
// recharge screen's two coin purchases, the balance, pay-record, game and SDK-information
// queries.
//
// Each operation builds its body from its arguments and the shared state, posts it on the
// encoded transport and calls at most one of its blocks, on the main queue. Payment,
// order and SDK-information bodies leave a missing value's key out; the balance, record,
// game-detail and pay-way queries send it as "". Codes tested "is 1" or "is 11" are read
// by their integer value whatever their JSON type; codes tested "equals the text 1" must
// be that text. A reply that decodes to nothing is read as an empty reply, a refusal
// without a message (the WeChat order treats it as a server error, and a balance payment
// as a payment whose result is not known). Nothing is shown or logged: showing a message
// is the caller's affair.
#include <functional>
#include <memory>

#include "platform/foundation/Value.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel::VTPayAPI {

using foundation::Value;

using Failed = std::function<void(const Value& message)>;
// The balance payments' failure: the message and the code (the reply's own "z" as it came,
// or the text "501" for a request that failed on the network).
using FailedWithCode = std::function<void(const Value& message, const Value& code)>;

// The code text of a request that failed on the network.
inline constexpr const char* kNetworkFailureCode = "501";
// The failure text of a payment that cannot go on (a pay page that is no web page).
inline constexpr const char* kPayFailedMessage = "支付失败";
// The failure message of a balance payment whose answer was lost after it was sent (a
// time-out, a connection cut mid-answer, a server error (5xx) or bytes that are no reply):
// the server may have taken the money.
inline constexpr const char* kPaymentUnknownMessage = "支付结果未知，请稍后查看余额";
// The failure message of an order the server says costs nothing.
inline constexpr const char* kFreeOrderCode = "11";

// The arguments of the order operations, texts as the caller formats them; a nil value
// leaves its key out of the body. Each operation reads the ones it sends.
struct PayOrder {
    Value money;        // the order money
    Value realMoney;    // the amount due
    Value cid;          // the chosen voucher, nil without one
    Value sb;           // "1" with the subsidy applied, else "0"
    Value orderNumber;  // the client's order number
    Value discount;     // the factor in force, "%.2f"
    Value payType;      // the H5 order's pay type
    Value roleId, serverId, productName, productDesc, cpExtend;
    Value url;  // the Alipay and WeChat orders: the relative path to post to
};

// ---- orders of the pay centre

// Alipay order (to order.url): success on z 1 with the signed order; z 11 fails with "11",
// another code with the reply's "b".
void doAlipayAppPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<AlipayInfo>&)> success,
                             Failed failed);
// WeChat H5 order (to order.url): success on code 1 with the pay page's address ("data") as
// the url; code 11 fails with "11", another code with the reply's "msg".
void doWxPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                      Failed failed);
// H5 order ("H5pay/pay"): success on z 1 with url "c" and message "b".
void doH5PayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                      Failed failed);
// Balance payments: platform coins ("TtbpayBillion/ttbnew"; the order number is taken but
// not sent), cash voucher ("TtbpayBillion/djqpay"), star coins ("TtbpayBillion/starcoinpay").
// Success on z 1; a refusal fails with the reply's "c" and "z".
void doPtbPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<PtbPay>&)> success,
                       FailedWithCode failed);
void doDjqPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<DiscountPayWay>&)> success,
                       FailedWithCode failed);
void doStarsPayWithMoney(const PayOrder& order, std::function<void(const std::shared_ptr<DiscountPayWay>&)> success,
                         FailedWithCode failed);

// ---- coin purchases of the coin recharge screen

void doBuyPtbByAlipayWithMoney(const Value& money, std::function<void(const std::shared_ptr<AlipayInfo>&)> success,
                               Failed failed);
void doBuyPtbByWxWithMoney(const Value& money, std::function<void(const std::shared_ptr<NotifyServer>&)> success,
                           Failed failed);

// ---- queries

void GetMyPtbMoneyWithsuccess(std::function<void(const std::shared_ptr<GetMyPtbResult>&)> success, Failed failed);
void GetMyDiscountMoneyWithsuccess(std::function<void(const std::shared_ptr<GetMyDiscountResult>&)> success,
                                   Failed failed);
// The SDK information ("data"); a reply whose code is not 1 calls neither block.
void doGetSdkInfo(std::function<void(const Value& data)> success, Failed failed);
void payRecordsWithStatus(const Value& status, const Value& page,
                          std::function<void(const std::shared_ptr<OrderRecords>&)> success, Failed failed);
void getGameDetailInfosuccess(std::function<void(const Value& data)> success, Failed failed);
// The "d" of the first pay way whose "z" is 2; neither block runs when there is none.
void GetPayWayssuccess(std::function<void(const Value& d)> success, Failed failed);
// Kept for their callers; they send nothing and call neither block.
void getGiffCodeForInfoid(const Value& infoId, std::function<void(const Value&)> success, Failed failed);
void GetGamePresentHtmlsuccess(std::function<void(const Value&)> success, Failed failed);

}  // namespace channel::VTPayAPI
