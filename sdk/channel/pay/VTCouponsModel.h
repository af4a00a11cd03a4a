#pragma once
// One voucher of the voucher picker, from the server's dictionary. The voucher id is kept
// as the id the payment names (ReplyIds: none for a double that may have lost digits, a
// boolean, a container or a missing one) and the two amounts as their texts (a number
// becomes its shortest decimal text, a boolean or a container nothing); the other fields
// are kept as they came.
#include <string>

#include "platform/foundation/Value.h"

namespace channel {

class VTCouponsModel {
public:
    VTCouponsModel() = default;
    explicit VTCouponsModel(const foundation::Value& dic) { initWithDictionary(dic); }
    void initWithDictionary(const foundation::Value& dic);

    foundation::Value gamename, coupon_name, av_time, av, gid;
    std::string cid;           // voucher id; empty when the reply gave none the client holds exactly
    std::string pay_money;     // the order amount from which it applies
    std::string coupon_money;  // the amount it takes off

    // Whether it may be used for this order (av is the text "1"), and named to the server:
    // a voucher without an id would take its amount off a payment that names no voucher.
    bool isUsable() const { return av.isString() && av.asString() == "1" && !cid.empty(); }
    // Bound to one game (gid read as an integer is not 0), else usable for every game.
    bool isDedicated() const { return gid.intValue() != 0; }
};

}  // namespace channel
