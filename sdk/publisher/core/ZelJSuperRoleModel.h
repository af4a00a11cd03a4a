#pragma once
// The player's role as the game reports it: a flat record of texts filled from JSON.
// It is also the props mall's current role.
#include <memory>
#include <string>
#include <string_view>

#include "sdk/publisher/core/TextRecord.h"

// The fields in declared order; the JSON keys are the field names.
#define ZEL_ROLE_FIELDS(X)                    \
    X(power_value, setPower_value)            \
    X(super_user_id, setSuper_user_id)        \
    X(role_id, setRole_id)                    \
    X(superrole_id, setSuperrole_id)          \
    X(game_id, setGame_id)                    \
    X(service_id, setService_id)              \
    X(service_name, setService_name)          \
    X(role_name, setRole_name)                \
    X(role_level, setRole_level)              \
    X(describe, setDescribe)                  \
    X(money, setMoney)                        \
    X(experience, setExperience)              \
    X(platform_id, setPlatform_id)

namespace publisher {

class ZelJSuperRoleModel : public TextRecord<ZelJSuperRoleModel> {
public:
    // power_value: combat power ("rank" from the game); role_id: the game's own role id
    // ("userId" from the game); superrole_id: the publisher server's role id, from the
    // role-report reply.
    PUBLISHER_RECORD_FIELDS(ZEL_ROLE_FIELDS)
};

// A record of the same fields that nothing in the app creates.
using ZelJHFunRoleModel = ZelJSuperRoleModel;

// The role, or an empty record when there is none.
inline const ZelJSuperRoleModel& roleOrEmpty(const std::shared_ptr<ZelJSuperRoleModel>& role) {
    static const ZelJSuperRoleModel empty;
    return role ? *role : empty;
}

}  // namespace publisher
