/*
 * Builds the head-field table that every feature model shares, once, on the first call.
 * ZelFeatureModelOf includes it before its menu_info entry, so the head fields are read first.
 */
#include "sdk/mall/core/models/FeatureModel.h"

namespace mall {

// The five id fields take a number as text, so 15 gives "15", while an empty string leaves them
// unset. day_gift_get takes 0 or "0" alike.
const ModelFields<ZelFeatureModel>& ZelFeatureModel::fields() {
    static const auto table = ModelFields<ZelFeatureModel>()
                                  .text("rule_1", &ZelFeatureModel::rule_1)
                                  .text("rule_2", &ZelFeatureModel::rule_2)
                                  .text("rule_3", &ZelFeatureModel::rule_3)
                                  .id("id", &ZelFeatureModel::ID)
                                  .id("game_id", &ZelFeatureModel::game_id)
                                  .text("title", &ZelFeatureModel::title)
                                  .id("role_id", &ZelFeatureModel::role_id)
                                  .integer("day_gift_get", &ZelFeatureModel::day_gift_get)
                                  .id("menu_id", &ZelFeatureModel::menu_id)
                                  .id("server_id", &ZelFeatureModel::server_id);
    return table;
}

}  // namespace mall
