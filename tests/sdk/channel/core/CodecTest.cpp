// The channel body codec: the scrambled text it writes, what it reads back, what it refuses,
// and that it speaks the same encoding as the server's stand-in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Settings.h"
#include "sdk/channel/core/DecodeGzipBase64.h"
#include "support/ChannelTestSupport.h"
#include "support/TempHome.h"
#include "tools/devserver/ChannelServer.h"

using channel::DecodeGzipBase64;
using foundation::Value;

namespace {

class CodecTest : public testsupport::TempHomeTest {
protected:
    // The numbers of the scrambled text inside a body.
    static std::vector<int> numbersOf(const std::string& body) {
        // A body is gzip data around text of the form x<n>_<n>_..._<n>y, so the first and last
        // characters are checked before the numbers are split out.
        std::string text = testsupport::gunzipText(body);
        EXPECT_GE(text.size(), 2u);
        EXPECT_EQ(text.front(), 'x');
        EXPECT_EQ(text.back(), 'y');
        std::vector<int> out;
        std::string inner = text.substr(1, text.size() - 2);
        std::size_t start = 0;
        while (true) {
            // On the last number find returns npos, so substr takes the rest of the text and the
            // loop ends after pushing it; std::stoi throws on a part that is not a number.
            std::size_t end = inner.find('_', start);
            out.push_back(std::stoi(inner.substr(start, end - start)));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    // A body made by hand from a scrambled text.
    static std::string bodyOfText(const std::string& text) { return testsupport::gzipText(text); }

    // Read once per test from the current settings. Each codec number is a base64 character's code
    // plus the table entry at its position modulo 64.
    DecodeGzipBase64::KeyTable table = DecodeGzipBase64::keyTable();
};

// A dictionary whose compact JSON {"k":"aaa..."} is exactly `bytes` long.
Value dictionaryOfJsonLength(std::size_t bytes) { return Value::dictionary({{"k", std::string(bytes - 8, 'a')}}); }

TEST_F(CodecTest, KeyTableComesFromTheSettings) {
    ASSERT_EQ(table.size(), 64u);
    std::vector<std::string> chars = DecodeGzipBase64::getArray();
    ASSERT_EQ(chars.size(), 64u);
    EXPECT_EQ(chars[0], std::string(1, static_cast<char>(table[0])));
    // The codec and the development server must share this table, otherwise neither side could
    // read the other's bodies.
    EXPECT_EQ(table, devserver::ChannelServer::testKeyTable());
    // The split is by character, not by byte: the three-byte UTF-8 character stays one entry, and
    // an empty string gives no entries.
    EXPECT_EQ(DecodeGzipBase64::getArrayFromStr("a中b"), (std::vector<std::string>{"a", "中", "b"}));
    EXPECT_TRUE(DecodeGzipBase64::getArrayFromStr("").empty());
}

TEST_F(CodecTest, EmptyDictionaryGivesFourNumbers) {
    auto body = DecodeGzipBase64::codingJSON(Value::dictionary());
    ASSERT_TRUE(body);
    std::vector<int> numbers = numbersOf(*body);
    std::string base64 = "e30=";  // "{}"
    ASSERT_EQ(numbers.size(), 4u);
    // Worked example: "{}" encodes to four base64 characters, so the body holds four numbers,
    // number i being base64[i] plus table[i].
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(numbers[i], base64[i] + table[i]) << i;
}

TEST_F(CodecTest, LineBreakAfterSixtyFourCharacters) {
    struct Case {
        std::size_t jsonBytes;
        std::size_t numbers;
    };
    // 48 bytes of JSON give exactly 64 base64 characters and no break. 49 bytes give 68
    // characters, and a CR LF after the 64th adds two more, hence 70 numbers.
    for (Case c : {Case{48, 64}, Case{49, 70}}) {
        Value params = dictionaryOfJsonLength(c.jsonBytes);
        ASSERT_EQ(params.toJSON().size(), c.jsonBytes);
        auto body = DecodeGzipBase64::codingJSON(params);
        ASSERT_TRUE(body);
        std::vector<int> numbers = numbersOf(*body);
        ASSERT_EQ(numbers.size(), c.numbers) << c.jsonBytes;
        std::string base64 = foundation::base64::encodeWithLineBreaks(params.toJSON(), 64);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], base64[i] + table[i % 64]) << "position " << i;
        if (c.numbers == 70) {
            // The key index restarts every 64 positions, so the CR at position 64 takes table[0]
            // and the LF at 65 takes table[1].
            EXPECT_EQ(numbers[64], '\r' + table[0]);
            EXPECT_EQ(numbers[65], '\n' + table[1]);
        }
    }
}

TEST_F(CodecTest, EncoderOutputDecodesBackAtAnyLength) {
    // 48 and 49 sit on either side of the first line break, and 5000 yields many lines. The extra
    // keys add non-ASCII text, an integer and an array holding a double, a string and null.
    for (std::size_t bytes : {48u, 49u, 5000u}) {
        Value params = dictionaryOfJsonLength(bytes);
        params.set("名字", "张三 & 李四");
        params.set("n", 12);
        params.set("list", Value::array({1.5, "x", Value::null()}));
        auto body = DecodeGzipBase64::codingJSON(params);
        ASSERT_TRUE(body);
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(*body), params) << bytes;
    }
}

