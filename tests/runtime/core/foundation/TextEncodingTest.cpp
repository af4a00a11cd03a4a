#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/foundation/Base64.h"
#include "runtime/core/foundation/TextEncoding.h"

namespace {

using namespace nimbo;

std::u16string toUtf16(const std::string& bytes, bool counted = true) {
    size_t n = 99;
    char16_t* units = utf8ToUtf16(bytes.data(), counted ? static_cast<long>(bytes.size()) : -1, &n);
    std::u16string out(units, n);
    EXPECT_EQ(units[n], 0);
    delete[] units;
    return out;
}

TEST(Utf8ToUtf16Test, ConversionTable) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string units;
    };
    const std::u16string R = u"\uFFFD";
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE4\xB8\xAD", u"\u4E2D"},
        {"four-byte", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"encoded surrogate", "\xED\xA0\x80", R + R + R},
        {"stray continuation A9", "\xA9", R},
        {"stray continuation AF is not a slash", "a\xAF" "b", u"a" + R + u"b"},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong three-byte slash", "\xE0\x80\xAF", R + R + R},
        {"overlong four-byte", "\xF0\x80\x80\xAF", R + R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"five-byte form", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
        {"FE FF", "\xFE\xFF", R + R},
        {"truncated at the end", "x\xE4\xB8", u"x" + R},
        {"interrupted by ascii", "\xE4\xB8" "A", R + u"A"},
        {"lead after lead", "\xC3\xC3\xA9", R + u"\u00E9"},
        {"zero byte counted", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"zero inside a sequence", std::string("\xC3\0\xA9", 3), R + std::u16string(1, u'\0') + R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf16(c.bytes), c.units);
    }
}

TEST(Utf8ToUtf16Test, NullTerminatedModeStopsAtTheFirstZero) {
    EXPECT_EQ(toUtf16(std::string("ab\0cd", 5), false), u"ab");
    EXPECT_EQ(toUtf16(std::string("\xE4\xB8\0x", 4), false), u"\uFFFD");
    size_t n = 7;
    EXPECT_EQ(utf8ToUtf16(nullptr, -1, &n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(utf8ToUtf16String("\xC3\xA9z"), u"\u00E9z");
}

// Text kept on a script's behalf comes back unit for unit: valid text is its UTF-8, a lone
// surrogate its three-byte form, and the bytes read back as the same units.
TEST(Utf16ToUtf8Test, LosslessFormKeepsEveryUnit) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"text", u"a\u00E9\u4E2D", "a\xC3\xA9\xE4\xB8\xAD"},
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone surrogates", u"A\xD800" u"B\xDFFF" u"C", "A\xED\xA0\x80" "B\xED\xBF\xBF" "C"},
        {"high at the end", u"x\xDBFF", "x\xED\xAF\xBF"},
        {"low before high", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
        {"nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToWtf8(c.units.data(), c.units.size()), c.bytes);
        EXPECT_EQ(wtf8ToUtf16(c.bytes.data(), c.bytes.size()), c.units);
    }
    // Bytes that are neither read as UTF-8 does: each invalid part is one U+FFFD.
    EXPECT_EQ(wtf8ToUtf16("\xED\xA0", 2), u"\uFFFD\uFFFD");
    EXPECT_EQ(wtf8ToUtf16("\xFFz", 2), u"\uFFFDz");
}

TEST(Utf16ToUtf8Test, ConversionTable) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"abc", "abc"},
        {"latin", u"\u00E9", "\xC3\xA9"},
        {"cjk", u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"high then ascii drops the high", u"\xD83D\x0041", "A"},
        {"high at the end is dropped", u"x\xD83D", "x"},
        {"lone low", u"\xDE00", "\xEF\xBF\xBD"},
        {"high high low", u"\xD83D\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8String(c.units.data(), static_cast<long>(c.units.size())), c.bytes);
        size_t len = 99;
        char* block = utf16ToUtf8(c.units.data(), static_cast<long>(c.units.size()), &len);
        EXPECT_EQ(std::string(block, len), c.bytes);
        EXPECT_EQ(block[len], '\0');
        delete[] block;
    }
    // Script text handed on as the web hands it: every unpaired surrogate is U+FFFD.
    const Case wellFormed[] = {
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"high then ascii", u"\xD83D\x0041", "\xEF\xBF\xBD" "A"},
        {"high at the end", u"x\xD83D", "x\xEF\xBF\xBD"},
        {"lone low", u"\xDE00", "\xEF\xBF\xBD"},
        {"high high low", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"low before high", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : wellFormed) {
        SCOPED_TRACE(std::string("well-formed ") + c.name);
        EXPECT_EQ(utf16ToWellFormedUtf8(c.units.data(), c.units.size()), c.bytes);
    }
    EXPECT_EQ(utf16ToUtf8String(u"ab\0cd"), "ab");
    EXPECT_EQ(utf16ToUtf8String(nullptr), "");
    size_t len = 5;
    EXPECT_EQ(utf16ToUtf8(nullptr, 3, &len), nullptr);
    EXPECT_EQ(len, 0u);
}

