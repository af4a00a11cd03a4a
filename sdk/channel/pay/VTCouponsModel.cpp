#include "sdk/channel/pay/VTCouponsModel.h"

namespace channel {

void VTCouponsModel::initWithDictionary(const foundation::Value& dic) {
    gamename = dic["gamename"];
    coupon_name = dic["coupon_name"];
    av_time = dic["av_time"];
    av = dic["av"];
    gid = dic["gid"];
    cid = dic["cid"].description();
    pay_money = dic["pay_money"].description();
    coupon_money = dic["coupon_money"].description();
}

}  // namespace channel
