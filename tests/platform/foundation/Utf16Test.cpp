#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Utf16.h"

using foundation::TextRange;
namespace utf16 = foundation::utf16;

// "a", CJK "中" (3 bytes, 1 unit), emoji "😀" (4 bytes, 2 units), "b".
static const std::string kMixed = "a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b";

TEST(Utf16, LengthsAndSubstrings) {
    struct Row {
        std::string text;
        std::size_t units;
    } rows[] = {
        {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {kMixed, 5}, {"e\xCC\x81", 2}, {"\xFF", 1}, {"\xE4\xB8", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(utf16::length(r.text), r.units) << r.text;

    EXPECT_EQ(utf16::substring(kMixed, {1, 1}), "中");
    EXPECT_EQ(utf16::substring(kMixed, {2, 2}), "😀");
    EXPECT_EQ(utf16::substringFrom(kMixed, 4), "b");
    EXPECT_EQ(utf16::substringTo(kMixed, 2), "a中");
    // Ranges past the end are clamped; a range that splits the pair yields U+FFFD halves.
    EXPECT_EQ(utf16::substring(kMixed, {4, 100}), "b");
    EXPECT_EQ(utf16::substring(kMixed, {9, 1}), "");
    EXPECT_EQ(utf16::substring(kMixed, {3, 2}), "\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf16::characterAt(kMixed, 2), 0xD83D);
    EXPECT_EQ(utf16::characterAt(kMixed, 3), 0xDE00);
    EXPECT_EQ(utf16::characterAt(kMixed, 1), 0x4E2D);
}

TEST(Utf16, RangeConversions) {
    // UTF-16 range -> bytes: a (1) 中 (3) 😀 (4) b (1).
    EXPECT_EQ(utf16::byteRange(kMixed, {1, 3}), (TextRange{1, 7}));
    EXPECT_EQ(utf16::byteRange(kMixed, {4, 1}), (TextRange{8, 1}));
    EXPECT_EQ(utf16::byteRange(kMixed, {2, 1}), (TextRange{4, 0}));  // end inside the pair: floors
    EXPECT_EQ(utf16::byteRange(kMixed, {3, 1}), (TextRange{4, 4}));  // start inside the pair: floors
    EXPECT_EQ(utf16::byteRange(kMixed, {0, 99}), (TextRange{0, 9}));
    // Bytes -> UTF-16.
    EXPECT_EQ(utf16::utf16Range(kMixed, {1, 7}), (TextRange{1, 3}));
    EXPECT_EQ(utf16::utf16Range(kMixed, {4, 5}), (TextRange{2, 3}));
    EXPECT_EQ(utf16::utf16Range(kMixed, {2, 6}), (TextRange{1, 3}));  // start inside 中 floors
    EXPECT_EQ(utf16::utf16Range(kMixed, {0, 99}), (TextRange{0, 5}));
}

TEST(Utf16, ComposedCharacterSequences) {
    // e + combining acute, a flag (two regional indicators), a family emoji with joiners.
    std::string text = "e\xCC\x81" "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3" "x"
                       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex(text, 1), (TextRange{0, 2}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex(text, 3), (TextRange{2, 4}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex(text, 6), (TextRange{6, 1}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex(text, 9), (TextRange{7, 8}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequencesForRange(text, {1, 2}), (TextRange{0, 6}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex(text, 99), (TextRange{15, 0}));
    EXPECT_EQ(utf16::rangeOfComposedCharacterSequenceAtIndex("中文", 1), (TextRange{1, 1}));
}

TEST(Utf16, StrictUtf8) {
    struct Row {
        std::string text;
        bool valid;
        std::string cleaned;
    } rows[] = {
        {"plain 中文 😀", true, "plain 中文 😀"},
        {"\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},               // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xE4\xB8" "x", false, "\xEF\xBF\xBD" "x"},                     // truncated: one U+FFFD
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& r : rows) {
        EXPECT_EQ(utf16::isValidUtf8(r.text), r.valid) << r.text;
        EXPECT_EQ(utf16::toValidUtf8(r.text), r.cleaned) << r.text;
    }
    EXPECT_EQ(utf16::fromUtf16(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf16::fromUtf16(utf16::toUtf16(kMixed)), kMixed);
}
