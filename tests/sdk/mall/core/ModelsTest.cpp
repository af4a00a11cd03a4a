// Feature models mapped from menu replies: "id" into `ID`, lenient numbers and texts,
// unset texts apart from empty ones, element classes that skip non-objects, nested
// objects, ids that are only texts or numbers, and the models of the resource hall and the
// activity features. Every case holds both ways a model is made: from the parsed value, and
// read straight from the reply's text.
#include <gtest/gtest.h>

#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace mall {
namespace {

using foundation::Value;

// Whether the cases read their models straight from the text.
bool fromText = false;

class ModelsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fromText = GetParam(); }
};

template <class Model>
std::shared_ptr<Model> map(const char* json) {
    if (!fromText) return modelWithJSON<Model>(Value::fromJSON(json));
    // The text as a reply's data, read straight into the model.
    return replyWithDataModel<Model>(std::string(R"({"code": 200, "data": )") + json + "}").data;
}

TEST_P(ModelsTest, EnvelopeAndLenientFields) {
    auto model = map<ZelResourcesPropsModel>(R"({
        "id": 7, "menu_id": 11, "title": "资源柜", "rule_1": "", "rule_2": null, "day_gift_get": "1",
        "menu_info": {"list": [{"id": "o1", "is_open": "1", "free_times": 3600.9, "money": 6,
                                "is_buy": "12abc", "prop_get": true, "title": ["x"],
                                "items": [{"name": "元宝", "amount": "5"}, "x", null],
                                "free_items": {"name": "not an array"}}]}})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->ID, "7");
    EXPECT_EQ(model->menu_id, "11");
    EXPECT_EQ(model->title, "资源柜");
    EXPECT_EQ(model->rule_1, "");              // present and empty
    EXPECT_EQ(model->rule_2, std::nullopt);    // null
    EXPECT_EQ(model->rule_3, std::nullopt);    // missing
    EXPECT_EQ(model->day_gift_get, 1);
    ASSERT_TRUE(model->menu_info);
    ASSERT_EQ(model->menu_info->list.size(), 1u);
    const RPList& offer = *model->menu_info->list[0];
    EXPECT_EQ(offer.ID, "o1");
    EXPECT_EQ(offer.is_open, 1);
    EXPECT_EQ(offer.free_times, 3600);
    EXPECT_EQ(offer.money, "6");
    EXPECT_EQ(offer.is_buy, 12);
    EXPECT_EQ(offer.prop_get, 1);
    EXPECT_EQ(offer.title, std::nullopt);  // a container is no text
    ASSERT_EQ(offer.items.size(), 1u);     // the string and the null are skipped
    EXPECT_EQ(offer.items[0]->name, "元宝");
    EXPECT_EQ(offer.items[0]->amount, 5);
    EXPECT_TRUE(offer.free_items.empty());

    auto bare = map<ZelResourcesPropsModel>(R"({"id": "x"})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->menu_info);
    EXPECT_FALSE(map<ZelResourcesPropsModel>("[1]"));
    EXPECT_FALSE(map<ZelResourcesPropsModel>("not json"));
}

TEST_P(ModelsTest, AnIdIsATextWithSomethingInItOrANumber) {
    const struct {
        const char* json;
        std::optional<std::string> id;
    } cases[] = {
        {R"({"id": "o1"})", "o1"},
        {R"({"id": 12})", "12"},
        {R"({"id": {"a": 1}})", std::nullopt},
        {R"({"id": ["o1"]})", std::nullopt},
        {R"({"id": true})", std::nullopt},
        {R"({"id": "  "})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto offer = map<RPList>(c.json);
        ASSERT_TRUE(offer) << c.json;
        EXPECT_EQ(offer->ID, c.id) << c.json;
    }
}

// A boolean is no text: a price of true is not 1元, nor a title "1".
TEST_P(ModelsTest, ABooleanFillsNoText) {
    for (const char* flag : {"true", "false"}) {
        SCOPED_TRACE(flag);
        const std::string json = std::string(R"({"id": "o1", "money": )") + flag + R"(, "title": )" + flag +
                                 R"(, "rule_content": "规则", "is_open": )" + flag + "}";
        auto offer = map<RPList>(json.c_str());
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->money, std::nullopt);
        EXPECT_EQ(offer->title, std::nullopt);
        EXPECT_EQ(offer->rule_content, "规则");
        EXPECT_EQ(offer->is_open, std::string(flag) == "true" ? 1 : 0) << "a flag still reads as one";
        const std::string total = std::string(R"({"menu_info": {"total_money": )") + flag + "}}";
        auto props = map<ZelJHPropsModel>(total.c_str());
        ASSERT_TRUE(props && props->menu_info);
        EXPECT_EQ(props->menu_info->total_money, std::nullopt);
    }
}

