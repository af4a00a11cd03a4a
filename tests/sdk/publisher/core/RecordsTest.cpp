// Role and order records filled from the game's JSON, their field checks with the
// messages the player sees, and the defaults that follow the checks.
#include <gtest/gtest.h>

#include "sdk/publisher/core/SZelDetectParam.h"
#include "support/HUDTest.h"

namespace publisher {
namespace {

using foundation::Value;

// HUDTest records the errors shown to the player. Each check below expects exactly one message.
class RecordsTest : public testsupport::HUDTest {
protected:
    // Every field in this role is filled, so the checks pass and the defaults leave it alone until
    // a test blanks a field.
    static Value fullRole() {
        return Value::dictionary({{"super_user_id", "9001"}, {"service_id", "3"}, {"service_name", "三区"},
                                  {"role_name", "阿狸"}, {"role_level", 12}, {"game_id", "100"},
                                  {"role_id", "r-77"}, {"platform_id", "256"}, {"power_value", "5000"},
                                  {"money", "30"}, {"experience", "800"}, {"describe", "战士"}});
    }
    static Value fullOrder() {
        return Value::dictionary({{"role_id", "r-77"}, {"superrole_id", "sr-1"}, {"super_user_id", "9001"},
                                  {"good_id", "g1"}, {"good_name", "元宝"}, {"platform_id", "256"},
                                  {"game_order_sn", "sn-42"}, {"money", 6}, {"service_id", "3"},
                                  {"service_name", "三区"}, {"role_name", "阿狸"}, {"remark", "r"}});
    }

    SZelDetectParam detect;
};

TEST_F(RecordsTest, FieldsFillFromJsonTextsAndNumbers) {
    // The role is built from JSON. "describe" is null, "service_id" is a boolean, and "rank" is a
    // key the record does not have.
    auto role = ZelJSuperRoleModel::modelWithJSON(
        R"({"role_level":7,"money":12.5,"role_name":"Ann","describe":null,"rank":"x","service_id":true})");
    ASSERT_TRUE(role);
    // Numbers become their text, so 7 gives "7" and 12.5 gives "12.5", and null gives an empty
    // string.
    EXPECT_EQ(role->role_level(), "7");
    EXPECT_EQ(role->money(), "12.5");
    EXPECT_EQ(role->role_name(), "Ann");
    EXPECT_EQ(role->describe(), "");
    EXPECT_EQ(role->service_id(), "");  // a boolean is no text: true is not "1"
    EXPECT_EQ(role->power_value(), "");  // "rank" is not a field of the record

    auto order = ZelJFunPayModel::modelWithJSON(R"({"money":6,"good_name":"元宝","superOrderID":"o-1"})");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->money(), "6");
    EXPECT_EQ(order->good_name(), "元宝");
    EXPECT_EQ(order->superOrderID(), "o-1");
    EXPECT_EQ(ZelJFunPayModel::modelWithJSON(R"({"money":true})")->money(), "");

    // Each input is empty, not JSON, an array, a bare string or cut off. None of these is a JSON
    // object, so neither model is made.
    for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"role_id\":"}) {
        EXPECT_FALSE(ZelJSuperRoleModel::modelWithJSON(bad)) << bad;
        EXPECT_FALSE(ZelJFunPayModel::modelWithJSON(bad)) << bad;
    }
}

TEST_F(RecordsTest, RoleCheckStopsAtTheFirstBlankFieldInItsOrder) {
    // The check returns true when a field is blank. Here nothing is blank, so it returns false and
    // shows no error.
    ASSERT_FALSE(detect.zel_detectContainsEmptyString(ZelJSuperRoleModel::modelWithDictionary(fullRole())));
    EXPECT_TRUE(shownErrors().empty());

    // In each row the first key comes before the others in the check's order. The message shown is
    // the first key's, which proves the check stops at the first blank field. The order is user,
    // service id, service name, role name, level, game id, role id, platform.
    struct Case {
        std::vector<std::string> blankKeys;
        Value blank;
        const char* message;
    } cases[] = {
        {{"super_user_id", "platform_id"}, "", "未检测到您的登录信息"},
        {{"service_id", "role_name"}, "NULL", "区服ID为空"},
        {{"service_name", "game_id"}, "(null)", "区服名称为空"},
        {{"role_name", "role_id"}, Value::null(), "角色名为空"},
        {{"role_level"}, " \t\n\u3000", "角色等级为空"},
        {{"game_id", "role_id"}, Value(), "填入的游戏ID有误"},
        {{"role_id"}, "", "角色ID为空"},
        {{"platform_id"}, "  ", "未检测到您的初始化信息"},
    };
    for (const Case& c : cases) {
        Value json = fullRole();
        for (const auto& key : c.blankKeys) {
            // A nil blank means the key is left out of the JSON instead of set to nil.
            if (c.blank.isNil()) json.remove(key);
            else json.set(key, c.blank);
        }
        EXPECT_TRUE(detect.zel_detectContainsEmptyString(ZelJSuperRoleModel::modelWithDictionary(json)));
        EXPECT_EQ(shownErrors(), std::vector<std::string>{c.message}) << c.blankKeys[0];
    }

    // Text that is no JSON object gives no record, which stops at the first field.
    EXPECT_TRUE(detect.zel_detectContainsEmptyString(ZelJSuperRoleModel::modelWithJSON("{broken")));
    EXPECT_EQ(shownErrors(), std::vector<std::string>{"未检测到您的登录信息"});
}

