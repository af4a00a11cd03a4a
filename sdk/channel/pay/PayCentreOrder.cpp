#include "sdk/channel/pay/PayCentreOrder.h"

#include "platform/foundation/Log.h"

namespace channel {

PayCentreOrder& PayCentreOrder::shared() {
    static PayCentreOrder order;
    return order;
}

void PayCentreOrder::open(std::string roleid_, std::string serviceID, std::string money, std::string extend,
                          std::string name, std::string desc, Success success, Failed failed) {
    roleid = std::move(roleid_);
    ServiceID = std::move(serviceID);
    aliPayMoney = std::move(money);
    realMoney = aliPayMoney;
    afterCouponMoney = aliPayMoney;
    cpExtend = std::move(extend);
    productName = std::move(name);
    productDesc = std::move(desc);
    cid = foundation::Value();
    success_ = std::move(success);
    failed_ = std::move(failed);
    reported_ = false;
}

void PayCentreOrder::clearWorkings() {
    realMoney.clear();
    afterCouponMoney.clear();
    cid = foundation::Value();
}

void PayCentreOrder::reportSuccess(const foundation::Value& message) {
    if (reported_) {
        foundation::log(foundation::LogLevel::Warning, "VTPay", "order already settled; outcome dropped");
        return;
    }
    reported_ = true;
    // The block may open a new order: call a copy.
    auto block = success_;
    if (block) block(message, aliPayMoney);
}

void PayCentreOrder::reportFailure(const foundation::Value& message, const foundation::Value& code) {
    if (reported_) {
        foundation::log(foundation::LogLevel::Warning, "VTPay", "order already settled; outcome dropped");
        return;
    }
    reported_ = true;
    auto block = failed_;
    if (block) block(message, code, aliPayMoney);
}

}  // namespace channel