TEST_P(ModelsTest, TurntablesNestedObjectsAndImmediateRewards) {
    auto buyGift = map<ZelBugTurnTableModel>(R"({"menu_id": "15", "menu_info": {"list": {
        "id": 3, "bugs_nums": 2, "rare_items": {"mid": 99, "icon": "http://x/y.png"},
        "rules": [{"id": 1, "online_times": null, "get_nums": 1}, {"id": 2, "online_times": "", "get_nums": 2},
                  {"id": 3, "online_times": 30, "is_open": 1, "is_get": "0"}],
        "items": [{"name": "a"}, {"name": "b"}]}}})");
    ASSERT_TRUE(buyGift && buyGift->menu_info && buyGift->menu_info->list);
    const BTList& list = *buyGift->menu_info->list;
    EXPECT_EQ(list.ID, "3");
    EXPECT_EQ(list.bugs_nums, 2);
    ASSERT_TRUE(list.rare_items);
    EXPECT_EQ(list.rare_items->mid, "99");
    ASSERT_EQ(list.rules.size(), 3u);
    EXPECT_EQ(list.rules[0]->online_times, std::nullopt);  // immediate reward
    EXPECT_EQ(list.rules[1]->online_times, "");            // present but empty: not immediate
    EXPECT_EQ(list.rules[2]->online_times, "30");
    EXPECT_EQ(list.items.size(), 2u);

    // The hall's offers list is an array; an object there gives no offers.
    auto offers = map<ZelResourcesPropsModel>(R"({"menu_info": {"list": {"id": 1}}})");
    ASSERT_TRUE(offers && offers->menu_info);
    EXPECT_TRUE(offers->menu_info->list.empty());

    auto super = map<ZelSuperTurnTableModel>(R"({"menu_info": {"super_welfare_nums": 4, "extra_items_nums": "10",
        "super_welfare_nums_use": 12, "select_extra_items": {"mid": "m1", "amount": 1}, "items": [{"name": "s"}]}})");
    ASSERT_TRUE(super && super->menu_info && super->menu_info->select_extra_items);
    EXPECT_EQ(super->menu_info->extra_items_nums, 10);
    EXPECT_EQ(super->menu_info->select_extra_items->mid, "m1");

    auto welfare = map<ZelTurnTablePropsModel>(R"({"menu_info": {"welfare_nums": 3, "rare_items": [1],
        "items": [{"name": "w"}]}})");
    ASSERT_TRUE(welfare && welfare->menu_info);
    EXPECT_EQ(welfare->menu_info->welfare_nums, 3);
    EXPECT_FALSE(welfare->menu_info->rare_items);  // an array where one object is declared
}

TEST_P(ModelsTest, ActivityFeatures) {
    auto props = map<ZelJHPropsModel>(R"({"menu_id": "7", "menu_info": {"total_money": 120, "list": [
        {"good_id": "g1", "good_name": "限购", "lost_time": "3600", "money": "6", "is_buy": 0,
         "id": 5, "items": [{"name": "i", "type": "2", "bind": 1}]}]}})");
    ASSERT_TRUE(props && props->menu_info);
    EXPECT_EQ(props->menu_info->total_money, "120");
    ASSERT_EQ(props->menu_info->list.size(), 1u);
    const List& entry = *props->menu_info->list[0];
    EXPECT_EQ(entry.lost_time, 3600);
    EXPECT_EQ(entry.ID, "5");
    ASSERT_EQ(entry.items.size(), 1u);
    EXPECT_EQ(entry.items[0]->type, 2);

    auto charge = map<ZelTotalChargeModel>(R"({"menu_info": {"list": [{"id": 1, "title": "第一期",
        "refresh_time": 86400, "list": [{"full_id": 9, "is_open": 1, "is_get": 0,
        "items": [{"name": "t", "amount": 2}]}]}]}})");
    ASSERT_TRUE(charge && charge->menu_info);
    const TCList& tab = *charge->menu_info->list.at(0);
    EXPECT_EQ(tab.refresh_time, 86400);
    const TCSBList& tier = *tab.list.at(0);
    EXPECT_EQ(tier.full_id, "9");
    EXPECT_EQ(tier.sendertitle, std::nullopt);
    ASSERT_EQ(tier.items.size(), 1u);
    EXPECT_EQ(tier.items[0]->amount, 2);
    EXPECT_EQ(tier.items[0]->state, 0);
    // A tier item is a prop item: the views take it as one.
    std::shared_ptr<Items> asItem = tier.items[0];
    EXPECT_EQ(asItem->name, "t");

    auto infinite = map<ZelJHInfiniteRechargeModel>(R"({"menu_info": {"config": {"rules": "规则",
        "money_list": [6, "30", null], "nums": 0, "online_time_rules": [{"online_times": 30, "get_nums": 1}],
        "pay_rules": [{"total_money": "68", "is_get": 2}, 3]}}})");
    ASSERT_TRUE(infinite && infinite->menu_info && infinite->menu_info->config);
    const IRConfig& config = *infinite->menu_info->config;
    EXPECT_EQ(config.money_list, (Value::Array{6, "30", Value::null()}));  // plain values as received
    ASSERT_EQ(config.pay_rules.size(), 1u);
    EXPECT_EQ(config.pay_rules[0]->total_money, 68);
    EXPECT_EQ(config.online_time_rules.at(0)->online_times, 30);
}

