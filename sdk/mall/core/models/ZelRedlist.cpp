#include "sdk/mall/core/models/ZelRedlist.h"

namespace mall {

const ModelFields<ZelRedlistItem>& ZelRedlistItem::fields() {
    static const auto table = ModelFields<ZelRedlistItem>()
                                  .id("menu_id", &ZelRedlistItem::menu_id)
                                  .integer("red_status", &ZelRedlistItem::red_status);
    return table;
}

const ModelFields<ZelRedlist>& ZelRedlist::fields() {
    static const auto table = ModelFields<ZelRedlist>().objects("list", &ZelRedlist::list);
    return table;
}

const ModelFields<ZelRedlistData>& ZelRedlistData::fields() {
    static const auto table = ModelFields<ZelRedlistData>().object("data", &ZelRedlistData::data);
    return table;
}

std::optional<bool> redDotShown(const std::vector<std::shared_ptr<ZelRedlistItem>>& list,
                                const std::string& menuId) {
    std::optional<bool> shown;
    for (const auto& item : list)
        if (item && item->menu_id.value_or("") == menuId) shown = item->red_status != 0;
    return shown;
}

}  // namespace mall
