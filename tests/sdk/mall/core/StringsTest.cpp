// The mall's string helpers: trimming, display lengths in UTF-16 units, sub-strings and
// replacements, pattern tests and text measuring.
#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "sdk/mall/core/PUXGeneral.h"

namespace mall {
namespace {

using foundation::Value;
using namespace PUXGeneral;

TEST(StringsTest, TrimAndEmptiness) {
    EXPECT_EQ(pux_trim(" \r\n a\r\nb \t\n"), "a\nb");
    EXPECT_EQ(pux_trim("\u3000全角\u00a0"), "全角");
    EXPECT_EQ(pux_trim(" \n "), "");
    EXPECT_TRUE(pux_isEmpty(Value::null()));
    EXPECT_TRUE(pux_isEmpty(Value::array({1})));
    EXPECT_TRUE(pux_isEmpty(Value("\r\n ")));
    EXPECT_FALSE(pux_isEmpty(Value(0)));
    EXPECT_FALSE(pux_isEmpty(Value("0")));
    EXPECT_TRUE(pux_isNotEmpty(Value("a")));
}

TEST(StringsTest, DisplayLengthCountsUtf16Units) {
    struct Case {
        const char* text;
        long length;
    };
    const Case cases[] = {
        {"", 0}, {"a", 1}, {"abc", 2}, {"abcd", 2}, {"礼包", 2}, {"礼a", 2}, {"😀", 2}, {"é", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(pux_unicodeLengthOfString(c.text), c.length) << c.text;
}

TEST(StringsTest, SubstringsAndReplacements) {
    // Indices count UTF-16 units (the emoji takes two) and are kept inside the text.
    EXPECT_EQ(pux_getSubstringFrom("礼包😀ab", 1, 4), "包😀");
    EXPECT_EQ(pux_getSubstringFrom("abc", 1, 99), "bc");
    EXPECT_EQ(pux_getSubstringFrom("abc", -5, 1), "a");
    EXPECT_EQ(pux_getSubstringFrom("abc", 2, 1), "");

    EXPECT_EQ(pux_replaceCharcter("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(pux_replaceCharcter("abc", "", "x"), "abc");
    EXPECT_EQ(pux_removeSubString("abcabc", "bc"), "aabc");
    EXPECT_EQ(pux_removeSubString("abc", "x"), "abc");
    EXPECT_EQ(pux_deleteSpecialCharacters("a-b_c-d", Value::array({"-", "_"})), "abcd");
    EXPECT_EQ(pux_deleteSpecialCharacters("a-b", Value("-")), "a-b");
    EXPECT_TRUE(pux_isBeginsWith("礼包", "礼"));
    EXPECT_TRUE(pux_isEndsWith("abc", "bc"));
    EXPECT_FALSE(pux_getStringFromData("\xff\xfe"));
    EXPECT_EQ(pux_getStringFromData("礼"), "礼");
}

TEST(StringsTest, PatternTestsMatchTheWholeText) {
    EXPECT_TRUE(pux_isValidEmail("a.b_c%d+e-f@mail.example.com"));
    EXPECT_FALSE(pux_isValidEmail("a@b.c"));
    EXPECT_FALSE(pux_isValidEmail("a@b.comcom"));
    EXPECT_FALSE(pux_isValidEmail(" a@b.com"));
    EXPECT_TRUE(pux_isValidUrl("https://host/path?q=1"));
    EXPECT_TRUE(pux_isValidUrl("a_b://x"));  // the letter range A-z also takes "_"
    EXPECT_FALSE(pux_isValidUrl("https://host/a b"));
    EXPECT_FALSE(pux_isValidUrl("1http://x"));
}

TEST(StringsTest, MeasuringUsesTheFontAndTheWidth) {
    ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
    // Fixed-width model: ASCII half the size wide, others the full size, lines 1.2 high.
    ui::Size one = sizeWithString("abc", ui::Font::systemFont(15));
    EXPECT_EQ(one.width, 23);  // 22.5 rounded up
    EXPECT_EQ(one.height, 18);
    ui::Size size = pux_sizeForFont("礼包", std::nullopt, {100, 100}, 0);  // the system font of 12
    EXPECT_DOUBLE_EQ(size.width, 24);
    EXPECT_DOUBLE_EQ(pux_heightForFont("礼包\n礼包", ui::Font::systemFont(10), 100), 24);
    ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace mall
