// The welfare features' models from their replies: renamed ids, one-object fields that
// are no arrays, element classes, and the coin shop's records.
#include <gtest/gtest.h>

#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {
namespace {

using foundation::Value;

// Checks that the welfare reply models map from JSON text. The map helper parses the text into a
// foundation Value and hands it to modelWithJSON for the requested model type. The first test
// walks the nested menu_info records of four menus. It checks type changes between numbers and
// strings, the id key landing in ID, and fields that hold one object staying single pointers
// rather than lists. The second test maps the three coin shop records on their own.
template <class Model>
std::shared_ptr<Model> map(const char* json) {
    return modelWithJSON<Model>(Value::fromJSON(json));
}

TEST(WelfareModelsTest, MenuModelsMapTheirNestedRecords) {
    auto limited = map<ZelTimeLimitGiftModel>(R"({"id": 2, "menu_info": {"refresh_time": 3600, "list": [
        {"good_id": "g1", "is_all_fixed": "1", "optional_num": 3, "gift_money": 6,
         "fixed_gift": [{"name": "元宝", "amount": 10}, {"name": "体力"}], "optional_gift": [{"mid": "9"}, "x"]}]}})");
    ASSERT_TRUE(limited && limited->menu_info);
    EXPECT_EQ(limited->ID, "2");
    // refresh_time arrives as the number 3600 and must read as the string "3600". is_all_fixed
    // goes the other way, from the string "1" to the integer 1.
    EXPECT_EQ(limited->menu_info->refresh_time, "3600");
    // at(0) throws if the list came back empty, so a failed list mapping stops the test here
    // rather than reading past the end.
    const TLList& package = *limited->menu_info->list.at(0);
    EXPECT_EQ(package.is_all_fixed, 1);
    EXPECT_EQ(package.optional_num, 3);
    EXPECT_EQ(package.gift_money, "6");
    ASSERT_EQ(package.fixed_gift.size(), 2u);
    EXPECT_EQ(package.fixed_gift[0]->amount, 10);
    // The second fixed gift has no amount and neither has a state key, so state is expected to
    // keep its default of 0.
    EXPECT_EQ(package.fixed_gift[0]->state, 0);
    // optional_gift holds one dictionary and the bare string "x". A size of 1 means the non-object
    // element is dropped rather than mapped into an empty record.
    ASSERT_EQ(package.optional_gift.size(), 1u);
    // temporaryDic has no key in the reply and must start empty.
    EXPECT_TRUE(package.temporaryDic.empty());

    auto online = map<ZelOnlineTimeModel>(R"({"menu_info": {"online_times": 45, "total_money": "30",
        "horizontal_title": [{"id": "h1", "title": "6元"}],
        "list": [{"tid": "t1", "online_times": "60", "pay_rules": [{"is_open": 1, "is_get": "0",
                  "items": {"name": "元宝", "amount": 5}}]}]}})");
    ASSERT_TRUE(online && online->menu_info);
    EXPECT_EQ(online->menu_info->online_times, "45");
    EXPECT_EQ(online->menu_info->horizontal_title.at(0)->ID, "h1");
    const OTPay_Rules& cell = *online->menu_info->list.at(0)->pay_rules.at(0);
    EXPECT_EQ(cell.is_open, 1);
    ASSERT_TRUE(cell.items);  // one object, not an array
    EXPECT_EQ(cell.items->amount, 5);

    // Here menu_info.list is one object rather than an array, so the model holds it as a single
    // pointer that is dereferenced directly below.
    auto holiday = map<ZelHolidayGiftModel>(R"({"menu_info": {"list": {"id": "h9", "start_time": "1.1",
        "end_time": "1.3", "prop_list": [{"id": "c1", "total_money": "30", "is_open": 1, "items": [{"name": "a"}]}]}}})");
    ASSERT_TRUE(holiday && holiday->menu_info && holiday->menu_info->list);
    EXPECT_EQ(holiday->menu_info->list->ID, "h9");
    EXPECT_EQ(holiday->menu_info->list->prop_list.at(0)->ID, "c1");
    EXPECT_EQ(holiday->menu_info->list->prop_list.at(0)->items.size(), 1u);

    auto flop = map<ZelJHLuckFlopModel>(R"({"menu_info": {
        "list": [{"id": "b1", "money": 1, "title": "白金令牌", "items": [{"name": "x"}]}],
        "coin": {"bj_coin": 2, "zz_coin": "0"},
        "config": {"rules": "规则", "bj_progress_bar": 2, "bj_items": [{"name": "a"}, {"name": "b"}, {"name": "c"}],
                   "zz_items_curr": {"name": "至尊"}, "online_time_rules": [{"online_times": 30, "get_nums": 1, "is_get": 2}]}}})");
    ASSERT_TRUE(flop && flop->menu_info && flop->menu_info->config && flop->menu_info->coin);
    EXPECT_EQ(flop->menu_info->list.at(0)->ID, "b1");
    EXPECT_EQ(flop->menu_info->list.at(0)->money, "1");
    EXPECT_EQ(flop->menu_info->coin->bj_coin, 2);
    const LFConfig& config = *flop->menu_info->config;
    EXPECT_EQ(config.rules, "规则");
    EXPECT_EQ(config.bj_progress_bar, 2);
    EXPECT_EQ(config.bj_items.size(), 3u);
    // bj_items_curr is absent from the config and stays null, while the present zz_items_curr maps
    // to an object.
    EXPECT_FALSE(config.bj_items_curr);
    ASSERT_TRUE(config.zz_items_curr);
    EXPECT_EQ(config.zz_items_curr->name, "至尊");
    EXPECT_EQ(config.online_time_rules.at(0)->is_get, 2);
}

TEST(WelfareModelsTest, CoinShopRecords) {
    auto milestone = map<ZelJHShopCoinModel>(R"({"gift_id": 4, "gift_status": "2", "gift_title": "豪华礼包", "gift_desc": "d"})");
    ASSERT_TRUE(milestone);
    EXPECT_EQ(milestone->gift_id, "4");
    // gift_status arrives as the string "2" and maps to the integer 2. gift_id goes the other way,
    // from the number 4 to the string "4".
    EXPECT_EQ(milestone->gift_status, 2);
    EXPECT_EQ(milestone->gift_title, "豪华礼包");
    auto gift = map<ZelJHShopGiftModel>(R"({"id": 12, "status": 1, "coins": 300, "items": [{"name": "a", "amount": 2}]})");
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->ID, "12");
    EXPECT_EQ(gift->status, 1);
    EXPECT_EQ(gift->coins, "300");
    EXPECT_EQ(gift->items.at(0)->amount, 2);
    // Here id is already a string and still lands in ID unchanged.
    auto game = map<ZelJHVoucherListModel>(R"({"id": "7", "game_name": "游戏", "game_bigico": "https://x/i.png"})");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->ID, "7");
    EXPECT_EQ(game->game_bigico, "https://x/i.png");
}

}  // namespace
}  // namespace mall
