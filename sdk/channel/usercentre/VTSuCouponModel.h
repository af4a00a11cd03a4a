#pragma once
// One voucher of the user centre's voucher pages (the claim page and the player's own
// vouchers). Texts keep the reply's value (a number becomes its decimal text); a missing
// key leaves the property nil, which shows as an empty text.
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel {

class VTSuCouponModel {
public:
    // Null when the element is not a dictionary.
    static std::shared_ptr<VTSuCouponModel> modelWithDic(const foundation::Value& dic);

    // The voucher id as a decimal text, nil when the record has no valid id (a whole
    // number above 0, or its digits): such a voucher is not claimable.
    foundation::Value cidText() const;
    // Whether the voucher was claimed (`is_get` reads true).
    bool isGot() const { return is_get_.boolValue(); }

    CHANNEL_REPLY_PROPERTY(cid, setCid)  // kept as received
    CHANNEL_REPLY_PROPERTY(coupon_money, setCoupon_money)
    CHANNEL_REPLY_PROPERTY(pay_money, setPay_money)
    CHANNEL_REPLY_PROPERTY(gamename, setGamename)
    CHANNEL_REPLY_PROPERTY(time, setTime)
    CHANNEL_REPLY_PROPERTY(end_time, setEnd_time)
    CHANNEL_REPLY_PROPERTY(is_get, setIs_get)
};

}  // namespace channel
