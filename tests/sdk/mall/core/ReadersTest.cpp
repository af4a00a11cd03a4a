// Null-safe reading of server replies: typed readers with key paths and their defaults,
// the blank test, string readings, and the dictionary helpers.
#include <gtest/gtest.h>

#include "sdk/mall/core/PUXExend.h"
#include "sdk/mall/core/PUXSafe.h"

namespace mall {
namespace {

using foundation::Value;
using namespace PUXSafe;

// Builds one reply holding each kind of value the readers meet: numbers, null, a string led by
// digits ("12abc"), a word, a blank string, nested objects, an array mixing objects with other
// values, a key starting with "@" and a boolean. Each test parses it again.
Value reply() {
    return Value::fromJSON(R"({
        "code": 200, "msg": null, "ratio": 12.5, "count": "12abc", "word": "abc", "blank": " \n ",
        "data": {"title": "礼包", "list": [{"a": 1}, 5, null, {}], "level": {"max": "99"}},
        "items": [1, 2], "@odd": "plain", "flag": true
    })");
}

TEST(ReadersTest, StringReaders) {
    const Value r = reply();
    struct Case {
        const char* key;
        std::string expected;
    };
    // Dotted paths descend into nested objects. Null, an object, an array, a missing step or a
    // blank key each read as "", and the boolean true reads as "1".
    const Case cases[] = {
        {"code", "200"},          {"msg", ""},           {"ratio", "12.5"},     {"data.title", "礼包"},
        {"data.level.max", "99"}, {"data", ""},          {"items", ""},         {"missing", ""},
        {"data.missing.x", ""},   {"  ", ""},            {"flag", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(pux_safeStringForKeyPath(r, c.key), c.expected) << c.key;
    // A root that is an empty object, null or an array gives "" rather than failing.
    EXPECT_EQ(pux_safeStringForKeyPath(Value::dictionary(), "code"), "");
    EXPECT_EQ(pux_safeStringForKeyPath(Value::null(), "code"), "");
    EXPECT_EQ(pux_safeStringForKeyPath(Value::array({1}), "code"), "");

    // The original-string reader converts nothing.
    EXPECT_EQ(pux_safeOriginStringForKeyPath(r, "code"), "");
    EXPECT_EQ(pux_safeOriginStringForKeyPath(r, "data.title"), "礼包");
    // Spaces and line breaks go from both ends but the inner space stays, so " \r\n x y \n" gives
    // "x y".
    EXPECT_EQ(pux_safeStringTrim(Value::dictionary({{"t", " \r\n x y \n"}}), "t"), "x y");
}

TEST(ReadersTest, NumberReaders) {
    const Value r = reply();
    struct Case {
        const char* key;
        int asInt;
        double asDouble;
    };
    // 12.5 reads as the int 12, and a string is read by its leading digits ("12abc" gives 12, "99"
    // gives 99). A word, a blank string, null, an object or an empty key give 0, and true gives 1.
    const Case cases[] = {
        {"code", 200, 200}, {"ratio", 12, 12.5},    {"count", 12, 12}, {"word", 0, 0}, {"blank", 0, 0},
        {"msg", 0, 0},      {"data.level.max", 99, 99}, {"data", 0, 0},  {"", 0, 0},    {"flag", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pux_safeIntForKeyPath(r, c.key), c.asInt) << c.key;
        EXPECT_DOUBLE_EQ(pux_safeDoubleForKeyPath(r, c.key), c.asDouble) << c.key;
        // The float reader is compared with the double expectation narrowed to float, so the
        // narrower precision is allowed for.
        EXPECT_FLOAT_EQ(pux_safeFloatForKeyPath(r, c.key), float(c.asDouble)) << c.key;
    }
    // Two decimals are always written, and a missing key reads as 0, which gives "0.00".
    EXPECT_EQ(pux_safeFloatString2DecimalForKeyPath(r, "ratio"), "12.50");
    EXPECT_EQ(pux_safeFloatString2DecimalForKeyPath(r, "missing"), "0.00");
}

TEST(ReadersTest, ContainerReaders) {
    const Value r = reply();
    // The nested object comes back as it is, its "99" still a string.
    EXPECT_EQ(pux_safeDictionaryForKeyPath(r, "data.level"), Value::dictionary({{"max", "99"}}));
    // An array, a string of spaces or nothing where an object is asked: an empty object.
    const Value odd = Value::fromJSON(R"({"data": [1], "spaces": "   "})");
    for (const char* key : {"data", "spaces", "missing", " "})
        EXPECT_EQ(pux_safeDictionaryForKeyPath(odd, key), Value::dictionary()) << key;

    EXPECT_EQ(pux_safeArrayForKeyPath(r, "items"), Value::array({1, 2}));
    // An object where an array is asked gives an empty array.
    EXPECT_EQ(pux_safeArrayForKeyPath(r, "data"), Value::array());
    // Only the objects of the array, in order, empty ones included.
    EXPECT_EQ(pux_safeMutableArrayAllKey(r, "data.list"),
              Value::array({Value::dictionary({{"a", 1}}), Value::dictionary()}));
    EXPECT_EQ(pux_safeMutableArrayAllKey(r, "missing"), Value::array());
    // A key beginning with "@" is a plain key.
    EXPECT_EQ(pux_safeArrayForKeyPath(Value::dictionary({{"@a.b", Value::array({3})}}), "@a.b"), Value::array({3}));
}

TEST(ReadersTest, BoolReaderReadsTextsAndFallsBackToTheDefault) {
    struct Case {
        Value value;
        bool expected;  // with the default true for the defaulting cases below
    };
    // Case and outer spaces are ignored, and a text beginning with "1" counts as true while "2"
    // does not. Among numbers any non-zero value, 2.5 included, is true. Each case passes the
    // opposite of its expectation as the default, so a pass cannot come from the default.
    const Case cases[] = {
        {"TRUE ", true}, {" true", true}, {"yes", true},  {"YES", true},  {"1", true},   {"1abc", true},
        {"2", false},    {"false", false}, {"no", false}, {"0", false},   {1, true},     {0, false},
        {2.5, true},     {true, true},     {false, false},
    };
    for (const Case& c : cases) {
        const Value dict = Value::dictionary({{"k", c.value}});
        EXPECT_EQ(pux_safeBoolForKeyPath(dict, "k", !c.expected), c.expected) << c.value.description();
    }
    // Null, empty or blank strings, arrays and objects fall back to the default, which is false
    // when none is given.
    for (const Value& v : {Value::null(), Value(""), Value("  "), Value::array({1}), Value::dictionary()}) {
        const Value dict = Value::dictionary({{"k", v}});
        EXPECT_TRUE(pux_safeBoolForKeyPath(dict, "k", true)) << v.description();
        EXPECT_FALSE(pux_safeBoolForKeyPath(dict, "k")) << v.description();
    }
    // A blank key falls back to the default even though the dictionary holds a value.
    EXPECT_TRUE(pux_safeBoolForKeyPath(Value::dictionary({{"k", 1}}), " ", true));  // blank key
}

TEST(ReadersTest, BlankTestAndStringReading) {
    using PUXExend::pux_isValidObject;
    using PUXExend::pux_safeString;
    // Each value without content gives true: no value, null, and text of whitespace only,
    // including U+3000. Text with content, zero and empty containers give false.
    EXPECT_TRUE(pux_isValidObject(Value()));
    EXPECT_TRUE(pux_isValidObject(Value::null()));
    EXPECT_TRUE(pux_isValidObject(Value("\r\n  \t\u3000")));
    EXPECT_FALSE(pux_isValidObject(Value(" x ")));
    EXPECT_FALSE(pux_isValidObject(Value(0)));
    EXPECT_FALSE(pux_isValidObject(Value::array()));
    EXPECT_FALSE(pux_isValidObject(Value::dictionary()));

    // Numbers come out in their shortest text, and containers and null give "".
    EXPECT_EQ(pux_safeString(Value(5)), "5");
    EXPECT_EQ(pux_safeString(Value(1.5)), "1.5");
    EXPECT_EQ(pux_safeString(Value("x")), "x");
    EXPECT_EQ(pux_safeString(Value::array({"x"})), "");
    EXPECT_EQ(pux_safeString(Value::null()), "");
}

TEST(ReadersTest, DictionaryHelpers) {
    const Value dict = Value::fromJSON(
        R"({"a": null, "b": " ", "c": "", "d": 0, "e": [], "f": {}, "g": "x", "h": "\r\n"})");
    // Null, empty and whitespace-only strings are dropped, while 0 and empty containers stay.
    EXPECT_EQ(pux_deleteEmptyValue(dict),
              Value::fromJSON(R"({"d": 0, "e": [], "f": {}, "g": "x"})"));
    EXPECT_EQ(pux_firstKey(dict), "a");
    // The first value is returned as text, so 7 becomes "7".
    EXPECT_EQ(pux_firstValue(Value::dictionary({{"k", 7}})), "7");
    EXPECT_EQ(pux_firstKey(Value::dictionary()), "");
    // A key whose value is null still counts as present.
    EXPECT_TRUE(pux_containsObjectForKey(dict, "a"));
    EXPECT_FALSE(pux_containsObjectForKey(dict, "z"));
}

}  // namespace
}  // namespace mall
