/*
 * Builds each web decoder index by decoding every pointer's byte sequence with ICU's converter for
 * that encoding, then overwriting entries from a compiled-in list of differences. webIndexSequence
 * turns a pointer into bytes, icuWebIndex reads them through ICU one sequence at a time,
 * buildWebIndex applies the differences, and webIndexTable caches each finished index once per
 * process. An entry of 0 means no code point.
 */
#include "runtime/core/foundation/WebEncodingIndex.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstddef>
#include <mutex>

namespace nimbo {

namespace {

// One entry where the web's index reads a pointer differently from ICU.
struct IndexDifference {
    WebIndex index;
    std::uint32_t pointer;
    char32_t codePoint;  // 0: the web's index has none
};

// Where the web's indexes differ from ICU's readings, sorted by index and pointer.
constexpr IndexDifference kIndexDifferences[] = {
#include "runtime/core/foundation/WebIndexDifferences.inc"
};

// The converter whose readings the index starts from.
const char* converterOf(WebIndex index) {
    switch (index) {
    case WebIndex::Big5: return "Big5-HKSCS";
    case WebIndex::Gb18030:
    // Both GB indexes read through the one gb18030 converter.
    case WebIndex::Gb18030Ranges: return "gb18030";
    case WebIndex::Jis0208: return "windows-31j";
    case WebIndex::Jis0212: return "EUC-JP";
    case WebIndex::EucKr: return "windows-949";
    }
    return "";
}

// The GB indexes hold the private-use characters of GB18030's user-defined areas; the others
// hold none (the web reads ICU's private-use readings there as no character).
bool holdsPrivateUse(WebIndex index) { return index == WebIndex::Gb18030 || index == WebIndex::Gb18030Ranges; }

// The Private Use Area of the Basic Multilingual Plane plus planes 15 and 16.
bool isPrivateUse(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFF); }

std::vector<char32_t> buildWebIndex(WebIndex which) {
    std::vector<char32_t> table = icuWebIndex(which);
    // A difference whose pointer lies outside the table is skipped; one with code point 0 removes
    // ICU's reading.
    for (const IndexDifference& difference : kIndexDifferences)
        if (difference.index == which && difference.pointer < table.size())
            table[difference.pointer] = difference.codePoint;
    return table;
}

}  // namespace

std::uint32_t webIndexSize(WebIndex index) {
    switch (index) {
    // Leads times trails per lead; e.g. Big5 has 126 * 157 = 19782 pointers.
    case WebIndex::Big5: return 126 * 157;
    case WebIndex::Gb18030: return 126 * 190;
    case WebIndex::Gb18030Ranges: return 39420;
    case WebIndex::Jis0208: return 60 * 188;
    case WebIndex::Jis0212: return 94 * 94;
    case WebIndex::EucKr: return 126 * 190;
    }
    return 0;
}

