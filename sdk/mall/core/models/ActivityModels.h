#pragma once
// The models of the gift-centre and activity features, each the `data` of its menu reply:
// ZelJHPropsModel (privilege levels 3, 4 and 5, limited purchase 7, day welfare 9, large
// bill 18), ZelTotalChargeModel (cumulative recharge 6) and ZelJHInfiniteRechargeModel
// (infinite recharge 20).
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"
#include "sdk/mall/core/models/FeatureModel.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

// One entry: a privilege level (menus 3, 4, 5) or an offer (7, 18).
struct List {
    Text good_id;         // goods id of a limited-purchase offer
    long lost_time = 0;   // seconds left of a limited-purchase offer
    Text money;           // price of a limited-purchase offer in yuan
    Text pay_money;       // price of a large-bill offer
    Text good_name;
    Text good_desc;
    long is_buy = 0;        // 1: bought
    long refresh_time = 0;  // seconds left of the entry's countdown
    long is_get = 0;        // 1: the level's reward is claimed
    Text content;
    Text ID;           // level id of the privilege claims; goods id of a large-bill order
    Text total_money;  // recharge threshold of a privilege level
    Text title;
    long is_open = 0;  // 1: the level is reached
    std::vector<std::shared_ptr<Items>> items;
    // Client state of a limited-purchase offer: when its sale ends on the platform clock
    // (lost_time from the first binding of the reply that sent it), and whether its end
    // was reported. Every row that shows the offer counts down to that one end.
    std::optional<double> sale_end;
    bool sale_end_reported = false;
    static const ModelFields<List>& fields();
};

struct Menu_Info {
    long get_nums = 0;
    Text total_money;  // the player's recharge total
    std::vector<std::shared_ptr<List>> list;
    static const ModelFields<Menu_Info>& fields();
};

// One reward tier of a cumulative-recharge tab.
struct TCSBList {
    Text full_id;  // good id of the tier claim
    Text content;
    Text total_money;  // recharge that unlocks the tier
    Text title;
    Text sendertitle;  // client state: the title of the tab holding the tier
    long is_get = 0;   // 1: claimed
    long is_open = 0;  // 1: reached
    std::vector<std::shared_ptr<TCItems>> items;
    static const ModelFields<TCSBList>& fields();
};

// One tab (recharge period) of the cumulative recharge.
struct TCList {
    Text content;      // the tab's rule text
    Text ID;           // remarks of the tier claims
    Text total_money;  // the player's recharge in this period
    Text title;
    long refresh_time = 0;  // seconds until the period ends
    long day_nums = 0;
    std::vector<std::shared_ptr<TCSBList>> list;
    static const ModelFields<TCList>& fields();
};

struct TCMenu_Info {
    Text total_money;
    std::vector<std::shared_ptr<TCList>> list;
    static const ModelFields<TCMenu_Info>& fields();
};

// Chances earned by online time.
struct IRTime_rules {
    long online_times = 0;  // minutes online
    long get_nums = 0;      // chances granted
    long is_get = 0;        // state 0, 1 or 2
    static const ModelFields<IRTime_rules>& fields();
};

// Chances earned by recharging.
struct IRPay_rules {
    long total_money = 0;  // yuan recharged
    long get_nums = 0;
    long is_get = 0;
    static const ModelFields<IRPay_rules>& fields();
};

struct IRConfig {
    Text title;
    Text content;
    Text rules;                              // shown in the rule popup
    foundation::Value::Array money_list;     // the amounts on the wheel, as received
    long select_money = 0;
    std::vector<std::shared_ptr<IRTime_rules>> online_time_rules;
    std::vector<std::shared_ptr<IRPay_rules>> pay_rules;
    long nums = 0;  // chances left
    static const ModelFields<IRConfig>& fields();
};

struct IRMenu_Info {
    std::shared_ptr<IRConfig> config;
    static const ModelFields<IRMenu_Info>& fields();
};

using ZelJHPropsModel = ZelFeatureModelOf<Menu_Info>;                // menus 3, 4, 5, 7, 9, 18
using ZelTotalChargeModel = ZelFeatureModelOf<TCMenu_Info>;          // menu 6
using ZelJHInfiniteRechargeModel = ZelFeatureModelOf<IRMenu_Info>;   // menu 20

}  // namespace mall
