#pragma once
// UTF-8 and UTF-16 conversions and the conversion of text in a named character set to
// UTF-8. UTF-8 is decoded strictly: every invalid, overlong, surrogate or out-of-range
// sequence reads as one U+FFFD (per maximal invalid subpart), so malformed input can
// never turn into a different valid character.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbo {

// UTF-16 units (count -1: up to a 0 unit) to a UTF-8 string; "" for null. A low
// surrogate pairs with the high surrogate before it; an unpaired high surrogate is
// dropped and an unpaired low surrogate becomes U+FFFD.
std::string utf16ToUtf8String(const char16_t* units, long count = -1);
// The same as a new[] block with a NUL after the text; outLength (optional) receives the
// bytes before the NUL. Null (and 0) for null input.
char* utf16ToUtf8(const char16_t* units, long count = -1, size_t* outLength = nullptr);
// Script text as the web hands it on: like utf16ToUtf8String, except that every unpaired
// surrogate, high or low, becomes U+FFFD, so no character of the text is lost.
std::string utf16ToWellFormedUtf8(const char16_t* units, size_t count);

// UTF-8 bytes (count -1: up to a 0 byte) to a new[] block of UTF-16 units with a 0 unit
// after them; outCount (optional) receives the units before the 0. Null (and 0) for null
// input. In counted mode a 0 byte is an ordinary character; a sequence cut off by the
// end of the input reads as U+FFFD.
char16_t* utf8ToUtf16(const char* bytes, long count = -1, size_t* outCount = nullptr);
std::u16string utf8ToUtf16String(const char* bytes, long count = -1);

// Lossless UTF-16 text in bytes: a string whose units pair up is its UTF-8; each lone
// surrogate is written as the three bytes of its unit's value (ED A0 80 to ED BF BF), which
// UTF-8 never holds. For text kept on behalf of a script, which may store any units.
std::string utf16ToWtf8(const char16_t* units, size_t count);
// The units of such bytes again: every three-byte surrogate form is its unit; any other
// sequence decodes as UTF-8 (strictly, invalid bytes as U+FFFD).
std::u16string wtf8ToUtf16(const char* bytes, size_t count);

// Number of characters (code points, each invalid subpart counting as one). With a limit,
// only characters whose last byte lies within the limit count.
size_t utf8Length(const char* bytes, long limit = -1);

// The code point of the sequence at `sequence` (U+FFFD when it is invalid); the sequence
// ends at a 0 byte at the latest. length (optional) receives the bytes it takes.
uint32_t utf8DecodeChar(const char* sequence, int* length = nullptr);

// Bytes of the code point in UTF-8 (1 to 6); writes them when out is given.
int utf8EncodeChar(uint32_t codePoint, char* out);

// UTF-8 text whose characters are all U+0000 to U+00FF as one byte per character (the
// web's byte strings, ISO-8859-1); false, with `out` unspecified, when one lies beyond
// U+00FF or the text is no UTF-8.
bool utf8ToLatin1(const std::string& text, std::string& out);

// The decoder browsers read text of a charset label with (the label's case, white space and
// quotes around it do not count): "UTF-8" for the UTF-8 labels, "gb18030" for every GB label
// (gb2312, gbk, gb18030, ...), "Big5-HKSCS", "windows-31j" for the Shift_JIS labels,
// "windows-949" (EUC-KR with its Windows extension) for EUC-KR, "windows-1252" for the Latin-1
// and ASCII labels, and other character sets by their own name. Empty for a label no decoder
// knows.
std::string decoderForLabel(const char* label);

// Text in the character set of the label (UTF-8, GBK, Big5, Shift_JIS, ISO-8859-1, ...,
// read as decoderForLabel says) as a malloc'ed UTF-8 block with a NUL after it; outLength
// receives the bytes before the NUL. A bad sequence reads as one U+FFFD and the rest of the
// text reads on. The GB, Big5, Shift_JIS, EUC-JP and EUC-KR decoders are the web's, over the
// web's indexes (WebEncodingIndex.h): each code reads as the character browsers give it, and
// a bad sequence takes the bytes theirs takes. Null when the bytes or the label are null or
// no decoder knows the label.
char* convertToUtf8(const void* bytes, size_t count, size_t* outLength, const char* charsetName);

}  // namespace nimbo
