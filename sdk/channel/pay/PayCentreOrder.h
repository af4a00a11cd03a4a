#pragma once
// The one open order of the pay centre, shared by the opening call and the screen: the
// game's order texts, the amounts the screen works out, the chosen voucher and the two
// outcome blocks. Opening the pay centre again replaces it whole.
//
// An order reports at most one outcome: the first report wins, later ones (a result that
// arrives after the order was settled) are dropped.
#include <functional>
#include <string>

#include "platform/foundation/Value.h"

namespace channel {

class PayCentreOrder {
public:
    // (message, money): money is the order money as the game passed it.
    using Success = std::function<void(const foundation::Value& message, const std::string& money)>;
    // (message, code, money): the code is a text, or the server's value as it came.
    using Failed =
        std::function<void(const foundation::Value& message, const foundation::Value& code, const std::string& money)>;

    static PayCentreOrder& shared();

    // Replaces the order: amounts due start at the money, no voucher, nothing reported.
    void open(std::string roleid, std::string serviceID, std::string aliPayMoney, std::string cpExtend,
              std::string productName, std::string productDesc, Success success, Failed failed);
    // Clears what the screen worked out (amounts and voucher) when it closes.
    void clearWorkings();

    void reportSuccess(const foundation::Value& message);
    void reportFailure(const foundation::Value& message, const foundation::Value& code);
    bool hasReported() const { return reported_; }

    std::string roleid, ServiceID, aliPayMoney, realMoney, afterCouponMoney, cpExtend, productName, productDesc;
    foundation::Value cid;  // the chosen voucher's id, nil for none

private:
    Success success_;
    Failed failed_;
    bool reported_ = false;
};

}  // namespace channel
