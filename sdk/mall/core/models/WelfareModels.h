#pragma once
// The models of the welfare features, each the `data` of its menu reply: the
// time-limited gift packages (menu 2), the online-time rewards (8), the holiday rewards
// (10) and the lucky-card flop (19); and the records of the day welfare's coin shop
// (menu 9): a sign-in milestone per element of the "/shop/coins" reply's "gift" array,
// a coin-shop gift per element of "/shop/gift" and a recommended game per element of
// "/shop/index".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/mall/core/models/FeatureModel.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

// A prop of a package, fixed or to choose from; its client state `state` is 1 for a prop
// shown as part of the package, 2 for an optional prop chosen for a slot and 3 for an
// empty slot.
using Fixed_Gift = TCItems;
using Optional_Gift = TCItems;
using OTItems = Items;
using HGItems = Items;
using LFItems = Items;
using ZelJHGiftItems = Items;

// ---- time-limited gift packages, menu 2

struct TLList {
    Text good_id;      // the order's good id and the first part of its remarks
    Text gift_name;    // the order's title
    long is_buy = 0;   // 1: bought
    Text gift_money;   // the order's money
    long optional_num = 0;  // props the player chooses from optional_gift
    long is_all_fixed = 0;  // 1: fixed props, then optional_num slots to fill
    std::vector<std::shared_ptr<Fixed_Gift>> fixed_gift;
    std::vector<std::shared_ptr<Optional_Gift>> optional_gift;
    // Client state, not read from the reply: the slot number ("%ld" of the slot's tag) to
    // the prop chosen for it; lives as long as the record.
    std::map<std::string, std::shared_ptr<Optional_Gift>> temporaryDic;
    static const ModelFields<TLList>& fields();
};

struct TLMenu_Info {
    Text gift_no_name;
    Text day;
    Text gift_no;
    Text name;
    Text cache;
    Text refresh_time;  // seconds until the offer ends, as decimal text
    std::vector<std::shared_ptr<TLList>> list;
    static const ModelFields<TLMenu_Info>& fields();
};

// ---- online-time rewards, menu 8

// A column head: a recharge tier.
struct OTHori_Title {
    Text ID;
    Text title;
    Text contents;
    Text total_money;
    static const ModelFields<OTHori_Title>& fields();
};

// A cell of a row: one recharge tier's reward for the row's online time.
struct OTPay_Rules {
    Text pid;
    long is_open = 0;  // 1: reached
    long is_get = 0;   // 1: claimed
    std::shared_ptr<OTItems> items;  // one item (a JSON object)
    static const ModelFields<OTPay_Rules>& fields();
};

struct OTMenu_InfoList {
    Text tid;  // good id and remarks of the row's claim
    Text title;
    Text contents;
    Text online_times;  // minutes online the row requires
    std::vector<std::shared_ptr<OTPay_Rules>> pay_rules;
    static const ModelFields<OTMenu_InfoList>& fields();
};

struct OTMenu_Info {
    std::vector<std::shared_ptr<OTMenu_InfoList>> list;
    Text online_times;  // the player's minutes online
    Text total_money;   // the player's recharge total
    std::vector<std::shared_ptr<OTHori_Title>> horizontal_title;
    static const ModelFields<OTMenu_Info>& fields();
};

// ---- holiday rewards, menu 10

struct HGProp_List {
    Text ID;  // remarks of the column's claim
    Text contents;
    Text title;
    Text total_money;  // recharge needed
    long is_open = 0;
    long is_get = 0;
    std::vector<std::shared_ptr<HGItems>> items;
    static const ModelFields<HGProp_List>& fields();
};

struct HGList {
    std::vector<std::shared_ptr<HGProp_List>> prop_list;
    Text ID;  // good id of the column claims
    Text contents;
    Text title;
    Text start_time;
    Text end_time;
    static const ModelFields<HGList>& fields();
};

struct HGMenu_Info {
    std::shared_ptr<HGList> list;  // one holiday (a JSON object)
    static const ModelFields<HGMenu_Info>& fields();
};

// ---- lucky-card flop, menu 19: platinum ("bj") and supreme ("zz") tokens

struct LFCoin {
    long bj_coin = 0;
    long zz_coin = 0;
    static const ModelFields<LFCoin>& fields();
};

// Platinum tokens earned by online time; is_get 0 not reached, 1 claimable, 2 claimed.
struct LFTime_rules {
    long online_times = 0;  // minutes
    long get_nums = 0;
    long is_get = 0;
    static const ModelFields<LFTime_rules>& fields();
};

struct LFConfig {
    Text rules;  // shown in the rule popup
    long bj_progress_bar = 0;  // above 0: the supreme token cannot be chosen
    long zz_progress_bar = 0;  // above 0: the platinum token cannot be chosen
    std::vector<std::shared_ptr<LFItems>> bj_items;
    std::vector<std::shared_ptr<LFItems>> zz_items;
    std::shared_ptr<LFItems> bj_items_curr;  // the featured prize while platinum is chosen
    std::shared_ptr<LFItems> zz_items_curr;  // the featured prize while supreme is chosen
    std::vector<std::shared_ptr<LFTime_rules>> online_time_rules;
    static const ModelFields<LFConfig>& fields();
};

// A token offer: platinum at "1" and "10" yuan, supreme at "10" and "100".
struct LFList {
    Text ID;     // the order's good id and remarks
    Text money;  // price in yuan
    Text title;  // "白金令牌" or "至尊令牌"
    Text content;
    std::vector<std::shared_ptr<LFItems>> items;
    static const ModelFields<LFList>& fields();
};

struct LFMenu_Info {
    std::vector<std::shared_ptr<LFList>> list;
    std::shared_ptr<LFCoin> coin;
    std::shared_ptr<LFConfig> config;
    static const ModelFields<LFMenu_Info>& fields();
};

using ZelTimeLimitGiftModel = ZelFeatureModelOf<TLMenu_Info>;  // menu 2
using ZelOnlineTimeModel = ZelFeatureModelOf<OTMenu_Info>;     // menu 8
using ZelHolidayGiftModel = ZelFeatureModelOf<HGMenu_Info>;    // menu 10
using ZelJHLuckFlopModel = ZelFeatureModelOf<LFMenu_Info>;     // menu 19

// ---- the coin shop of the day welfare, menu 9

// A sign-in milestone; gift_status 0 not yet, 1 available now, 2 done.
struct ZelJHShopCoinModel {
    Text gift_id;
    long gift_status = 0;
    Text gift_title;  // shown in the prop tip
    Text gift_desc;
    static const ModelFields<ZelJHShopCoinModel>& fields();
};

struct ZelJHShopGiftModel {
    Text ID;          // the exchange's good id
    long status = 0;  // 1: exchanged
    Text title;
    Text contents;
    Text coins;  // price in mall coins
    std::vector<std::shared_ptr<ZelJHGiftItems>> items;
    static const ModelFields<ZelJHShopGiftModel>& fields();
};

// A recommended game of the voucher list.
struct ZelJHVoucherListModel {
    Text game_name;
    Text game_bigico;  // URL of the game's icon
    Text ID;
    static const ModelFields<ZelJHVoucherListModel>& fields();
};

}  // namespace mall