// The rows show that money which is missing, zero, below one or not a number becomes "1". Money
// such as "12.9" or " 7" is kept. Experience becomes "1" only when zero or blank. Power becomes
// "1" when blank but keeps a numeric 0 as "0". A blank describe becomes "".
TEST_F(RecordsTest, RoleDefaultsFillBlankAndZeroValues) {
    struct Case {
        const char* key;
        Value given;  // nil: the key is left out
        const char* expected;
    } cases[] = {
        {"money", "0", "1"},          {"money", "0.5", "1"},     {"money", "abc", "1"},
        {"money", "12.9", "12.9"},    {"money", Value(), "1"},   {"money", " 7", " 7"},
        {"experience", 0, "1"},       {"experience", "", "1"},   {"experience", "3xp", "3xp"},
        {"power_value", "NULL", "1"}, {"power_value", 0, "0"},   {"describe", "(null)", ""},
        {"describe", Value(), ""},    {"describe", " a ", " a "},
    };
    for (const Case& c : cases) {
        Value json = fullRole();
        if (c.given.isNil()) json.remove(c.key);
        else json.set(c.key, c.given);
        auto role = ZelJSuperRoleModel::modelWithDictionary(json);
        auto handled = detect.zel_handleRoleParam(role);
        // zel_handleRoleParam changes the record it was given and returns that same record.
        ASSERT_EQ(handled, role);
        // The four results go into a dictionary so each row can look up its own key.
        Value after = Value::dictionary({{"money", handled->money()},
                                         {"experience", handled->experience()},
                                         {"power_value", handled->power_value()},
                                         {"describe", handled->describe()}});
        EXPECT_EQ(after[c.key].asString(), c.expected) << c.key << " " << c.given.description();
    }
}

TEST_F(RecordsTest, PayCheckStopsAtTheFirstBlankFieldInItsOrder) {
    auto good = ZelJFunPayModel::modelWithDictionary(fullOrder());
    // The check passes a full order and leaves its money as "6".
    ASSERT_FALSE(detect.zel_detectPayContainsEmptyString(good));
    EXPECT_TRUE(shownErrors().empty());
    EXPECT_EQ(good->money(), "6");

    // The fields are listed in the order the pay check tests them, each with the message it shows.
    const std::pair<const char*, const char*> order[] = {
        {"role_id", "role_id为空"},         {"superrole_id", "未检测到您的角色信息"},
        {"super_user_id", "未检测到您的登录信息"}, {"good_id", "商品ID为空"},
        {"good_name", "商品名称为空"},        {"platform_id", "未检测到您的初始化信息"},
        {"game_order_sn", "订单号为空"},      {"money", "支付金额为空"},
        {"service_id", "区服id为空"},         {"service_name", "区服名称为空"},
        {"role_name", "角色名为空"},
    };
    // Blanking each field together with every later one shows that field's message.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        Value json = fullOrder();
        // Field i and every later one are blanked, alternating " " and "NULL" by position, so the
        // first blank field the check meets is field i. Both spellings are treated as blank.
        for (std::size_t k = i; k < std::size(order); ++k) json.set(order[k].first, k % 2 ? "NULL" : " ");
        EXPECT_TRUE(detect.zel_detectPayContainsEmptyString(ZelJFunPayModel::modelWithDictionary(json)));
        EXPECT_EQ(shownErrors(), std::vector<std::string>{order[i].second}) << order[i].first;
    }
    // A null order gets the message of the first field.
    EXPECT_TRUE(detect.zel_detectPayContainsEmptyString(nullptr));
    EXPECT_EQ(shownErrors(), std::vector<std::string>{"role_id为空"});

    Value json = fullOrder();
    json.set("remark", "NULL");
    // zel_handlePayParam clears a blank remark to "" and leaves the money alone.
    auto handled = detect.zel_handlePayParam(ZelJFunPayModel::modelWithDictionary(json), nullptr);
    EXPECT_EQ(handled->remark(), "");
    EXPECT_EQ(handled->money(), "6");
}

}  // namespace
}  // namespace publisher
