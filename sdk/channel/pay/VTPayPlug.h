#pragma once
// The payment bridge: hands the server's signed Alipay order to the payment company's
// client package, and settles the payment when the payment app returns to this app (the
// facade passes the result dictionary of the return URL to setAlipayResultDic).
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
    const Block& block() const { return block_; }

    // Keeps the block (also after it ran) and, for the Alipay pay way, pays.
    void doPay(Block block);
    // Hands the order string to the payment company's client package.
    void Alipay();
    // The payment app's result: "resultStatus" "9000" paid, "6001" cancelled, any other
    // status failed (carried as the error code), "memo" its note.
    void setAlipayResultDic(const foundation::Value& result);

private:
    unsigned long payWay_ = kPayWayAlipay;
    std::shared_ptr<AlipayInfo> alipayInfo_;
    foundation::Value alipayResultDic_;
    Block block_;
};

}  // namespace channel