TEST(Utf8Test, RandomValidTextRoundTrips) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> pick(0, 0x10FFFF);
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        uint32_t cp = pick(rng);
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char buf[6];
        text.append(buf, utf8EncodeChar(cp, buf));
    }
    std::u16string units = toUtf16(text);
    EXPECT_EQ(utf16ToUtf8String(units.data(), static_cast<long>(units.size())), text);
}

TEST(Utf8Test, LengthCountsCharactersWithinTheLimit) {
    EXPECT_EQ(utf8Length("a\xC3\xA9", 2), 1u);
    EXPECT_EQ(utf8Length("a\xC3\xA9", 3), 2u);
    EXPECT_EQ(utf8Length("a\xC3\xA9"), 2u);
    EXPECT_EQ(utf8Length("\xF0\x9F\x98\x80z"), 2u);
    EXPECT_EQ(utf8Length("\xAF\xAF"), 2u);         // each invalid byte is one character
    EXPECT_EQ(utf8Length("\xE4\xB8", 2), 0u);      // cut off by the limit
    EXPECT_EQ(utf8Length("\xE4\xB8"), 1u);         // cut off by the end: one U+FFFD
    EXPECT_EQ(utf8Length(nullptr), 0u);
}

TEST(Utf8Test, DecodeAndEncodeOneCharacter) {
    int len = 0;
    EXPECT_EQ(utf8DecodeChar("\xC3\xA9", &len), 0xE9u);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(utf8DecodeChar("\xF0\x9F\x98\x80", &len), 0x1F600u);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(utf8DecodeChar("\xC0\xAF", &len), 0xFFFDu);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(utf8DecodeChar("\xE4\xB8", &len), 0xFFFDu);  // stops at the NUL
    EXPECT_EQ(len, 2);
    EXPECT_EQ(utf8DecodeChar("\xA9"), 0xFFFDu);

    struct Case {
        uint32_t cp;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char buf[8] = {};
        EXPECT_EQ(utf8EncodeChar(c.cp, nullptr), static_cast<int>(c.bytes.size()));
        int n = utf8EncodeChar(c.cp, buf);
        EXPECT_EQ(std::string(buf, n), c.bytes) << std::hex << c.cp;
    }
}

TEST(ConvertToUtf8Test, NamedCharacterSets) {
    struct Case {
        const char* charset;
        std::string bytes;
        const char* utf8;  // null: conversion fails
    };
    const Case cases[] = {
        {"GBK", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"gb2312", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"Big5", "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"Shift_JIS", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"UTF-8", "ok \xC3\xA9", "ok \xC3\xA9"},
        {"UTF-8", "bad \xAF", "bad \xEF\xBF\xBD"},
        {"UTF-8", "cut \xE4\xB8", "cut \xEF\xBF\xBD"},
        {"GBK", "\xD6", "\xEF\xBF\xBD"},
        {"no-such-charset", "abc", nullptr},
        {"UTF-8//IGNORE", "bad \xAF", nullptr},
        {"UTF-8,swaplfnl", "abc", nullptr},
        {"UTF-8", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.bytes);
        size_t len = 99;
        char* out = convertToUtf8(c.bytes.data(), c.bytes.size(), &len, c.charset);
        if (!c.utf8) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out, len), c.utf8);
        EXPECT_EQ(out[len], '\0');
        std::free(out);
    }
    size_t len = 0;
    EXPECT_EQ(convertToUtf8(nullptr, 3, &len, "UTF-8"), nullptr);
    EXPECT_EQ(convertToUtf8("abc", 3, &len, nullptr), nullptr);
}

