#pragma once
// Strings are UTF-8 throughout; the phone platform counts lengths and ranges in UTF-16
// code units. These helpers give those counts over UTF-8 text. Decoding is strict:
// every invalid or truncated UTF-8 sequence reads as one U+FFFD, and a UTF-16 range
// that splits a surrogate pair gives U+FFFD for each broken half.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A range in UTF-16 units (or bytes, where a function says so).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

namespace utf16 {

bool isValidUtf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD; valid text comes back as it is.
std::string toValidUtf8(std::string_view text);

std::u16string toUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view utf16);

// Length in UTF-16 units.
std::size_t length(std::string_view utf8);

// The UTF-16 unit at an index (0 when out of range).
char16_t characterAt(std::string_view utf8, std::size_t index);

// The text of a UTF-16 range; the range is clamped to the text.
std::string substring(std::string_view utf8, TextRange range);
std::string substringFrom(std::string_view utf8, std::size_t index);
std::string substringTo(std::string_view utf8, std::size_t index);

// Conversions between a UTF-16 range and the byte range of the same characters. A
// UTF-16 bound inside a surrogate pair moves to the start of that character's bytes;
// a byte bound inside a character moves to that character's start.
TextRange byteRange(std::string_view utf8, TextRange utf16Range);
TextRange utf16Range(std::string_view utf8, TextRange byteRange);

// Composed character sequences (user-perceived characters: a base with its combining
// marks, a surrogate pair, an emoji sequence), in UTF-16 units.
TextRange rangeOfComposedCharacterSequenceAtIndex(std::string_view utf8, std::size_t index);
TextRange rangeOfComposedCharacterSequencesForRange(std::string_view utf8, TextRange range);
// The byte offsets between user-perceived characters, from 0 to the text's size, in one
// pass over the text (invalid bytes count as characters of their own).
std::vector<std::size_t> graphemeBoundaries(std::string_view utf8);

}  // namespace utf16
}  // namespace foundation
