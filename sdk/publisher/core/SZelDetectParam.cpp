/*
 * Validates and normalises role and order records before they are sent. Each check walks a static
 * table that pairs a getter with an error text. Table order decides which message the player sees
 * when several fields are blank. The handlers change the shared record in place and return the
 * same pointer.
 */
#include "sdk/publisher/core/SZelDetectParam.h"

#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/HUD.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace publisher {
namespace {

// A pointer to a const getter that returns a string reference, so one helper can walk the field
// tables of either record type.
template <class Record>
struct RequiredField {
    const std::string& (Record::*read)() const;
    const char* message;
};

// Shows the message of the first blank field; a missing record stops at the first.
template <class Record, std::size_t N>
bool firstBlankShown(const std::shared_ptr<Record>& record, const RequiredField<Record> (&fields)[N]) {
    for (const auto& field : fields) {
        // A null record fails on the first table entry: the first field's message is shown and the
        // result is true.
        if (!record || ZelJHFunDataFormat::isBlankString(((*record).*field.read)())) {
            ui::HUD::showErrorWithStatus(field.message);
            return true;
        }
    }
    return false;
}

// The text's leading integer, as a C integer conversion reads it (none reads 0).
bool integerValueIsZero(const std::string& text) { return foundation::Value(text).intValue() == 0; }

}  // namespace

bool SZelDetectParam::zel_detectContainsEmptyString(const std::shared_ptr<ZelJSuperRoleModel>& role) const {
    using R = ZelJSuperRoleModel;
    // A function-local static, built once on the first call and reused afterwards.
    static const RequiredField<R> fields[] = {
        {&R::super_user_id, "未检测到您的登录信息"},
        {&R::service_id, "区服ID为空"},
        {&R::service_name, "区服名称为空"},
        {&R::role_name, "角色名为空"},
        {&R::role_level, "角色等级为空"},
        {&R::game_id, "填入的游戏ID有误"},
        {&R::role_id, "角色ID为空"},
        {&R::platform_id, "未检测到您的初始化信息"},
    };
    return firstBlankShown(role, fields);
}

std::shared_ptr<ZelJSuperRoleModel> SZelDetectParam::zel_handleRoleParam(std::shared_ptr<ZelJSuperRoleModel> role) const {
    // A null role is returned as is, with no defaults applied.
    if (!role) return role;
    auto blank = [](const std::string& text) { return ZelJHFunDataFormat::isBlankString(text); };
    if (blank(role->power_value())) role->setPower_value("1");
    // Example: experience "0" or "abc" reads as 0 and becomes "1"; "5xp" reads as 5 and is kept.
    if (blank(role->experience()) || integerValueIsZero(role->experience())) role->setExperience("1");
    // A blank describe is replaced with the empty string, so later code sees "" instead of
    // whatever blank text came in.
    if (blank(role->describe())) role->setDescribe("");
    if (blank(role->money()) || integerValueIsZero(role->money())) role->setMoney("1");
    return role;
}

bool SZelDetectParam::zel_detectPayContainsEmptyString(const std::shared_ptr<ZelJFunPayModel>& order) const {
    using P = ZelJFunPayModel;
    static const RequiredField<P> fields[] = {
        {&P::role_id, "role_id为空"},
        {&P::superrole_id, "未检测到您的角色信息"},
        {&P::super_user_id, "未检测到您的登录信息"},
        {&P::good_id, "商品ID为空"},
        {&P::good_name, "商品名称为空"},
        {&P::platform_id, "未检测到您的初始化信息"},
        {&P::game_order_sn, "订单号为空"},
        {&P::money, "支付金额为空"},
        {&P::service_id, "区服id为空"},
        {&P::service_name, "区服名称为空"},
        {&P::role_name, "角色名为空"},
    };
    return firstBlankShown(order, fields);
}

std::shared_ptr<ZelJFunPayModel> SZelDetectParam::zel_handlePayParam(std::shared_ptr<ZelJFunPayModel> order,
                                                                     const std::shared_ptr<ZelJSuperRoleModel>&) const {
    // A null order is returned as null; otherwise only a blank remark is touched.
    if (order && ZelJHFunDataFormat::isBlankString(order->remark())) order->setRemark("");
    return order;
}

}  // namespace publisher