// Legacy labels read as browsers read them: every GB label with the GB18030 decoder, the
// others with their web decoders; one bad sequence is one U+FFFD and the rest of the text
// reads right around it. The label may come quoted, spaced or in any case.
TEST(ConvertToUtf8Test, LegacyLabelsReadAsBrowsersReadThem) {
    struct Case {
        const char* label;
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        // GBK-only characters (喆, 龍) under gb2312, then a byte no GB text holds.
        {"gb2312", "\xD6\xD0\x86\xB4\xFD\x88\xFF\xCE\xC4", "中喆龍\uFFFD文"},
        // A four-byte GB18030 character (𠮷) under gbk, then a lead byte before an ASCII byte.
        {"GBK", "\xD6\xD0\x95\x34\xB2\x35\x81 \xCE\xC4", "中𠮷\uFFFD 文"},
        {"x-gbk", "\x80\xD6\xD0\xFF", "€中\uFFFD"},
        {"gb18030", "a\x81\x30\xD6\xD0", "a\uFFFD0中"},
        {"\"GB2312\"", "\x86\xB4", "喆"},
        // A stray byte, and a lead byte before an ASCII one, among Japanese text.
        {"shift_jis", "\x93\xFA\xA0\x96\x7B\x82\x41 \x80", "日\uFFFD本\uFFFDA \u0080"},
        {"Windows-31J", "\x93\xFA\xFF", "日\uFFFD"},
        {"big5", "\xA4\xA4\xC0\x73\xA4\x20\xA4\xE5\x80", "中龍\uFFFD 文\uFFFD"},
        {" 'big5' ", "\xA4\xA4", "中"},
        {"euc-kr", "\xC7\xD1\xFF\xB1\xDB", "한\uFFFD글"},
        // A backslash and the middle dot stay themselves, a stray byte is one U+FFFD.
        {"euc-kr", "C:\\x\xA1\xA4y\x80\xC7\xD1", "C:\\x\u00B7y\uFFFD한"},
        // Controls read as themselves, a byte that begins nothing as one U+FFFD.
        {"shift_jis", "\x7F\x1A\x1C\\~", "\x7F\x1A\x1C\\~"},
        {"euc-jp", "\xC6\xFC\x85\xCB\xDC\x80\\", "日\uFFFD本\uFFFD\\"},
        {"big5", "\x80\xFF\\", "\uFFFD\uFFFD\\"},
        // A lead byte before a control: one U+FFFD, then the control.
        {"shift_jis", "\x82\x1A\x82\x7F", "\uFFFD\x1A\uFFFD\x7F"},
        // Rows the Korean tables leave empty are bad sequences.
        {"euc-kr", "\xC9\xA1\xFE\xFEz\xFF", "\uFFFD\uFFFDz\uFFFD"},
        // Codes where the web's indexes differ from ICU's tables, and bad sequences that take
        // the bytes the web's decoders take. Big5: Hong Kong and ETEN characters, a letter with
        // two marks, a supplementary ideograph; codes no Big5 table holds; a lead byte before a
        // byte that is no trail.
        {"big5", "\xFB\xF9\xC6\xDE\x87\xA4\x88\x40", "\u5ED0\u3003\u9F97\u31C0"},
        {"big5", "\x88\x62\x88\xA5\x8D\xFE", "\u00CA\u0304\u00EA\u030C\U00020ED8"},
        {"big5", "\x81\x40\x81\x81|\xA1", "\uFFFD@\uFFFD|\uFFFD"},
        // GB18030: the vertical forms and ideographs of its 2022 edition, the ideographic space,
        // user-defined codes in private use, and four-byte codes at the edges of their ranges.
        {"gbk", "\xA6\xD9\xA6\xF3\xFE\x59\xFE\xA0\xA3\xA0\xAA\xA1", "\uFE10\uFE19\u9FB4\u9FBB\u3000\uE000"},
        {"gb18030", "\x81\x30\x81\x30\x81\x35\xF4\x37\x84\x31\xA4\x39\x90\x30\x81\x30\xE3\x32\x9A\x35",
         "\u0080\uE7C7\uFFFF\U00010000\U0010FFFF"},
        // A four-byte code past the last one, one cut by a space (all but its first byte read
        // again), one cut by the end.
        {"gb18030", "\xE3\x32\x9A\x36|\x81\x30\x81\x20|\x81\x30\x81", "\uFFFD|\uFFFD0\uFFFD |\uFFFD"},
        // Shift_JIS: a lead byte before a byte that is no trail is one U+FFFD; the user-defined
        // rows are private use, the IBM rows Windows reads.
        {"shift_jis", "\x81\xFF\x81\xFD|\xF0\x40\xF9\xFC\xED\x40\xFA\x40|\xEF\x40", "\uFFFD\uFFFD|\uE000\uE757\u7E8A\u2170|\uFFFD@"},
        // EUC-JP: likewise for its two- and three-byte codes; JIS X 0212 codes the web's table
        // lacks (IBM's extension) read as none.
        {"euc-jp", "\x8E\xE0\x8E\x80\xA1\xFF|\x8F\xA1\xFF\x8F\xA1\x80\x8F\x80|\x8F\xA1" "A",
         "\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFDA"},
        {"euc-jp", "\x8F\xB0\xA1\x8F\xF3\xA1\x8F\xA1", "\u4E02\uFFFD\uFFFD"},
        // EUC-KR likewise.
        {"euc-kr", "\x81\xFF\x81\x41", "\uFFFD\uAC02"},
        {"iso-8859-1", "caf\xE9 \x80", "café €"},
        {"us-ascii", "\x93ok\x94", "“ok”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        size_t length = 0;
        char* out = convertToUtf8(c.bytes.data(), c.bytes.size(), &length, c.label);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out, length), c.text);
        std::free(out);
    }
    EXPECT_EQ(decoderForLabel("GB_2312-80"), "gb18030");
    EXPECT_EQ(decoderForLabel("\"utf8\""), "UTF-8");
    EXPECT_EQ(decoderForLabel("x-no-such-thing"), "");
    EXPECT_EQ(decoderForLabel(""), "");
}

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
}