TEST_P(ModelsTest, WindowsKeepModelsByTheirEnvelope) {
    std::shared_ptr<ZelFeatureModel> cached = map<ZelBugTurnTableModel>(R"({"menu_id": "15", "rule_1": "tip"})");
    EXPECT_EQ(cached->rule_1, "tip");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZelBugTurnTableModel>(cached));
    EXPECT_FALSE(std::dynamic_pointer_cast<ZelResourcesPropsModel>(cached));
}

// Read from its text, a reply keeps its other members as values and gives its data as the
// model only: skipped containers, odd list elements, a repaired escape, duplicate keys and
// broken texts come out as a parse of the whole text would give them.
TEST(ModelReplyTest, AReplyReadFromItsTextKeepsItsMembersAndGivesItsDataAsTheModel) {
    const std::string text = R"({"code": 200, "msg": ["ok", {"n": 1}], "extra": {"deep": [[[{"x": 1}]]]},
        "data": {"menu_id": "6", "title": "\ud800累充", "ignored": {"list": [1, {"a": [2]}]},
            "menu_info": {"total_money": "128", "total_money": 130, "list": [
                1, "x", null, [{"id": "inner"}],
                {"id": "t1", "list": [{"full_id": "f1", "items": [{"name": "a"}, 7, {"name": "b", "icon": null}]},
                                      {"full_id": 2, "is_get": "1"}]}]}}})";
    const auto read = replyWithDataModel<ZelTotalChargeModel>(text);
    const Value parsed = Value::fromJSON(text);
    Value withoutData = parsed;
    withoutData.remove("data");
    EXPECT_EQ(read.reply, withoutData);
    ASSERT_TRUE(read.data);
    EXPECT_EQ(read.data->menu_id, "6");
    EXPECT_EQ(read.data->title, "\xEF\xBF\xBD累充") << "a lone surrogate escape reads as U+FFFD";
    ASSERT_TRUE(read.data->menu_info);
    EXPECT_EQ(read.data->menu_info->total_money, "130") << "the last of two keys holds";
    ASSERT_EQ(read.data->menu_info->list.size(), 1u) << "only object elements become tabs";
    const TCList& tab = *read.data->menu_info->list[0];
    EXPECT_EQ(tab.ID, "t1");
    ASSERT_EQ(tab.list.size(), 2u);
    EXPECT_EQ(tab.list[0]->full_id, "f1");
    ASSERT_EQ(tab.list[0]->items.size(), 2u);
    EXPECT_EQ(tab.list[0]->items[1]->name, "b");
    EXPECT_EQ(tab.list[0]->items[1]->icon, std::nullopt);
    EXPECT_EQ(tab.list[1]->full_id, "2");
    EXPECT_EQ(tab.list[1]->is_get, 1);

    // A data that is no object stays in the reply; texts that are no object or no JSON.
    const auto listData = replyWithDataModel<ZelTotalChargeModel>(R"({"code": 200, "data": [1]})");
    EXPECT_FALSE(listData.data);
    EXPECT_EQ(listData.reply, Value::fromJSON(R"({"code": 200, "data": [1]})"));
    EXPECT_EQ(replyWithDataModel<ZelTotalChargeModel>("[1, {}]").reply, Value::fromJSON("[1, {}]"));
    EXPECT_EQ(replyWithDataModel<ZelTotalChargeModel>("7").reply, Value(7));
    for (const char* broken : {"", "{\"code\": 200, \"data\": {\"menu_id\": ", "not json"}) {
        const auto none = replyWithDataModel<ZelTotalChargeModel>(broken);
        EXPECT_TRUE(none.reply.isNil()) << broken;
        EXPECT_FALSE(none.data) << broken;
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, ModelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FromText" : "FromValue";
                         });

}  // namespace
}  // namespace mall
