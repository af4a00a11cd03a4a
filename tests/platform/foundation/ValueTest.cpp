#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/foundation/PlainNumber.h"
#include "platform/foundation/Value.h"

using foundation::Value;

TEST(ValueJSON, RoundTripsKeepKindsAndText) {
    const char* texts[] = {
        R"({"a":[1,-2,3.5,true,false,null],"b":{"c":"x\"y\\z","d":{}},"e":[]})",
        R"("中文 and emoji 😀")",
        R"(9007199254740993)",
        R"(-9223372036854775808)",
        R"(0.1)",
        R"([1.0,2])",
        R"({"a\u0000b":"\u0000"})",
    };
    for (const char* text : texts) {
        std::string error;
        Value v = Value::fromJSON(text, &error);
        ASSERT_TRUE(error.empty()) << text << ": " << error;
        Value again = Value::fromJSON(v.toJSON());
        EXPECT_EQ(again, v) << text << " -> " << v.toJSON();
        EXPECT_EQ(Value::fromJSON(v.toJSON(true)), v) << text;
    }
}

TEST(ValueJSON, NumbersStayNumbersAndStringsStayStrings) {
    Value v = Value::fromJSON(R"({"code":200,"s":"200","d":1.0,"big":18446744073709551615,"neg":-5})");
    EXPECT_TRUE(v["code"].isInteger());
    EXPECT_EQ(v["code"].asInteger(), 200);
    EXPECT_TRUE(v["s"].isString());
    EXPECT_EQ(v["s"].asString(), "200");
    EXPECT_TRUE(v["d"].isDouble());
    EXPECT_TRUE(v["big"].isDouble());
    EXPECT_EQ(v["neg"].asInteger(), -5);
    // A value above the 64-bit signed range still reads as a number, not as an error.
    EXPECT_DOUBLE_EQ(v["big"].asDouble(), 18446744073709551615.0);
}

TEST(ValueJSON, NumbersReadAsTheNearestDoubleOrFail) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"0e200", 0},  // a zero with a large exponent (the parser's own conversion misbehaved)
        {"-0E300", 0},
        {"1e-400", 0},                            // below the smallest double: zero
        {"0." + std::string(400, '0') + "1", 0},  // the same, without an exponent
        {"0.1", 0.1},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"-9223372036854775809", -9223372036854775809.0},
        {"5e-324", 5e-324},
    };
    for (const Case& c : cases) {
        std::string error;
        Value v = Value::fromJSON(c.text, &error);
        ASSERT_TRUE(error.empty()) << c.text << ": " << error;
        ASSERT_TRUE(v.isDouble()) << c.text;
        EXPECT_EQ(v.asDouble(), c.value) << c.text;
    }
    for (const char* tooLarge : {"1e400", "-2e308", "[1, 1e999]"}) {
        std::string error;
        EXPECT_TRUE(Value::fromJSON(tooLarge, &error).isNil()) << tooLarge;
        EXPECT_FALSE(error.empty()) << tooLarge;
    }
}

TEST(ValueJSON, FragmentsAndFailures) {
    EXPECT_EQ(Value::fromJSON("42"), Value(42));
    EXPECT_EQ(Value::fromJSON(" \"x\" "), Value("x"));
    EXPECT_TRUE(Value::fromJSON("null").isNull());

    struct Bad {
        std::string text;
        const char* why;
    } bad[] = {
        {"", "empty"},
        {"{", "truncated"},
        {"{\"a\":1,}", "trailing comma"},
        {"[1] [2]", "two roots"},
        {"\"\xC3\x28\"", "invalid UTF-8"},
        {"\"\xED\xA0\x80\"", "encoded surrogate"},
        {std::string(600, '[') + std::string(600, ']'), "nesting too deep"},
    };
    for (const auto& b : bad) {
        std::string error;
        Value v = Value::fromJSON(b.text, &error);
        EXPECT_TRUE(v.isNil()) << b.why;
        EXPECT_FALSE(error.empty()) << b.why;
    }
    // Nesting within the limit still parses.
    EXPECT_TRUE(Value::fromJSON(std::string(100, '[') + std::string(100, ']')).isArray());
}

// An escape of a lone surrogate half reads as U+FFFD, where the rest of the text stays; a
// pair, a literal backslash before "u" and raw bytes keep their meaning.
TEST(ValueJSON, LoneSurrogateEscapesReadAsTheReplacementCharacter) {
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("a\ud800b")", "a\xEF\xBF\xBD" "b"},
        {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {R"("\udc00x")", "\xEF\xBF\xBD" "x"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\\ud800")", "\\ud800"},
        {R"("\"\ud800")", "\"\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const Value v = Value::fromJSON(std::string(R"({"k":)") + c.json + R"(,"n":1})");
        EXPECT_EQ(v["k"], Value(c.text)) << c.json;
        EXPECT_EQ(v["n"], Value(1)) << c.json;
    }
    // A lone half outside a string is no JSON at all.
    EXPECT_TRUE(Value::fromJSON(R"({"k":1}\ud800)").isNil());
}

