// The publisher core's helpers: the blank test, the nonce, the MD5 sign, the device
// model names and the game id of the app's configuration.
#include <gtest/gtest.h>

#include "ScriptedRandom.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"
#include "support/TempHome.h"

namespace publisher {
namespace {

using foundation::Value;
using F = ZelJHFunDataFormat;
using publishertest::ScriptedRandom;

// Each test gets a temporary home from TempHomeTest, so settings written here, like the device
// machine, end with the test.
class DataFormatTest : public testsupport::TempHomeTest {
protected:
    // Installing nullptr restores the default random source, so a ScriptedRandom left by a test
    // cannot feed nonces to later tests.
    void TearDown() override {
        foundation::RandomSource::install(nullptr);
        TempHomeTest::TearDown();
    }
};

// The table shows that only nil, null, "NULL", "(null)" and text made only of whitespace count as
// blank. That whitespace includes the ideographic space and the no-break space. Lowercase "null",
// "Null", text around a letter, "(null) " with a trailing space, and any number, zero included,
// are not blank.
TEST_F(DataFormatTest, BlankTest) {
    const std::pair<Value, bool> cases[] = {
        {Value(), true},          {Value::null(), true},   {"", true},         {"NULL", true},
        {"(null)", true},         {" \t\r\n", true},       {"\u3000\u00a0", true}, {"null", false},
        {"Null", false},          {" x ", false},          {"0", false},       {0, false},
        {Value(2.5), false},      {"(null) ", false},      {"零", false},
    };
    // The value's description is printed on failure, so a failing row can be told apart.
    for (const auto& [value, blank] : cases) EXPECT_EQ(F::isBlankString(value), blank) << value.description();
}

// Expected strings fit 10000 plus the draw modulo 90000: 0 gives "10000", 89999 gives "99999",
// 90000 wraps to "10000", 4294967295 gives 10000 + 77295 = "87295" and 123456 gives 10000 + 33456
// = "43456".
TEST_F(DataFormatTest, NonceHasFiveDigitsFromTheWholeRandomRange) {
    foundation::RandomSource::install(std::make_shared<ScriptedRandom>(
        std::deque<std::uint32_t>{0, 89999, 90000, 4294967295u, 123456}));
    EXPECT_EQ(F::ZelJHMD5GetRandomStr(), "10000");
    EXPECT_EQ(F::ZelJHMD5GetRandomStr(), "99999");
    EXPECT_EQ(F::ZelJHMD5GetRandomStr(), "10000");
    EXPECT_EQ(F::ZelJHMD5GetRandomStr(), "87295");
    EXPECT_EQ(F::ZelJHMD5GetRandomStr(), "43456");

    // The default source is back from here, so the loop checks real draws stay within
    // 10000..99999.
    foundation::RandomSource::install(nullptr);
    for (int i = 0; i < 2000; ++i) {
        long n = std::stol(F::ZelJHMD5GetRandomStr());
        ASSERT_GE(n, 10000);
        ASSERT_LE(n, 99999);
    }
}

// Hashing "中文" checks that the text is hashed as its UTF-8 bytes and the digest written in
// lowercase hex.
TEST_F(DataFormatTest, Md5IsLowercaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(F::ZelJHMD5WithNSString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(F::ZelJHMD5WithNSString("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST_F(DataFormatTest, DeviceModelNames) {
    // A machine string with no entry in the table, like "iPhone15,2", comes back unchanged, and an
    // empty one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,2", "iPhone 4"},         {"iPhone10,4", "iPhone_8"},
        {"iPhone10,5", "iPhone_8_Plus"},   {"iPhone12,8", "iPhone SE2"},
        {"iPhone13,4", "iPhone 12 Pro Max"}, {"iPod5,1", "iPod Touch (5 Gen)"},
        {"iPad2,1", "iPad 2 (WiFi)"},      {"iPad8,3", "iPad Pro (11-inch) "},
        {"AppleTV5,3", "Apple TV 4"},      {"i386", "Simulator"},
        {"x86_64", "Simulator"},           {"iPhone15,2", "iPhone15,2"},
        {"", ""},
    };
    for (const auto& [machine, name] : cases) EXPECT_EQ(F::deviceModelForMachine(machine), name) << machine;

    // getCurrentDeviceModel takes the machine from the "device.machine" setting and maps it the
    // same way.
    foundation::Settings::shared().set("device.machine", "x86_64");
    EXPECT_EQ(F::getCurrentDeviceModel(), "Simulator");
}

// The expected "100" is the game id of the app configuration the temporary home provides.
TEST_F(DataFormatTest, GameIdComesFromTheAppConfiguration) { EXPECT_EQ(F::ZelJHGetGameID(), "100"); }

TEST_F(DataFormatTest, SmallTextHelpers) {
    // Letters, digits and "-._~" stay as they are, "/", "&", "=" and space are percent-encoded,
    // and the Chinese character is left as raw text.
    EXPECT_EQ(F::urlEncodeStr("a b&c=d-e.f_g~h/中"), "a%20b%26c%3Dd-e.f_g~h%2F中");
    EXPECT_TRUE(F::isHasChineseChar("abc中"));
    EXPECT_FALSE(F::isHasChineseChar("abcé"));
    EXPECT_TRUE(F::isBlankDictionary(Value::dictionary()));
    EXPECT_FALSE(F::isBlankDictionary(Value::dictionary({{"a", 1}})));
    // A dictionary passed to isBlankArr counts as blank: anything that is not an array is treated
    // as an empty array.
    EXPECT_TRUE(F::isBlankArr(Value::dictionary({{"a", 1}})));
    EXPECT_FALSE(F::isBlankArr(Value::array({1})));
    // Empty text and broken JSON both give nil rather than an empty dictionary.
    EXPECT_TRUE(F::dictionaryWithJsonString("").isNil());
    EXPECT_TRUE(F::dictionaryWithJsonString("{oops").isNil());
    EXPECT_EQ(F::dictionaryWithJsonString(R"({"a":[1]})")["a"].at(0).asInteger(), 1);
}

}  // namespace
}  // namespace publisher
