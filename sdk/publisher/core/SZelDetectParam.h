#pragma once
// The field checks before a role report or an order: each check stops at the first
// required field that is blank and shows its message on the HUD; the handlers then fill
// the defaults of the optional fields.
#include <memory>

#include "sdk/publisher/core/ZelJFunPayModel.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace publisher {

class SZelDetectParam {
public:
    // True after showing the message of the first blank field (a missing record stops
    // at the first field); false when none is blank.
    bool zel_detectContainsEmptyString(const std::shared_ptr<ZelJSuperRoleModel>& role) const;
    // The same record with power_value, experience and money "1" where blank (money and
    // experience also where their integer value is 0) and describe "" where blank.
    std::shared_ptr<ZelJSuperRoleModel> zel_handleRoleParam(std::shared_ptr<ZelJSuperRoleModel> role) const;

    bool zel_detectPayContainsEmptyString(const std::shared_ptr<ZelJFunPayModel>& order) const;
    // The same order with remark "" where blank; the role is not read.
    std::shared_ptr<ZelJFunPayModel> zel_handlePayParam(std::shared_ptr<ZelJFunPayModel> order,
                                                        const std::shared_ptr<ZelJSuperRoleModel>& role) const;
};

}  // namespace publisher
