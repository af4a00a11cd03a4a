#include "sdk/mall/core/models/ZelJHBootModels.h"

namespace mall {

const ModelFields<ZelJHMenuItem>& ZelJHMenuItem::fields() {
    static const auto table = ModelFields<ZelJHMenuItem>()
                                  .id("menu_id", &ZelJHMenuItem::menu_id)
                                  .text("menu_name", &ZelJHMenuItem::menu_name);
    return table;
}

const ModelFields<ZelJHMenuInfo>& ZelJHMenuInfo::fields() {
    static const auto table = ModelFields<ZelJHMenuInfo>()
                                  .objects("menuGiftInfo", &ZelJHMenuInfo::menuGiftInfo)
                                  .objects("menuHallInfo", &ZelJHMenuInfo::menuHallInfo)
                                  .objects("discountInfo", &ZelJHMenuInfo::discountInfo);
    return table;
}

const ModelFields<ZelJHMenu_list>& ZelJHMenu_list::fields() {
    static const auto table = ModelFields<ZelJHMenu_list>()
                                  .id("menu_id", &ZelJHMenu_list::menu_id)
                                  .integer("first_times", &ZelJHMenu_list::first_times)
                                  .integer("extend_time", &ZelJHMenu_list::extend_time);
    return table;
}

const ModelFields<ZelJHBootIndex>& ZelJHBootIndex::fields() {
    static const auto table = ModelFields<ZelJHBootIndex>()
                                  .objects("menu_list", &ZelJHBootIndex::menu_list)
                                  .values("level_list", &ZelJHBootIndex::level_list);
    return table;
}

std::vector<std::string> ZelJHBootIndex::menuIds() const {
    std::vector<std::string> ids;
    for (const auto& menu : menu_list) ids.push_back(menu->menu_id.value_or(""));
    return ids;
}

const ModelFields<ZelJHPopItem>& ZelJHPopItem::fields() {
    static const auto table = ModelFields<ZelJHPopItem>()
                                  .id("menu_id", &ZelJHPopItem::menu_id)
                                  .integer("is_status", &ZelJHPopItem::is_status);
    return table;
}

const ModelFields<ZelJHTimeLevelModel>& ZelJHTimeLevelModel::fields() {
    static const auto table = ModelFields<ZelJHTimeLevelModel>()
                                  .text("money", &ZelJHTimeLevelModel::money)
                                  .text("title", &ZelJHTimeLevelModel::title)
                                  .objects("items", &ZelJHTimeLevelModel::items);
    return table;
}

}  // namespace mall
