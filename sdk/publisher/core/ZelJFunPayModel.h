#pragma once
// An order as the game (or the props mall) places it: a flat record of texts filled
// from JSON.
#include <memory>
#include <string>
#include <string_view>

#include "sdk/publisher/core/TextRecord.h"

// The fields in declared order; the JSON keys are the field names.
#define ZEL_PAY_FIELDS(X)                     \
    X(good_id, setGood_id)                    \
    X(good_name, setGood_name)                \
    X(role_id, setRole_id)                    \
    X(superrole_id, setSuperrole_id)          \
    X(game_order_sn, setGame_order_sn)        \
    X(package, setPackage)                    \
    X(money, setMoney)                        \
    X(service_id, setService_id)              \
    X(service_name, setService_name)          \
    X(role_name, setRole_name)                \
    X(role_level, setRole_level)              \
    X(platform_id, setPlatform_id)            \
    X(super_user_id, setSuper_user_id)        \
    X(remark, setRemark)                      \
    X(superOrderID, setSuperOrderID)

namespace publisher {

class ZelJFunPayModel : public TextRecord<ZelJFunPayModel> {
public:
    // money: the amount as the game gives it; package: never filled here (the order
    // request sends the bundle identifier itself); superOrderID: the publisher server's
    // order id, set from the order reply.
    PUBLISHER_RECORD_FIELDS(ZEL_PAY_FIELDS)

public:
    // Whether the props mall placed the order (the facade's own mark, never read from the
    // order's JSON): its results are the mall's, whatever its bill number says.
    bool forMall() const { return forMall_; }
    void setForMall(bool v) { forMall_ = v; }

private:
    bool forMall_ = false;
};

// A record of the same fields that nothing in the app creates.
using ZelJSuperPayModel = ZelJFunPayModel;

}  // namespace publisher
