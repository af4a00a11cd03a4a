#include "sdk/channel/usercentre/VTSuCouponModel.h"

#include "platform/foundation/PlainNumber.h"
#include "platform/foundation/ReplyIds.h"

namespace channel {

using foundation::Value;

namespace {
// The digits a voucher id may have at most (those of a 64-bit number).
constexpr std::size_t kMaxIdDigits = 19;
}  // namespace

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
    // Only a whole number above 0, sent as a number or as its digits, names one voucher: a
    // boolean, a fraction (35.7) or a word ("abc") would go out as another id, and "0"
    // asks for every voucher.
    std::string digits;
    if (foundation::isPlainNumber(cid_)) {
        digits = foundation::replyId(cid_).value_or(std::string());
    } else if (cid_.isString()) {
        digits = cid_.asString();
    }
    if (digits.empty() || digits.size() > kMaxIdDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.find_first_not_of('0') == std::string::npos)
        return Value();
    return Value(digits.substr(digits.find_first_not_of('0')));
}

}  // namespace channel
