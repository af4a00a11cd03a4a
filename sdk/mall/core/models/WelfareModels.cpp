/*
 * Builds the read tables of the welfare models, each a function-local static made on the first
 * call to fields() and then returned by reference. Each table binds JSON keys to members by kind:
 * integer, id, text, one nested object or an array of objects. The menu-level tables for
 * TLMenu_Info, OTMenu_Info, HGMenu_Info and LFMenu_Info are the entry points and reach the list,
 * rule and config records through object and array bindings, while the three coin-shop tables
 * stand alone, one record per element of their reply's array.
 */
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

const ModelFields<TLList>& TLList::fields() {
    // The id key here is "good_id"; fixed_gift and optional_gift hold the same prop type and
    // differ only by key. temporaryDic has no entry in the table.
    static const auto table = ModelFields<TLList>()
                                  .id("good_id", &TLList::good_id)
                                  .text("gift_name", &TLList::gift_name)
                                  .integer("is_buy", &TLList::is_buy)
                                  .text("gift_money", &TLList::gift_money)
                                  .integer("optional_num", &TLList::optional_num)
                                  .integer("is_all_fixed", &TLList::is_all_fixed)
                                  .objects("fixed_gift", &TLList::fixed_gift)
                                  .objects("optional_gift", &TLList::optional_gift);
    return table;
}

const ModelFields<TLMenu_Info>& TLMenu_Info::fields() {
    // Every scalar here is text, including refresh_time's seconds, so a countdown must parse it,
    // e.g. "3600" for one hour.
    static const auto table = ModelFields<TLMenu_Info>()
                                  .text("gift_no_name", &TLMenu_Info::gift_no_name)
                                  .text("day", &TLMenu_Info::day)
                                  .text("gift_no", &TLMenu_Info::gift_no)
                                  .text("name", &TLMenu_Info::name)
                                  .text("cache", &TLMenu_Info::cache)
                                  .text("refresh_time", &TLMenu_Info::refresh_time)
                                  .objects("list", &TLMenu_Info::list);
    return table;
}

const ModelFields<OTHori_Title>& OTHori_Title::fields() {
    // A column head of the online-time grid; all four values are read as text or id, none as
    // integers.
    static const auto table = ModelFields<OTHori_Title>()
                                  .id("id", &OTHori_Title::ID)
                                  .text("title", &OTHori_Title::title)
                                  .text("contents", &OTHori_Title::contents)
                                  .text("total_money", &OTHori_Title::total_money);
    return table;
}

const ModelFields<OTPay_Rules>& OTPay_Rules::fields() {
    // The key "pid" lands in pid, and "items" is bound as one object although the key is plural.
    static const auto table = ModelFields<OTPay_Rules>()
                                  .id("pid", &OTPay_Rules::pid)
                                  .integer("is_open", &OTPay_Rules::is_open)
                                  .integer("is_get", &OTPay_Rules::is_get)
                                  .object("items", &OTPay_Rules::items);
    return table;
}

const ModelFields<OTMenu_InfoList>& OTMenu_InfoList::fields() {
    // The row's id comes from "tid"; online_times stays text here, while LFTime_rules reads its
    // minutes as an integer.
    static const auto table = ModelFields<OTMenu_InfoList>()
                                  .id("tid", &OTMenu_InfoList::tid)
                                  .text("title", &OTMenu_InfoList::title)
                                  .text("contents", &OTMenu_InfoList::contents)
                                  .text("online_times", &OTMenu_InfoList::online_times)
                                  .objects("pay_rules", &OTMenu_InfoList::pay_rules);
    return table;
}

const ModelFields<OTMenu_Info>& OTMenu_Info::fields() {
    // Rows come from "list" and columns from "horizontal_title", both arrays; the player's minutes
    // and recharge total sit beside them as text.
    static const auto table = ModelFields<OTMenu_Info>()
                                  .objects("list", &OTMenu_Info::list)
                                  .text("online_times", &OTMenu_Info::online_times)
                                  .text("total_money", &OTMenu_Info::total_money)
                                  .objects("horizontal_title", &OTMenu_Info::horizontal_title);
    return table;
}

const ModelFields<HGProp_List>& HGProp_List::fields() {
    // is_open and is_get are read as integers, while total_money, the recharge needed, stays text.
    static const auto table = ModelFields<HGProp_List>()
                                  .id("id", &HGProp_List::ID)
                                  .text("contents", &HGProp_List::contents)
                                  .text("title", &HGProp_List::title)
                                  .text("total_money", &HGProp_List::total_money)
                                  .integer("is_open", &HGProp_List::is_open)
                                  .integer("is_get", &HGProp_List::is_get)
                                  .objects("items", &HGProp_List::items);
    return table;
}

