#pragma once
// The payment bridge: hands the server's signed Alipay order to the payment company's
// client package, and hands the payment app's result on when it returns to this app (the
// facade passes the result dictionary of the return URL to setAlipayResultDic).
//
// A result applies to the payment now out: its first result goes to its block; a "paid"
// lets the block go. After a cancel or a failure the block still takes one "paid" (the
// first word may not have been this payment's: a repeated or forged result while the
// player still pays), and nothing else. A result with no payment out (one delivered again,
// a return URL another app opened, or the payment app's word on an order the player left
// with it) is kept; a "paid" among them goes to the pay centre's orders it may be for
// (PayCentreOrder::paymentAppSaysPaid), any other is ignored. The return URL carries no
// order and anyone can open it, so a "paid" result is only the payment app's word: the pay
// centre has the server confirm it before anyone is told paid.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/pay/PayError.h"

namespace channel {

class VTPayPlug {
public:
    // (pay way, message, error or none for a paid order).
    using Block = std::function<void(unsigned long payWay, const std::string& message,
                                     const std::optional<PayError>& error)>;

    static constexpr unsigned long kPayWayAlipay = 0;
    static constexpr const char* kPaid = "9000";
    static constexpr const char* kCancelled = "6001";

    static std::shared_ptr<VTPayPlug> sharedInstance();
    // Tests: drops the shared bridge.
    static void reset();

    // The URL scheme through which the payment app returns: "VortaAliPayScheme" followed by
    // the game id.
    static std::string returnScheme();

    unsigned long payWay() const { return payWay_; }
    void setPayWay(unsigned long v) { payWay_ = v; }
    const std::shared_ptr<AlipayInfo>& alipayInfo() const { return alipayInfo_; }
    void setAlipayInfo(std::shared_ptr<AlipayInfo> v) { alipayInfo_ = std::move(v); }
    const foundation::Value& alipayResultDic() const { return alipayResultDic_; }
    // The block of the payment now out; none once its "paid" came.
    const Block& block() const { return block_; }

    // Keeps the block for the payment's result and, for the Alipay pay way, pays.
    void doPay(Block block);
    // Hands the order string to the payment company's client package.
    void Alipay();
    // The payment app's result: "resultStatus" "9000" paid, "6001" cancelled, any other
    // status failed (carried as the error code), "memo" its note. It goes to the block of
    // the payment out: a "paid" lets it go first; after a cancel or failure the block
    // takes only a "paid". A "paid" with no payment out goes to the pay centre's orders.
    void setAlipayResultDic(const foundation::Value& result);

private:
    unsigned long payWay_ = kPayWayAlipay;
    std::shared_ptr<AlipayInfo> alipayInfo_;
    foundation::Value alipayResultDic_;
    Block block_;
    // The payment out had its cancel or failure: only a "paid" still reaches it.
    bool paidOnly_ = false;
};

}  // namespace channel
