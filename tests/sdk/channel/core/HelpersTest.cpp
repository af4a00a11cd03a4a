// The channel SDK's text, keychain, log and device helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Font.h"
#include "sdk/channel/core/DeveicePlatform.h"
#include "sdk/channel/core/LogDescription.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/VTKeyChain.h"
#include "sdk/channel/core/WebAddress.h"
#include "support/ChannelTestSupport.h"
#include "support/TempHome.h"

using namespace channel;
using foundation::Value;

namespace {

// One input to a validator and the result it must give.
struct TextCase {
    const char* text;
    bool expected;
};

TEST(ChannelTextHelpersTest, Validators) {
    // Mobile numbers are 11 digits beginning with 13, and 12 fails. Numbers starting with 0 pass
    // at 11 digits but not at 10. A 12th digit or a letter fails.
    for (TextCase c : {TextCase{"13812345678", true}, TextCase{"12812345678", false}, TextCase{"1381234567", false},
                       TextCase{"01012345678", true}, TextCase{"07551234567", true}, TextCase{"0755123456", false}, TextCase{"13412345678", true},
                       TextCase{"138123456789", false}, TextCase{"1381234567a", false}})
        EXPECT_EQ(URLEncode::isTelephone(c.text), c.expected) << "isTelephone " << c.text;
    // The scheme before "://" may hold letters and underscores but no digits or hyphens, and it
    // must not be empty. A space after it fails.
    for (TextCase c : {TextCase{"a://", true}, TextCase{"https://example.test/a?b=1", true},
                       TextCase{"a_b://x", true}, TextCase{"a:// b", false}, TextCase{"h2p://x", false},
                       TextCase{"://x", false}, TextCase{"my-app://x", false}})
        EXPECT_EQ(URLEncode::isURL(c.text), c.expected) << "isURL " << c.text;
    // Only ASCII digits and dots pass, even several dots. A sign, an exponent, a full-width digit
    // or an empty string fails.
    for (TextCase c : {TextCase{"12.50", true}, TextCase{"1.2.3", true}, TextCase{"-5", false}, TextCase{"", false},
                       TextCase{"1e3", false}, TextCase{"０", false}})
        EXPECT_EQ(URLEncode::isNumber(c.text), c.expected) << "isNumber " << c.text;
    // True for letters mixed with digits up to 20 characters. Five or 21 characters fail, and so
    // do letters only or digits only.
    for (TextCase c : {TextCase{"abc123", true}, TextCase{"abcdef", false}, TextCase{"123456", false},
                       TextCase{"a1b2c", false}, TextCase{"a1234567890123456789", true},
                       TextCase{"a12345678901234567890", false}, TextCase{"密码密码密码1a", true}})
        EXPECT_EQ(URLEncode::isWeakPswd(c.text), c.expected) << "isWeakPswd " << c.text;
    // Mixed case, a quoted local part and a bracketed IP domain pass. A domain without a dot, a
    // space, or an empty local part fails.
    for (TextCase c : {TextCase{"Player.One@Example.COM", true}, TextCase{"a@[192.168.0.1]", true},
                       TextCase{"\"q!u\"@x.cn", true}, TextCase{"a@b", false}, TextCase{"a b@x.cn", false},
                       TextCase{"@x.cn", false}})
        EXPECT_EQ(URLEncode::isEmail(c.text), c.expected) << "isEmail " << c.text;
    // The one rule for server-given addresses that login, pay and the user centre load or open.
    for (TextCase c : {TextCase{"https://pay.example.test/h5?o=1", true}, TextCase{"HTTP://Example.test", true},
                       TextCase{"http://", false}, TextCase{"https:///path", false}, TextCase{"https:x", false},
                       TextCase{"javascript:alert(1)//http://x", false}, TextCase{"data:text/html,http://x", false},
                       TextCase{"fennBox://fanliURL", false}, TextCase{"", false}})
        EXPECT_EQ(isWebAddress(c.text), c.expected) << "isWebAddress " << c.text;
}

TEST(ChannelTextHelpersTest, MoneyArithmetic) {
    struct Case {
        const char* a;
        const char* b;
        const char* way;
        const char* expected;
    };
    // Results are cut to two decimals towards minus infinity, with trailing zeros dropped: 0.333
    // gives 0.33, -0.001 gives -0.01, and 6 - 0.999 = 5.001 gives 5. "/" is not handled and gives
    // "(null)". Text that is not a number, or that overflows, gives "NaN", and 1e2 reads as 100.
    for (Case c : {Case{"100", "0.95", "*", "95"}, Case{"10", "12", "-", "-2"}, Case{"0.333", "1", "*", "0.33"},
                   Case{"-0.001", "1", "*", "-0.01"}, Case{"6", "0.999", "-", "5"}, Case{"648", "0.8", "*", "518.4"},
                   Case{"0.1", "0.1", "-", "0"}, Case{"1", "2", "/", "(null)"}, Case{"abc", "1", "*", "NaN"},
                   Case{"1e2", "3", "*", "300"}, Case{"1e9999", "1", "*", "NaN"}})
        EXPECT_EQ(URLEncode::calculateMoney(c.a, c.b, c.way), c.expected) << c.a << c.way << c.b;
}

TEST(ChannelTextHelpersTest, DigestsEscapingAndTrimming) {
    // The well-known MD5 of "abc".
    EXPECT_EQ(URLEncode::md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The digest matches that of "abc", so bytes after the first NUL are not hashed.
    EXPECT_EQ(URLEncode::md5String(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    const std::uint8_t bytes[] = {0x00, 0xab, 0x0f};
    // Each byte becomes two lower-case hex digits with the leading zero kept, and a zero length
    // gives an empty string.
    EXPECT_EQ(URLEncode::stringFromBytes(bytes, 3), "00ab0f");
    EXPECT_EQ(URLEncode::stringFromBytes(bytes, 0), "");
    // The Chinese character becomes two escaped bytes, not three UTF-8 ones. "-", "." and "_" stay
    // as they are, while "~", the space and "&", "=", "+" and "/" are escaped.
    EXPECT_EQ(URLEncode::URLEncodedString("中 a~-._&=+/"), "%D6%D0%20a%7E-._%26%3D%2B%2F");
    // The ideographic space counts as whitespace here, but the newline does not.
    EXPECT_TRUE(URLEncode::isEmptyOrWhitespace(" \t\u3000"));
    EXPECT_FALSE(URLEncode::isEmptyOrWhitespace(" \n"));
    // Only spaces and tabs are trimmed. From the end, trimming stops at the newline, which stays.
    // The next helper trims newlines as well.
    EXPECT_EQ(URLEncode::trimmedWhitespaceString("\t a b \n"), "a b \n");
    EXPECT_EQ(URLEncode::trimmedWhitespaceAndNewlineString("\r\n 中文 \n"), "中文");
    // The sign must equal the MD5 of "username=…&appkey=…&logintime=…" built from the three
    // values, with the number written in decimal.
    EXPECT_TRUE(URLEncode::isSignWithUserName(URLEncode::md5String("username=u&appkey=k&logintime=17"), Value("u"),
                                              Value("k"), Value(17)));
    EXPECT_FALSE(URLEncode::isSignWithUserName("x", Value("u"), Value("k"), Value(17)));
}

TEST(ChannelTextHelpersTest, MeasuringAndPriceText) {
    ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
    // An empty text at font size 0 gives one line at size 13 times the 1.2 line factor: ceil(15.6)
    // = 16.
    EXPECT_EQ(URLEncode::getHeightWithText("", 100, 0), std::ceil(13 * 1.2));
    EXPECT_EQ(URLEncode::getHeightWithText("aaaa aaaa", 40, 10), 24);  // two lines of 12
    ui::AttributedString price = URLEncode::getPriceAttribute("¥6.00", ui::Font::systemFont(20));
    // Only the first character, the currency sign, gets the given font; the characters after it
    // carry none.
    EXPECT_EQ(price.attributesAt(0).font, ui::Font::systemFont(20));
    EXPECT_FALSE(price.attributesAt(1).font);
    // An empty price gives an empty attributed string.
    EXPECT_EQ(URLEncode::getPriceAttribute("", ui::Font::systemFont(20)).length(), 0u);
    // Uninstalling the fixed-width measurer keeps later tests from measuring with it.
    ui::TextMeasurer::install(nullptr);
}

TEST(ChannelTextHelpersTest, LogDescriptionsAndDeviceModel) {
    Value reply = Value::fromJSON(R"({"b":"登录成功","c":[1,"二"],"z":1})");
    // Entries go one per line after a tab, with " : " between key and value. Strings are unquoted
    // and non-ASCII text is left as is. A nested array opens on its key's line.
    EXPECT_EQ(Log::descriptionWithLocale(reply), "{\n\tb : 登录成功,\n\tc : [\n\t1,\n\t二\n],\n\tz : 1\n}");
    // Strings are not quoted even when they hold a comma.
    EXPECT_EQ(Log::descriptionWithLocale(Value::array({"a,b"})), "[\n\ta,b\n]");
    EXPECT_EQ(Log::descriptionWithLocale(Value::dictionary()), "{\n}");

    struct Case {
        const char* machine;
        const char* model;
    };
    // Known machine identifiers map to model names and "x86_64" maps to "Simulator". An unknown
    // identifier comes back unchanged.
    for (Case c : {Case{"iPhone3,1", "iPhone 4"}, Case{"iPhone4,1", "iPhone 4S"}, Case{"iPhone5,2", "iPhone 5"},
                   Case{"iPhone5,4", "iPhone 5C"}, Case{"iPhone6,2", "iPhone 5S"}, Case{"iPhone7,1", "iPhone 6 Plus"},
                   Case{"iPhone7,2", "iPhone 6"}, Case{"x86_64", "Simulator"}, Case{"iPhone12,1", "iPhone12,1"}})
        EXPECT_EQ(DeveicePlatform::platformForMachine(c.machine), c.model) << c.machine;
    // platform() reads the machine from the "device.machine" setting. It is set back to an empty
    // Value afterwards, so later tests see no override.
    foundation::Settings::shared().set("device.machine", "iPhone7,2");
    EXPECT_EQ(DeveicePlatform::platform(), "iPhone 6");
    foundation::Settings::shared().set("device.machine", Value());
}

class ChannelStateHelpersTest : public testsupport::TempHomeTest {
protected:
    // The shared instance is destroyed and a manual clock installed, so each test starts from
    // fresh state and fixed times.
    void SetUp() override {
        TempHomeTest::SetUp();
        ShareVale::distroyInstance();
        clock = std::make_shared<foundation::ManualClock>(1000.0, 1700000000.25);
        foundation::Clock::install(clock);
    }
    // Uninstalls both replacements and drops the shared instance so none of them outlives this
    // test.
    void TearDown() override {
        foundation::Clock::install(nullptr);
        foundation::RandomSource::install(nullptr);
        ShareVale::distroyInstance();
        TempHomeTest::TearDown();
    }
    std::shared_ptr<foundation::ManualClock> clock;
};

TEST_F(ChannelStateHelpersTest, KeychainItemsRoundTripAndBadArchivesAreLogged) {
    VTKeyChain::save("k1", Value::dictionary({{"a", 1}}));
    EXPECT_EQ(VTKeyChain::load("k1"), Value::dictionary({{"a", 1}}));
    // Saving under an existing key replaces the value, and a non-dictionary value round-trips as
    // well.
    VTKeyChain::save("k1", Value("text"));
    EXPECT_EQ(VTKeyChain::load("k1"), Value("text"));
    VTKeyChain::deleteKeyData("k1");
    EXPECT_TRUE(VTKeyChain::load("k1").isNil());
    // The query uses the key as both service and account.
    EXPECT_EQ(VTKeyChain::getKeychainQuery("k1")["svce"], Value("k1"));
    EXPECT_EQ(VTKeyChain::getKeychainQuery("k1")["acct"], Value("k1"));

    // Writes a value straight into the store, bypassing VTKeyChain::save. load then meets data
    // that is not an archive, returns nil and logs the failure with the key name.
    device::KeychainStore::shared().set("bad", "bad", Value("not an archive"));
    testsupport::SdkLogCapture log;
    EXPECT_TRUE(VTKeyChain::load("bad").isNil());
    EXPECT_TRUE(log.hasPrefix("Unarchive of bad failed: "));
}

TEST_F(ChannelStateHelpersTest, DeviceUUIDIsKeptUntilDeleted) {
    // The UUID is made once and kept in the keychain. The same value comes back after the store is
    // reloaded, and a new one appears only after the entry is deleted.
    std::string first = URLEncode::createUUID();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(URLEncode::createUUID(), first);
    device::KeychainStore::shared().reload();
    EXPECT_EQ(URLEncode::createUUID(), first);
    VTKeyChain::deleteKeyData(URLEncode::kUUIDKey);
    std::string second = URLEncode::createUUID();
    EXPECT_NE(second, first);
    // A stored empty string is not returned as the UUID; a non-empty one is returned instead.
    VTKeyChain::save(URLEncode::kUUIDKey, Value(""));
    EXPECT_NE(URLEncode::createUUID(), "");
}

TEST_F(ChannelStateHelpersTest, TimestampsAndOrderNumbers) {
    // The manual wall time 1700000000.25 is cut to whole seconds.
    EXPECT_EQ(URLEncode::getNowTimeTimestamp(), "1700000000");
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        foundation::RandomSource::install(std::make_shared<foundation::SeededRandomSource>(seed));
        // A fresh source with the same seed gives the first value the installed one will give. (x
        // + 1000) % 10000 lies in 0..9999, so it has one to four digits.
        std::uint32_t r = (foundation::SeededRandomSource(seed).next32() + 1000u) % 10000u;
        std::string number = URLEncode::getOrderNumber();
        // The wall time in milliseconds, 1700000000250, comes first and the random part follows
        // it, so the length is 13 + 1..4, that is 14 to 17 characters.
        EXPECT_EQ(number, "1700000000250" + std::to_string(r));
        EXPECT_GE(number.size(), 14u);
        EXPECT_LE(number.size(), 17u);
    }
}

TEST_F(ChannelStateHelpersTest, WebPageArgumentIsSignedAndEscaped) {
    auto share = ShareVale::sharedInstance();
    share->setGameID(Value("88"));
    share->setSid(Value("S1"));
    share->setUserName(Value("a&b=c"));
    // The app key comes from the settings, not from the code.
    std::string key = foundation::Settings::shared().string("channel.webPageAppKey");
    ASSERT_EQ(key.size(), 9u);
    // The sign is made over the raw user name, while the URL carries it escaped as a%26b%3Dc.
    std::string sign = foundation::md5Hex("username=a&b=c&appkey=" + key + "&logintime=1700000000");
    // gid and gameid both carry the game ID, and logintime is the clock's whole seconds.
    EXPECT_EQ(URLEncode::getWebViewURLArgument(), "?gid=88&gameid=88&sid=S1&username=a%26b%3Dc&logintime=1700000000&sign=" +
                                                      sign + "&device=ios");
}

}  // namespace