int webIndexSequence(WebIndex index, std::uint32_t pointer, std::uint8_t bytes[4]) {
    switch (index) {
    case WebIndex::Big5: {
        std::uint32_t trail = pointer % 157;
        bytes[0] = static_cast<std::uint8_t>(pointer / 157 + 0x81);
        // Places below 0x3F are bytes 0x40 to 0x7E; later ones start at 0xA1. Pointer 63 gives 81
        // A1, pointer 157 gives 82 40.
        bytes[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x62));
        return 2;
    }
    case WebIndex::Gb18030: {
        std::uint32_t trail = pointer % 190;
        bytes[0] = static_cast<std::uint8_t>(pointer / 190 + 0x81);
        // From place 0x3F on, 0x7F is skipped: place 0x3F is byte 0x80 and place 189 is 0xFE.
        bytes[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x41));
        return 2;
    }
    case WebIndex::Gb18030Ranges:
        // The pointer is a mixed-radix number with digits of 10, 126 and 10 below the leading byte
        // (10 * 126 * 10 = 12600); pointer 0 is 81 30 81 30, pointer 10 is 81 30 82 30.
        bytes[0] = static_cast<std::uint8_t>(pointer / 12600 + 0x81);
        bytes[1] = static_cast<std::uint8_t>(pointer / 1260 % 10 + 0x30);
        bytes[2] = static_cast<std::uint8_t>(pointer / 10 % 126 + 0x81);
        bytes[3] = static_cast<std::uint8_t>(pointer % 10 + 0x30);
        return 4;
    case WebIndex::Jis0208: {
        std::uint32_t lead = pointer / 188, trail = pointer % 188;
        // Rows below 0x1F are leads 0x81 to 0x9F; later rows continue at 0xE0, skipping 0xA0 to
        // 0xDF, so pointer 31 * 188 = 5828 starts with 0xE0.
        bytes[0] = static_cast<std::uint8_t>(lead + (lead < 0x1F ? 0x81 : 0xC1));
        bytes[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x41));
        return 2;
    }
    case WebIndex::Jis0212:
        // The 0x8F prefix, then row and cell each from 0xA1: pointer 0 is 8F A1 A1.
        bytes[0] = 0x8F;
        bytes[1] = static_cast<std::uint8_t>(pointer / 94 + 0xA1);
        bytes[2] = static_cast<std::uint8_t>(pointer % 94 + 0xA1);
        return 3;
    case WebIndex::EucKr:
        bytes[0] = static_cast<std::uint8_t>(pointer / 190 + 0x81);
        // Trails run 0x41 to 0xFE without gaps; pointer 190 is 82 41.
        bytes[1] = static_cast<std::uint8_t>(pointer % 190 + 0x41);
        return 2;
    }
    return 0;
}

std::vector<char32_t> icuWebIndex(WebIndex index) {
    // Entries start at 0, so if the converter fails to open the whole table reads as no code
    // points.
    std::vector<char32_t> table(webIndexSize(index), 0);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converterOf(index), &status);
    if (U_FAILURE(status) || !converter) return table;
    // The stop callback makes an unmapped or invalid sequence an error instead of a substitute
    // character, so the check below skips it.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (std::uint32_t pointer = 0; pointer < table.size(); ++pointer) {
        std::uint8_t bytes[4];
        int length = webIndexSequence(index, pointer, bytes);
        UChar units[4];
        UChar* target = units;
        const char* source = reinterpret_cast<const char*>(bytes);
        status = U_ZERO_ERROR;
        // Resetting before each sequence keeps state from a failed sequence out of the next; flush
        // is true, so each sequence is read as complete.
        ucnv_resetToUnicode(converter);
        ucnv_toUnicode(converter, &target, units + 4, &source, source + length, nullptr, true, &status);
        // A reading counts only when ICU consumed all of the pointer's bytes without error.
        if (U_FAILURE(status) || source != reinterpret_cast<const char*>(bytes) + length) continue;
        char32_t c = 0;
        // Only one non-surrogate unit or one surrogate pair yields a code point; several
        // characters keep 0.
        if (target - units == 1 && (units[0] < 0xD800 || units[0] > 0xDFFF)) {
            c = units[0];
        } else if (target - units == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 &&
                   units[1] <= 0xDFFF) {
            // E.g. D840 DC00 gives 0x20000.
            c = 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
        }
        if (isPrivateUse(c) && !holdsPrivateUse(index)) c = 0;
        table[pointer] = c;
    }
    ucnv_close(converter);
    return table;
}

const std::vector<char32_t>& webIndexTable(WebIndex index) {
    // Each index has its own once_flag, so indexes build independently and concurrent first
    // callers of one index wait for a single build; the returned reference stays valid for the
    // process.
    static std::once_flag made[kWebIndexCount];
    static std::vector<char32_t> tables[kWebIndexCount];
    auto slot = static_cast<std::size_t>(index);
    std::call_once(made[slot], [index, slot] { tables[slot] = buildWebIndex(index); });
    return tables[slot];
}

}  // namespace nimbo