TEST(ValueJSON, WritingForms) {
    Value v = Value::dictionary({{"code", 0}, {"list", Value::array({1, "a"})}});
    EXPECT_EQ(v.toJSON(), R"({"code":0,"list":[1,"a"]})");
    EXPECT_EQ(v.toJSON(true), "{\n  \"code\": 0,\n  \"list\": [\n    1,\n    \"a\"\n  ]\n}");
    // Nothing that is not JSON leaks out: nil and non-finite numbers become null, broken
    // UTF-8 becomes U+FFFD.
    EXPECT_EQ(Value().toJSON(), "null");
    EXPECT_EQ(Value::array({Value(), Value(1.0 / 0.0)}).toJSON(), "[null,null]");
    EXPECT_EQ(Value(std::string("a\xFF")).toJSON(), "\"a\xEF\xBF\xBD\"");
}

// The readings as the phone platform's objects answer them.
TEST(ValueReadings, Table) {
    struct Row {
        Value value;
        const char* description;
        int intValue;
        double doubleValue;
        bool boolValue;
    } rows[] = {
        {Value(), "(null)", 0, 0.0, false},
        {Value::null(), "<null>", 0, 0.0, false},
        {Value(200), "200", 200, 200.0, true},
        {Value("12abc"), "12abc", 12, 12.0, true},
        {Value(""), "", 0, 0.0, false},
        {Value(1.0), "1", 1, 1.0, true},
        {Value(1.5), "1.5", 1, 1.5, true},
        {Value(0.1), "0.1", 0, 0.1, true},
        {Value(-2.7), "-2.7", -2, -2.7, true},
        {Value(true), "1", 1, 1.0, true},
        {Value(false), "0", 0, 0.0, false},
        {Value("  -42 apples"), "  -42 apples", -42, -42.0, true},
        {Value("3.75e2x"), "3.75e2x", 3, 375.0, true},
        {Value("abc"), "abc", 0, 0.0, false},
        {Value("YES"), "YES", 0, 0.0, true},
        {Value("true"), "true", 0, 0.0, true},
        {Value("0"), "0", 0, 0.0, false},
        {Value("007"), "007", 7, 7.0, true},
        {Value("99999999999"), "99999999999", INT_MAX, 99999999999.0, true},
        {Value::array(), "(\n)", 0, 0.0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value.toJSON());
        EXPECT_EQ(r.value.description(), r.description);
        EXPECT_EQ(r.value.intValue(), r.intValue);
        EXPECT_DOUBLE_EQ(r.value.doubleValue(), r.doubleValue);
        EXPECT_EQ(r.value.boolValue(), r.boolValue);
    }
    EXPECT_EQ(Value("99999999999").integerValue(), 99999999999L);
    EXPECT_EQ(Value(1e300).integerValue(), LONG_MAX);
}

// JSON's true is a number to the platform's readings (it reads as 1) but no plain number,
// the reading of a code, an amount or "paid".
TEST(ValueReadings, BooleansAreNoPlainNumbers) {
    const Value reply = Value::fromJSON(R"({"t": true, "f": false, "i": 1, "d": 1.0, "s": "1"})");
    for (const char* key : {"t", "f"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(reply[key].isNumber());
        EXPECT_FALSE(foundation::isPlainNumber(reply[key]));
    }
    EXPECT_TRUE(foundation::isPlainNumber(reply["i"]));
    EXPECT_TRUE(foundation::isPlainNumber(reply["d"]));
    EXPECT_FALSE(foundation::isPlainNumber(reply["s"]));
}

TEST(ValueReadings, NestedNilAndContainers) {
    Value reply = Value::fromJSON(R"({"code":"200","data":{"list":[{"id":7}],"title":"t"},"n":null})");
    // Reading through missing or mistyped levels never fails and ends in nil.
    EXPECT_TRUE(reply["nope"]["deeper"].at(3)["x"].isNil());
    EXPECT_EQ(reply["nope"]["deeper"].description(), "(null)");
    EXPECT_EQ(reply["n"].description(), "<null>");
    EXPECT_TRUE(reply["code"].at(0).isNil());
    EXPECT_EQ(reply.valueForKeyPath("data.list").at(0)["id"].intValue(), 7);
    EXPECT_EQ(reply.valueForKeyPath("data.title").stringValue(), "t");
    EXPECT_TRUE(reply.valueForKeyPath("data.title.x").isNil());
    EXPECT_TRUE(reply.valueForKeyPath("code.x").isNil());

    EXPECT_EQ(Value::dictionary({{"code", 200}, {"msg", "ok go"}}).description(),
              "{\n    code = 200;\n    msg = \"ok go\";\n}");
    EXPECT_EQ(Value::array({1, Value::array({"a"})}).description(), "(\n    1,\n    (\n        a\n    )\n)");
    EXPECT_EQ(Value(5).stringValue(), "5");
    EXPECT_EQ(Value::array({1}).stringValue(), "");
}
