#pragma once
// The models of the resource hall's five features, each the `data` of its menu reply:
// the resource cabinet (menu 11) and the sponsor VIP offers (14), the welfare turntable
// (12), the super turntable (13) and the buy-gift turntable (15).
#include <memory>
#include <vector>

#include "sdk/mall/core/models/FeatureModel.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

// One offer of the resource cabinet or the sponsor VIP offers.
struct RPList {
    long is_open = 0;     // 1: activated, its daily rewards can be claimed
    long free_times = 0;  // seconds of the offer's countdown while neither activated nor bought
    Text ID;              // offer id: good id and remarks of its claim and order
    Text title;
    Text rule_content;
    Text money;     // activation price in yuan
    Text prop_img;  // URL of the offer's picture
    Text game_coin;
    long welfare_nums = 0;
    long super_welfare_nums = 0;
    long prop_get = 0;  // 1: today's rewards of an activated offer are claimed
    long is_buy = 0;    // 1: bought
    std::vector<std::shared_ptr<RPFree_Items>> free_items;  // granted at once on activation
    std::vector<std::shared_ptr<RPItems>> items;            // claimable every day
    static const ModelFields<RPList>& fields();
};

struct RPMenu_Info {
    std::vector<std::shared_ptr<RPList>> list;  // the offers, in display order
    static const ModelFields<RPMenu_Info>& fields();
};

struct WTMenu_Info {
    Text title;
    Text rule_content;
    long welfare_nums = 0;                         // draws left
    std::vector<std::shared_ptr<WTItems>> items;   // the wheel's slots, in order
    std::shared_ptr<WTRareItems> rare_items;       // shown in the wheel's centre
    static const ModelFields<WTMenu_Info>& fields();
};

struct STMenu_Info {
    Text title;
    Text rule_content;
    long super_welfare_nums = 0;      // draws left
    long extra_items_nums = 0;        // draws needed for the centre prize
    long super_welfare_nums_use = 0;  // draws made towards it
    std::shared_ptr<Select_Extra_Items> select_extra_items;  // the centre prize
    std::vector<std::shared_ptr<STItems>> items;
    static const ModelFields<STMenu_Info>& fields();
};

// A count reward of the buy-gift turntable.
struct BTRules {
    Text ID;            // good id of the count-reward claim
    Text online_times;  // minutes online it needs; unset: the reward is immediate
    long get_nums = 0;  // draws it grants
    long is_open = 0;   // 1: reached
    long is_get = 0;    // 1: claimed
    static const ModelFields<BTRules>& fields();
};

struct BTList {
    Text ID;
    Text title;
    Text content;
    long bugs_nums = 0;  // draws left
    std::vector<std::shared_ptr<BTRules>> rules;
    std::vector<std::shared_ptr<BTItems>> items;
    std::shared_ptr<BTRareItems> rare_items;
    static const ModelFields<BTList>& fields();
};

struct BTMenu_Info {
    std::shared_ptr<BTList> list;  // one object, not an array
    static const ModelFields<BTMenu_Info>& fields();
};

using ZelResourcesPropsModel = ZelFeatureModelOf<RPMenu_Info>;  // menus 11 and 14
using ZelTurnTablePropsModel = ZelFeatureModelOf<WTMenu_Info>;  // menu 12
using ZelSuperTurnTableModel = ZelFeatureModelOf<STMenu_Info>;  // menu 13
using ZelBugTurnTableModel = ZelFeatureModelOf<BTMenu_Info>;    // menu 15

}  // namespace mall