TEST_F(CodecTest, RepliesKeepNumbersAndTextsAsSent) {
    std::string body = devserver::ChannelServer::encodeReply(R"({"z":1,"b":"1","c":2.5,"d":[1,"2"]})", table);
    Value reply = DecodeGzipBase64::decodingJSON(body);
    ASSERT_TRUE(reply.isDictionary());
    EXPECT_TRUE(reply["z"].isInteger());
    EXPECT_TRUE(reply["b"].isString());
    EXPECT_EQ(reply["c"].asDouble(), 2.5);
    EXPECT_EQ(reply["d"], Value::array({1, "2"}));
}

TEST_F(CodecTest, SpeaksTheStandInsEncodingBothWays) {
    Value params = dictionaryOfJsonLength(300);
    params.set("user", "玩家");
    auto body = DecodeGzipBase64::codingJSON(params);
    ASSERT_TRUE(body);
    auto json = devserver::ChannelServer::decodeRequest(*body, table);
    ASSERT_TRUE(json);
    EXPECT_EQ(Value::fromJSON(*json), params);

    // Another key table in the settings: the stand-in's table no longer reads the body.
    DecodeGzipBase64::KeyTable other = table;
    // Swapping the first two entries changes only the keys of positions 0 and 1, which is enough
    // for the old table to no longer decode the body.
    std::swap(other[0], other[1]);
    Value entries = Value::array();
    for (char16_t unit : other) entries.append(std::string(1, static_cast<char>(unit)));
    foundation::Settings::shared().set("channel.codecTable", entries);
    // Encoding again after the settings change picks up the new table without recreating anything.
    auto otherBody = DecodeGzipBase64::codingJSON(params);
    ASSERT_TRUE(otherBody);
    EXPECT_FALSE(devserver::ChannelServer::decodeRequest(*otherBody, table));
    EXPECT_TRUE(devserver::ChannelServer::decodeRequest(*otherBody, other));
}

TEST_F(CodecTest, UndecodableRepliesGiveNothing) {
    std::string good = devserver::ChannelServer::encodeReply(R"({"z":1})", table);
    std::string text = testsupport::gunzipText(good);
    std::string nonNumeric = text;
    // find('_') - 1 is the length of the first number, so only that number is replaced by letters.
    nonNumeric.replace(1, nonNumeric.find('_') - 1, "abc");
    std::string bareValue = devserver::ChannelServer::encodeReply("5", table);
    std::string zlibStream = [&] {
        // The same text in a zlib wrapper decodes too: the header decides.
        std::string out(compressBound(text.size()), '\0');
        uLongf size = out.size();
        compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
        out.resize(size);
        return out;
    }();
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(zlibStream).isDictionary());

    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"non-numeric part", bodyOfText(nonNumeric)},
        {"not gzip", "{\"z\":1}"},
        {"cut short", good.substr(0, good.size() - 6)},
        {"empty text", bodyOfText("")},
        {"one character", bodyOfText("x")},
        {"no numbers", bodyOfText("xy")},
        {"bare JSON value", bareValue},
        {"not JSON", devserver::ChannelServer::encodeReply("{z:1", table)},
        {"empty body", ""},
    };
    testsupport::SdkLogCapture log;
    // Every case yields nil rather than throwing. The logged message matches the bare value case,
    // whose text starts with neither an array nor an object.
    for (const Case& c : cases) EXPECT_TRUE(DecodeGzipBase64::decodingJSON(c.body).isNil()) << c.name;
    EXPECT_TRUE(log.contains("JSON序列化失败----JSON text did not start with array or object"));
}

TEST_F(CodecTest, PlainVariantReadsGzippedJsonOnly) {
    Value v = DecodeGzipBase64::hob_decodingJSON(testsupport::gzipText(R"({"a":[1,2]})"));
    EXPECT_EQ(v, Value::dictionary({{"a", Value::array({1, 2})}}));
    // A bare JSON value is refused even when gzipped, and so are JSON that is not gzipped and a
    // scrambled body.
    EXPECT_TRUE(DecodeGzipBase64::hob_decodingJSON(testsupport::gzipText("7")).isNil());
    EXPECT_TRUE(DecodeGzipBase64::hob_decodingJSON(R"({"a":1})").isNil());
    EXPECT_TRUE(DecodeGzipBase64::hob_decodingJSON(devserver::ChannelServer::encodeReply("{}", table)).isNil());
}

TEST_F(CodecTest, UnwritableParametersGiveNothing) {
    testsupport::SdkLogCapture log;
    // A string is not allowed at the top level and NaN cannot be written as JSON, so neither gives
    // a body, while an array at the top level is accepted.
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(Value("text")));
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(Value::dictionary({{"n", std::nan("")}})));
    EXPECT_TRUE(log.contains("JSON序列化失败----Invalid top-level type in JSON write"));
    EXPECT_TRUE(DecodeGzipBase64::codingJSON(Value::array({1})));
}

}  // namespace
