#pragma once
// The records of the mall's boot cycle: the menu catalogue inside the app and its
// entries, the boot reply's switched-on menus and level ranges, the online report's
// popup items and the level reply of the limited-purchase popup.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

// One menu of a window: its id and title from the catalogue, and the two pieces of row
// state the windows' menus keep on it.
struct ZelJHMenuItem {
    Text menu_id;
    Text menu_name;
    ui::Rect touchRect;     // screen rectangle of the selected menu row
    bool isExpand = false;  // whether the row's level sub-menu is open
    static const ModelFields<ZelJHMenuItem>& fields();

    // The id as text ("" when the entry has none).
    std::string menuId() const { return menu_id.value_or(""); }
};
using ZelJHMenuList = std::vector<std::shared_ptr<ZelJHMenuItem>>;

// The menu map: window type "1" (gift centre), "2" (resource hall), "3" (super discount)
// to its menus.
using ZelJHMenuMap = std::map<std::string, ZelJHMenuList>;

// The catalogue "MenuInfo": every menu each window can offer.
struct ZelJHMenuInfo {
    ZelJHMenuList menuGiftInfo;
    ZelJHMenuList menuHallInfo;
    ZelJHMenuList discountInfo;
    static const ModelFields<ZelJHMenuInfo>& fields();
};

// A menu the server switches on, with the seconds from the login until its boot popup.
struct ZelJHMenu_list {
    Text menu_id;
    long first_times = 0;
    long extend_time = 0;
    static const ModelFields<ZelJHMenu_list>& fields();
};

// The boot reply's data: the switched-on menus in server order and the role-level
// ranges ("min,max") of the limited-purchase popup.
struct ZelJHBootIndex {
    std::vector<std::shared_ptr<ZelJHMenu_list>> menu_list;
    foundation::Value::Array level_list;
    static const ModelFields<ZelJHBootIndex>& fields();

    std::vector<std::string> menuIds() const;
};

// An item of the online report: a menu whose popup the server asks for (is_status 1).
struct ZelJHPopItem {
    Text menu_id;
    long is_status = 0;
    static const ModelFields<ZelJHPopItem>& fields();
};

// The level reply of the limited-purchase popup.
using ZelJHTLFitems = Items;
struct ZelJHTimeLevelModel {
    Text money;
    Text title;
    std::vector<std::shared_ptr<ZelJHTLFitems>> items;
    static const ModelFields<ZelJHTimeLevelModel>& fields();
};

}  // namespace mall
