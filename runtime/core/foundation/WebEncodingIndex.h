#pragma once
// The indexes of the web's multi-byte decoders: the Encoding Standard's tables from a pointer
// (the position of a byte sequence in its encoding's code space) to a code point. Each is read
// from ICU's converter of that encoding and mended where the web's table differs
// (WebIndexDifferences.inc, made by tools/encoding-indexes).
#include <cstdint>
#include <vector>

namespace nimbo {

enum class WebIndex : std::uint8_t {
    Big5,           // Big5 with its Hong Kong extension: (lead - 0x81) * 157 + the trail's place
    Gb18030,        // the two-byte GB codes: (lead - 0x81) * 190 + the trail's place
    Gb18030Ranges,  // the four-byte GB codes of the Basic Multilingual Plane (pointers 0 to 39419)
    Jis0208,        // JIS X 0208 as Shift_JIS lays it out: the lead's row * 188 + the trail's place
    Jis0212,        // JIS X 0212, EUC-JP's codes after 0x8F: (row - 0xA1) * 94 + cell - 0xA1
    EucKr,          // KS X 1001 with its Windows extension: (lead - 0x81) * 190 + trail - 0x41
};
constexpr int kWebIndexCount = 6;

// The number of pointers of the index.
std::uint32_t webIndexSize(WebIndex index);

// The bytes of the pointer's sequence in the index's encoding (2 to 4; written to `bytes`).
int webIndexSequence(WebIndex index, std::uint32_t pointer, std::uint8_t bytes[4]);

// ICU's reading of every pointer's sequence, 0 where it gives none: a sequence ICU maps to no
// character or to several, or to a private-use character in an index that holds none.
std::vector<char32_t> icuWebIndex(WebIndex index);

// The web's index: ICU's reading with the differences applied (0: no code point). Made on
// first use, once for the process.
const std::vector<char32_t>& webIndexTable(WebIndex index);

}  // namespace nimbo