TEST(Base64Test, DecodingSkipsNonAlphabetCharactersAndHandlesShortTails) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Z m 9 v\tY\nm\nF\ny ", "foobar"},
        {"Zm9vYg", "foob"},       // tail of two characters, no padding: one byte
        {"Zm9vYmE", "fooba"},     // tail of three characters: two bytes
        {"Zm9vY", "foo"},         // tail of one character: nothing
        {"Zm-9_v", "foo"},        // URL-safe characters are not part of the alphabet
        {"====", ""},
    };
    for (const auto& [encoded, plain] : cases) EXPECT_EQ(base64Decode(encoded), plain) << encoded;

    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string encoded = base64Encode(all);
    EXPECT_EQ(encoded.size(), (all.size() + 2) / 3 * 4);
    std::string wrapped;
    for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
    EXPECT_EQ(base64Decode(wrapped), all);
}

TEST(Base64Test, BoundedFormsRefuseToOverflow) {
    char out[8];
    EXPECT_EQ(base64EncodeTo("foo", 3, out, 3), -1);
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(base64EncodeTo("f", 1, out, 4), 4);  // fits, no room for the NUL
    EXPECT_EQ(out[4], '#');
    EXPECT_EQ(base64EncodeTo("f", 1, out, 5), 4);
    EXPECT_STREQ(out, "Zg==");

    unsigned char bytes[4];
    EXPECT_EQ(base64DecodeTo("Zm9vYmFy", 8, bytes, 4), -1);
    EXPECT_EQ(base64DecodeTo("Zm9vYg==", 8, bytes, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "foob");
    EXPECT_EQ(base64DecodeTo("Zm9vYg==", 8, bytes, 3), -1);
}

}  // namespace