const ModelFields<HGList>& HGList::fields() {
    // Holds the holiday's columns in prop_list; start_time and end_time are plain text.
    static const auto table = ModelFields<HGList>()
                                  .objects("prop_list", &HGList::prop_list)
                                  .id("id", &HGList::ID)
                                  .text("contents", &HGList::contents)
                                  .text("title", &HGList::title)
                                  .text("start_time", &HGList::start_time)
                                  .text("end_time", &HGList::end_time);
    return table;
}

const ModelFields<HGMenu_Info>& HGMenu_Info::fields() {
    // "list" is one HGList object, unlike LFMenu_Info's "list" array.
    static const auto table = ModelFields<HGMenu_Info>().object("list", &HGMenu_Info::list);
    return table;
}

const ModelFields<LFCoin>& LFCoin::fields() {
    // Token counts are integers, e.g. bj_coin 2 for two platinum tokens.
    static const auto table =
        ModelFields<LFCoin>().integer("bj_coin", &LFCoin::bj_coin).integer("zz_coin", &LFCoin::zz_coin);
    return table;
}

const ModelFields<LFTime_rules>& LFTime_rules::fields() {
    // All three values are integers; online_times counts minutes, so a rule of 60 needs an hour
    // online.
    static const auto table = ModelFields<LFTime_rules>()
                                  .integer("online_times", &LFTime_rules::online_times)
                                  .integer("get_nums", &LFTime_rules::get_nums)
                                  .integer("is_get", &LFTime_rules::is_get);
    return table;
}

const ModelFields<LFConfig>& LFConfig::fields() {
    // bj_items and zz_items are arrays, while each *_curr prize is one object; both progress bars
    // are integers, tested against 0.
    static const auto table = ModelFields<LFConfig>()
                                  .text("rules", &LFConfig::rules)
                                  .integer("bj_progress_bar", &LFConfig::bj_progress_bar)
                                  .integer("zz_progress_bar", &LFConfig::zz_progress_bar)
                                  .objects("bj_items", &LFConfig::bj_items)
                                  .objects("zz_items", &LFConfig::zz_items)
                                  .object("bj_items_curr", &LFConfig::bj_items_curr)
                                  .object("zz_items_curr", &LFConfig::zz_items_curr)
                                  .objects("online_time_rules", &LFConfig::online_time_rules);
    return table;
}

const ModelFields<LFList>& LFList::fields() {
    // money stays text, such as "10", not a number.
    static const auto table = ModelFields<LFList>()
                                  .id("id", &LFList::ID)
                                  .text("money", &LFList::money)
                                  .text("title", &LFList::title)
                                  .text("content", &LFList::content)
                                  .objects("items", &LFList::items);
    return table;
}

const ModelFields<LFMenu_Info>& LFMenu_Info::fields() {
    // coin and config are single objects beside the "list" array of token offers.
    static const auto table = ModelFields<LFMenu_Info>()
                                  .objects("list", &LFMenu_Info::list)
                                  .object("coin", &LFMenu_Info::coin)
                                  .object("config", &LFMenu_Info::config);
    return table;
}

const ModelFields<ZelJHShopCoinModel>& ZelJHShopCoinModel::fields() {
    // gift_status is read as an integer, one of 0, 1 or 2; the title and description stay text.
    static const auto table = ModelFields<ZelJHShopCoinModel>()
                                  .id("gift_id", &ZelJHShopCoinModel::gift_id)
                                  .integer("gift_status", &ZelJHShopCoinModel::gift_status)
                                  .text("gift_title", &ZelJHShopCoinModel::gift_title)
                                  .text("gift_desc", &ZelJHShopCoinModel::gift_desc);
    return table;
}

const ModelFields<ZelJHShopGiftModel>& ZelJHShopGiftModel::fields() {
    // coins is bound as text, not as an integer, although it is a price.
    static const auto table = ModelFields<ZelJHShopGiftModel>()
                                  .id("id", &ZelJHShopGiftModel::ID)
                                  .integer("status", &ZelJHShopGiftModel::status)
                                  .text("title", &ZelJHShopGiftModel::title)
                                  .text("contents", &ZelJHShopGiftModel::contents)
                                  .text("coins", &ZelJHShopGiftModel::coins)
                                  .objects("items", &ZelJHShopGiftModel::items);
    return table;
}

const ModelFields<ZelJHVoucherListModel>& ZelJHVoucherListModel::fields() {
    // "id" fills ID; the game's name and icon URL are text.
    static const auto table = ModelFields<ZelJHVoucherListModel>()
                                  .text("game_name", &ZelJHVoucherListModel::game_name)
                                  .text("game_bigico", &ZelJHVoucherListModel::game_bigico)
                                  .id("id", &ZelJHVoucherListModel::ID);
    return table;
}

}  // namespace mall
