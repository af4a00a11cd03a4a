#pragma once
// The envelope every feature model shares: ten head fields, then `menu_info`, whose class
// is the feature's own. A window keeps its menus' models as ZelFeatureModel and casts to
// the feature's class.
#include <memory>

#include "sdk/mall/core/models/ModelMapping.h"

namespace mall {

struct ZelFeatureModel {
    virtual ~ZelFeatureModel() = default;
    Text rule_1;  // the feature's top tip line
    Text rule_2;  // the feature's rule text
    Text rule_3;  // shown by no feature
    Text ID;      // from "id"
    Text game_id;
    Text title;
    Text role_id;
    long day_gift_get = 0;  // 0: today's daily gift can still be claimed
    Text menu_id;           // decimal text; features build countdown keys and event data from it
    Text server_id;
    static const ModelFields<ZelFeatureModel>& fields();
};

template <class Info>
struct ZelFeatureModelOf : ZelFeatureModel {
    std::shared_ptr<Info> menu_info;  // null when the reply has none
    static const ModelFields<ZelFeatureModelOf>& fields() {
        static const auto table = ModelFields<ZelFeatureModelOf>()
                                      .include(ZelFeatureModel::fields())
                                      .object("menu_info", &ZelFeatureModelOf::menu_info);
        return table;
    }
};

}  // namespace mall
