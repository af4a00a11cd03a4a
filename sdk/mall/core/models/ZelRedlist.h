#pragma once
// The records of the red-dot reply ("/boot/redlist"): one entry per menu.
#include <memory>
#include <optional>
#include <string>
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

// The red dot of a menu by the list: the last entry for the menu decides (shown when its
// status is not 0); none when the list has no entry for it.
std::optional<bool> redDotShown(const std::vector<std::shared_ptr<ZelRedlistItem>>& list,
                                const std::string& menuId);

}  // namespace mall
