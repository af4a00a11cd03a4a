#pragma once
// The records of the red-dot reply ("/boot/redlist"): one entry per menu.
#include <memory>
#include <vector>

#include "sdk/mall/core/models/ModelMapping.h"

namespace mall {

struct ZelRedlistItem {
    Text menu_id;
    long red_status = 0;  // non-zero: the menu row shows its red-dot hint
    static const ModelFields<ZelRedlistItem>& fields();
};

struct ZelRedlist {
    std::vector<std::shared_ptr<ZelRedlistItem>> list;
    static const ModelFields<ZelRedlist>& fields();
};

struct ZelRedlistData {
    std::shared_ptr<ZelRedlist> data;
    static const ModelFields<ZelRedlistData>& fields();
};

}  // namespace mall
