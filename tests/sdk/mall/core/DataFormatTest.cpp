// The mall's data-format helpers and checks: device names, image sizes that follow the
// EXIF orientation, the role and order checks with the messages the player sees, the log
// texts and the red-dot records.
#include <gtest/gtest.h>

#include <fstream>

#include "sdk/mall/core/ZelDetectParam.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/ZelJHLog.h"
#include "sdk/mall/core/models/ZelRedlist.h"
#include "support/ExifImages.h"
#include "support/HUDTest.h"
#include "support/TempDir.h"

namespace mall {
namespace {

using foundation::Value;
using publisher::ZelJFunPayModel;
using publisher::ZelJSuperRoleModel;

// Spellings are kept exactly, including the underscore and the trailing space. An unknown machine
// comes back unchanged, and an empty one stays empty.
TEST(DataFormatTest, DeviceNamesKeepTheTablesSpellings) {
    struct Case {
        const char* machine;
        const char* name;
    };
    const Case cases[] = {
        {"iPhone10,4", "iPhone_8"},         {"iPhone5,2", "iPhone 5 (GSM+CDMA)"}, {"iPad14,2", "iPad mini 6"},
        {"iPad8,3", "iPad Pro (11-inch) "}, {"iPhone14,2", "iPhone 13 Pro"},      {"x86_64", "Simulator"},
        {"iPhone15,2", "iPhone15,2"},       {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZelJHDataFormat::deviceModelForMachine(c.machine), c.name) << c.machine;
}

TEST(DataFormatTest, ImageSizeFollowsTheTransposingOrientations) {
    testsupport::TempDir dir;
    struct Case {
        std::string bytes;
        double width, height;
    };
    const Case cases[] = {
        {testsupport::jpegWithOrientation(100, 200, 6), 200, 100},
        {testsupport::jpegWithOrientation(100, 200, 3), 100, 200},
        {testsupport::pngWithOrientation(100, 200, 5), 200, 100},
        {testsupport::pngWithOrientation(100, 200, 0), 100, 200},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n is incremented here, so the failure messages below report a 1-based case number.
        std::string path = dir / ("image" + std::to_string(n++));
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto size = ZelJHDataFormat::getImageSizeWithURL("file://" + path);
        EXPECT_EQ(size.width, c.width) << n;
        EXPECT_EQ(size.height, c.height) << n;
    }
    auto none = ZelJHDataFormat::getImageSizeWithURL(dir / "missing.png");
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

// The HUD base records the messages the player is shown, read through shownErrors.
class ChecksTest : public testsupport::HUDTest {
protected:
    ZelDetectParam detect;
};

// Both the spaces-only service_id and the empty role_name count as blank, but only the first blank
// field's message is shown. The text "(null)" in platform_id gives a different message.
TEST_F(ChecksTest, RoleCheckShowsOnlyTheFirstBlankFieldsMessage) {
    auto role = ZelJSuperRoleModel::modelWithJSON(
        R"({"super_user_id":"9","service_id":" ","service_name":"一区","role_name":"","role_level":"3",
            "game_id":"100","role_id":"r","platform_id":"256"})");
    EXPECT_TRUE(detect.zel_detectContainsEmptyString(role));
    EXPECT_EQ(shownErrors(), std::vector<std::string>{"区服ID为空"});

    role->setService_id("3");
    role->setRole_name("阿狸");
    EXPECT_FALSE(detect.zel_detectContainsEmptyString(role));
    EXPECT_TRUE(shownErrors().empty());
    role->setPlatform_id("(null)");
    EXPECT_TRUE(detect.zel_detectContainsEmptyString(role));
    EXPECT_EQ(shownErrors(), std::vector<std::string>{"未检测到您的初始化信息"});
}

// Spaces, "0", non-numeric text and "NULL" are all replaced: the numbers become "1" and describe
// becomes "". Real values pass through unchanged.
TEST_F(ChecksTest, RoleDefaultsFillBlankAndZeroFields) {
    auto role = ZelJSuperRoleModel::modelWithJSON(R"({"power_value":" ","experience":"0","money":"abc","describe":"NULL"})");
    role = detect.zel_handleRoleParam(role);
    EXPECT_EQ(role->power_value(), "1");
    EXPECT_EQ(role->experience(), "1");
    EXPECT_EQ(role->money(), "1");
    EXPECT_EQ(role->describe(), "");

    auto kept = ZelJSuperRoleModel::modelWithJSON(R"({"power_value":"9","experience":"12","money":"6","describe":"d"})");
    kept = detect.zel_handleRoleParam(kept);
    EXPECT_EQ(kept->power_value(), "9");
    EXPECT_EQ(kept->experience(), "12");
    EXPECT_EQ(kept->money(), "6");
    EXPECT_EQ(kept->describe(), "d");
}

// With the good fields filled the order passes, and handling it with nullptr as the second
// argument gives an empty remark.
TEST_F(ChecksTest, OrderCheckAndRemark) {
    auto order = ZelJFunPayModel::modelWithJSON(
        R"({"role_id":"r","superrole_id":"s","super_user_id":"u","good_id":"","good_name":"",
            "platform_id":"p","game_order_sn":"o","money":"6","service_id":"1","service_name":"一区","role_name":"n"})");
    EXPECT_TRUE(detect.zel_detectPayContainsEmptyString(order));
    EXPECT_EQ(shownErrors(), std::vector<std::string>{"商品ID为空"});
    order->setGood_id("g");
    order->setGood_name("元宝");
    EXPECT_FALSE(detect.zel_detectPayContainsEmptyString(order));
    EXPECT_EQ(detect.zel_handlePayParam(order, nullptr)->remark(), "");
}

// Arrays print in parentheses with tab-indented, comma-ended items. Dictionaries print sorted keys
// (code before msg) as "key = value;" and end with a newline. Chinese text prints as is, not
// escaped.
TEST(DataFormatTest, LogTextsShowTextsAsTheyAre) {
    EXPECT_EQ(ZelJHLog::descriptionWithLocale(Value::array({"礼包", 3})), "(\n\t礼包,\n\t3,\n)");
    EXPECT_EQ(ZelJHLog::descriptionWithLocale(Value::dictionary({{"msg", "成功"}, {"code", 200}})),
              "{\n\tcode = 200;\n\tmsg = 成功;\n}\n");
}

// The numeric menu_id 11 reads as "11" and the text status "1" reads as 1. The element "x" is no
// object and is skipped, leaving 2 records.
TEST(DataFormatTest, RedDotRecords) {
    auto reply = modelWithJSON<ZelRedlistData>(Value::fromJSON(
        R"({"data":{"list":[{"menu_id":11,"red_status":"1"},{"menu_id":"12","red_status":0},"x"]}})"));
    ASSERT_TRUE(reply && reply->data);
    ASSERT_EQ(reply->data->list.size(), 2u);
    EXPECT_EQ(reply->data->list[0]->menu_id, "11");
    EXPECT_EQ(reply->data->list[0]->red_status, 1);
    EXPECT_EQ(reply->data->list[1]->red_status, 0);
}

// Menu 12 is listed twice; its last entry (status 0) decides. An unlisted menu, or a list holding
// only a null entry, gives nullopt.
TEST(DataFormatTest, RedDotOfAMenuFollowsItsLastEntry) {
    auto reply = modelWithJSON<ZelRedlistData>(Value::fromJSON(
        R"({"data":{"list":[{"menu_id":"11","red_status":1},{"menu_id":"12","red_status":1},)"
        R"({"menu_id":"12","red_status":0},{"menu_id":"13","red_status":0}]}})"));
    ASSERT_TRUE(reply && reply->data);
    const auto& list = reply->data->list;
    EXPECT_EQ(redDotShown(list, "11"), std::optional<bool>(true));
    EXPECT_EQ(redDotShown(list, "12"), std::optional<bool>(false));
    EXPECT_EQ(redDotShown(list, "13"), std::optional<bool>(false));
    EXPECT_EQ(redDotShown(list, "14"), std::nullopt);
    EXPECT_EQ(redDotShown({nullptr}, "11"), std::nullopt);
}

}  // namespace
}  // namespace mall
