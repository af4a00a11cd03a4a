#include "sdk/channel/usercentre/VTSuCouponModel.h"

namespace channel {

using foundation::Value;

std::shared_ptr<VTSuCouponModel> VTSuCouponModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTSuCouponModel>();
    if (!dic["cid"].isNothing()) m->setCid(dic["cid"]);
    m->setCoupon_money(replyText(dic, "coupon_money"));
    m->setPay_money(replyText(dic, "pay_money"));
    m->setGamename(replyText(dic, "gamename"));
    m->setTime(replyText(dic, "time"));
    m->setEnd_time(replyText(dic, "end_time"));
    m->setIs_get(replyText(dic, "is_get"));
    return m;
}

Value VTSuCouponModel::cidText() const {
    // A boolean is no id: true would go out as voucher 1.
    if (!foundation::isPlainNumber(cid_) && !cid_.isString()) return Value();
    return Value(std::to_string(cid_.longLongValue()));
}

}  // namespace channel
