#include "sdk/channel/pay/VTCouponsModel.h"

#include "platform/foundation/ReplyIds.h"

namespace channel {
namespace {

// An amount's text: a text as it came, a number as its shortest decimal text; a boolean,
// a null or a container is no amount (true would take 1 yuan off).
std::string amountText(const foundation::Value& v) {
    if (v.isString()) return v.asString();
    if (v.isInteger() || v.isDouble()) return v.description();
    return {};
}

}  // namespace

void VTCouponsModel::initWithDictionary(const foundation::Value& dic) {
    gamename = dic["gamename"];
    coupon_name = dic["coupon_name"];
    av_time = dic["av_time"];
    av = dic["av"];
    gid = dic["gid"];
    cid = foundation::replyId(dic["cid"]).value_or("");
    pay_money = amountText(dic["pay_money"]);
    coupon_money = amountText(dic["coupon_money"]);
}

}  // namespace channel
