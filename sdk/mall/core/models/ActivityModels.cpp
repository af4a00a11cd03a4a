/*
 * Builds the field tables that map the keys of the activity menu replies onto their models. Each
 * table is a function-local static, built on the first call and then shared. Its order is the
 * order in which fill applies its readers. The nested lists ("items", "list", "online_time_rules",
 * "pay_rules") are read as arrays of sub-models that skip non-object elements.
 */
#include "sdk/mall/core/models/ActivityModels.h"

namespace mall {

// "good_id" and "id" are id fields, so a boolean or an empty string leaves them unset. The text
// fields take a number as its decimal text: money 6 becomes "6". The integer fields take a
// string's leading number: lost_time "30" gives 30. sale_end and sale_end_reported have no entry
// here, so no reply fills them.
const ModelFields<List>& List::fields() {
    static const auto table = ModelFields<List>()
                                  .id("good_id", &List::good_id)
                                  .integer("lost_time", &List::lost_time)
                                  .text("money", &List::money)
                                  .text("pay_money", &List::pay_money)
                                  .text("good_name", &List::good_name)
                                  .text("good_desc", &List::good_desc)
                                  .integer("is_buy", &List::is_buy)
                                  .integer("refresh_time", &List::refresh_time)
                                  .integer("is_get", &List::is_get)
                                  .text("content", &List::content)
                                  .id("id", &List::ID)
                                  .text("total_money", &List::total_money)
                                  .text("title", &List::title)
                                  .integer("is_open", &List::is_open)
                                  .objects("items", &List::items);
    return table;
}

// "list" holds the privilege levels or offers as List models. get_nums is read as an integer,
// while total_money stays text.
const ModelFields<Menu_Info>& Menu_Info::fields() {
    static const auto table = ModelFields<Menu_Info>()
                                  .integer("get_nums", &Menu_Info::get_nums)
                                  .text("total_money", &Menu_Info::total_money)
                                  .objects("list", &Menu_Info::list);
    return table;
}

// "items" become TCItems, whose own table reads the Items keys and then state, itemW and margin.
const ModelFields<TCSBList>& TCSBList::fields() {
    static const auto table = ModelFields<TCSBList>()
                                  .id("full_id", &TCSBList::full_id)
                                  .text("content", &TCSBList::content)
                                  .text("total_money", &TCSBList::total_money)
                                  .text("title", &TCSBList::title)
                                  .text("sendertitle", &TCSBList::sendertitle)
                                  .integer("is_get", &TCSBList::is_get)
                                  .integer("is_open", &TCSBList::is_open)
                                  .objects("items", &TCSBList::items);
    return table;
}

// "id" fills ID through the id reader, so a numeric id 5 gives "5". "list" holds the tab's tiers
// as TCSBList models.
const ModelFields<TCList>& TCList::fields() {
    static const auto table = ModelFields<TCList>()
                                  .text("content", &TCList::content)
                                  .id("id", &TCList::ID)
                                  .text("total_money", &TCList::total_money)
                                  .text("title", &TCList::title)
                                  .integer("refresh_time", &TCList::refresh_time)
                                  .integer("day_nums", &TCList::day_nums)
                                  .objects("list", &TCList::list);
    return table;
}

const ModelFields<TCMenu_Info>& TCMenu_Info::fields() {
    static const auto table = ModelFields<TCMenu_Info>()
                                  .text("total_money", &TCMenu_Info::total_money)
                                  .objects("list", &TCMenu_Info::list);
    return table;
}

// All three fields are integers: an online_times of "30" or 30 gives 30, and a missing key leaves
// 0.
const ModelFields<IRTime_rules>& IRTime_rules::fields() {
    static const auto table = ModelFields<IRTime_rules>()
                                  .integer("online_times", &IRTime_rules::online_times)
                                  .integer("get_nums", &IRTime_rules::get_nums)
                                  .integer("is_get", &IRTime_rules::is_get);
    return table;
}

// Here total_money is an integer, unlike the Text total_money of the other models: "100yuan" gives
// 100, and a boolean leaves 0.
const ModelFields<IRPay_rules>& IRPay_rules::fields() {
    static const auto table = ModelFields<IRPay_rules>()
                                  .integer("total_money", &IRPay_rules::total_money)
                                  .integer("get_nums", &IRPay_rules::get_nums)
                                  .integer("is_get", &IRPay_rules::is_get);
    return table;
}

// money_list keeps the JSON array's values as they are. A non-array leaves it empty in a fresh
// model.
const ModelFields<IRConfig>& IRConfig::fields() {
    static const auto table = ModelFields<IRConfig>()
                                  .text("title", &IRConfig::title)
                                  .text("content", &IRConfig::content)
                                  .text("rules", &IRConfig::rules)
                                  .values("money_list", &IRConfig::money_list)
                                  .integer("select_money", &IRConfig::select_money)
                                  .objects("online_time_rules", &IRConfig::online_time_rules)
                                  .objects("pay_rules", &IRConfig::pay_rules)
                                  .integer("nums", &IRConfig::nums);
    return table;
}

// The config reader builds the model with modelWithJSON, so a "config" that is not an object
// leaves config null.
const ModelFields<IRMenu_Info>& IRMenu_Info::fields() {
    static const auto table = ModelFields<IRMenu_Info>().object("config", &IRMenu_Info::config);
    return table;
}

}  // namespace mall
