#include "sdk/channel/pay/VTPayPlug.h"

#include "platform/device/PaymentClient.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/pay/PayCentreOrder.h"

namespace channel {
namespace {

using foundation::Value;

std::shared_ptr<VTPayPlug>& slot() {
    static std::shared_ptr<VTPayPlug> plug;
    return plug;
}

}  // namespace

std::shared_ptr<VTPayPlug> VTPayPlug::sharedInstance() {
    if (!slot()) slot() = std::make_shared<VTPayPlug>();
    return slot();
}

void VTPayPlug::reset() { slot().reset(); }

std::string VTPayPlug::returnScheme() {
    return "VortaAliPayScheme" + ShareVale::sharedInstance()->gameID().description();
}

void VTPayPlug::doPay(Block block) {
    block_ = std::move(block);
    paidOnly_ = false;
    if (payWay_ == kPayWayAlipay) Alipay();
}

void VTPayPlug::Alipay() {
    const std::string order = alipayInfo_ ? alipayInfo_->signStr().stringValue() : std::string();
    // The result comes back through the return URL; this callback only logs.
    device::PaymentClient::defaultService().payOrder(order, returnScheme(), [](const Value& result) {
        foundation::log(foundation::LogLevel::Info, "VTPay", "回调 = " + result.description());
    });
}

void VTPayPlug::setAlipayResultDic(const Value& result) {
    alipayResultDic_ = result;
    const Value& status = result["resultStatus"];
    const std::string statusText = status.stringValue();
    if (!block_) {
        // A "paid" with no payment out may still be the word of an order the player left
        // with the payment app (after its cancel, or after another "paid"): the pay centre's
        // orders hear of it. Any other result is kept and otherwise ignored.
        if (statusText == kPaid) {
            foundation::log(foundation::LogLevel::Warning, "VTPay",
                            "a paid result with no payment out; for the orders it may be for");
            PayCentreOrder::shared().paymentAppSaysPaid();
            return;
        }
        foundation::log(foundation::LogLevel::Warning, "VTPay", "a payment result with no payment out; ignored");
        return;
    }
    if (statusText == kPaid) {
        // The payment's one "paid": the block is let go before it runs (it may start another
        // payment, whose block it keeps).
        const Block block = std::move(block_);
        block_ = nullptr;
        paidOnly_ = false;
        block(payWay_, "充值成功", std::nullopt);
        return;
    }
    // After a cancel or a failure only a "paid" still reaches the payment: the first word
    // may be another payment's result delivered again, or one any app opened, while the
    // player still pays in the payment app. A later "paid" has the server asked, as every
    // "paid" has.
    if (paidOnly_) {
        foundation::log(foundation::LogLevel::Warning, "VTPay",
                        "a second unpaid result for the payment; ignored");
        return;
    }
    paidOnly_ = true;
    const Block block = block_;
    const bool cancelled = statusText == kCancelled;
    PayError error;
    error.domain = cancelled ? "支付失败,用户取消支付" : "支付失败";
    error.code = status.integerValue();
    error.userInfo = Value::dictionary({{"ErrorInfo", result["memo"]}});
    block(payWay_, cancelled ? "取消充值" : "充值失败", error);
}

}  // namespace channel
