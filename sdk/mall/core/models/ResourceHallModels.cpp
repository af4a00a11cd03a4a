/*
 * Builds the read tables of the resource hall models, one per struct, each binding the reply's
 * JSON keys to members by kind: integer, id, text, one nested object or an array of them. Every
 * table is a function-local static, built on the first call to fields() and returned by reference
 * afterwards, so the chained builder calls run once. The menu structs reach the inner records only
 * through their object and array bindings, e.g. BTMenu_Info's "list" leads to BTList, which leads
 * to its rules.
 */
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace mall {

const ModelFields<RPList>& RPList::fields() {
    // The JSON key "id" fills the member ID; the key, not the member name, is what must match the
    // reply.
    static const auto table = ModelFields<RPList>()
                                  .integer("is_open", &RPList::is_open)
                                  .integer("free_times", &RPList::free_times)
                                  .id("id", &RPList::ID)
                                  .text("title", &RPList::title)
                                  .text("rule_content", &RPList::rule_content)
                                  .text("money", &RPList::money)
                                  .text("prop_img", &RPList::prop_img)
                                  .text("game_coin", &RPList::game_coin)
                                  .integer("welfare_nums", &RPList::welfare_nums)
                                  .integer("super_welfare_nums", &RPList::super_welfare_nums)
                                  .integer("prop_get", &RPList::prop_get)
                                  .integer("is_buy", &RPList::is_buy)
                                  .objects("free_items", &RPList::free_items)
                                  .objects("items", &RPList::items);
    return table;
}

const ModelFields<RPMenu_Info>& RPMenu_Info::fields() {
    // Here "list" is an array of offers, while BTMenu_Info binds "list" as one object; each
    // binding kind must match its member, a vector or a single pointer.
    static const auto table = ModelFields<RPMenu_Info>().objects("list", &RPMenu_Info::list);
    return table;
}

const ModelFields<WTMenu_Info>& WTMenu_Info::fields() {
    // "items" is bound as an array and "rare_items" as one object, matching the wheel's slots and
    // its single centre prize.
    static const auto table = ModelFields<WTMenu_Info>()
                                  .text("title", &WTMenu_Info::title)
                                  .text("rule_content", &WTMenu_Info::rule_content)
                                  .integer("welfare_nums", &WTMenu_Info::welfare_nums)
                                  .objects("items", &WTMenu_Info::items)
                                  .object("rare_items", &WTMenu_Info::rare_items);
    return table;
}

const ModelFields<STMenu_Info>& STMenu_Info::fields() {
    // extra_items_nums and super_welfare_nums_use are separate integers; progress towards the
    // centre prize, e.g. 3 of 10 draws, comes from the pair.
    static const auto table = ModelFields<STMenu_Info>()
                                  .text("title", &STMenu_Info::title)
                                  .text("rule_content", &STMenu_Info::rule_content)
                                  .integer("super_welfare_nums", &STMenu_Info::super_welfare_nums)
                                  .integer("extra_items_nums", &STMenu_Info::extra_items_nums)
                                  .integer("super_welfare_nums_use", &STMenu_Info::super_welfare_nums_use)
                                  .object("select_extra_items", &STMenu_Info::select_extra_items)
                                  .objects("items", &STMenu_Info::items);
    return table;
}

const ModelFields<BTRules>& BTRules::fields() {
    // online_times is bound as text, unlike the integer online_times of the lucky-card flop's time
    // rules.
    static const auto table = ModelFields<BTRules>()
                                  .id("id", &BTRules::ID)
                                  .text("online_times", &BTRules::online_times)
                                  .integer("get_nums", &BTRules::get_nums)
                                  .integer("is_open", &BTRules::is_open)
                                  .integer("is_get", &BTRules::is_get);
    return table;
}

const ModelFields<BTList>& BTList::fields() {
    static const auto table = ModelFields<BTList>()
                                  .id("id", &BTList::ID)
                                  .text("title", &BTList::title)
                                  .text("content", &BTList::content)
                                  .integer("bugs_nums", &BTList::bugs_nums)
                                  .objects("rules", &BTList::rules)
                                  .objects("items", &BTList::items)
                                  .object("rare_items", &BTList::rare_items);
    return table;
}

const ModelFields<BTMenu_Info>& BTMenu_Info::fields() {
    // Bound with object, not objects, because the member holds one BTList.
    static const auto table = ModelFields<BTMenu_Info>().object("list", &BTMenu_Info::list);
    return table;
}

}  // namespace mall
