#include "platform/foundation/Utf16.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace foundation::utf16 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at pos and advances pos. An invalid or truncated sequence
// consumes its maximal valid prefix (at least one byte) and gives U+FFFD.
char32_t decodeNext(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        ++pos;
        return kReplacement;
    }
    ++pos;
    for (int i = 0; i < need; ++i) {
        if (pos >= s.size()) return kReplacement;
        unsigned char c = byte(pos);
        if (c < lo || c > hi) return kReplacement;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

std::size_t unitsOf(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Byte offset of the character holding UTF-16 index `index` (clamped to the end).
std::size_t byteOffsetFloor(std::string_view s, std::size_t index) {
    std::size_t pos = 0, units = 0;
    while (pos < s.size()) {
        std::size_t start = pos;
        std::size_t n = unitsOf(decodeNext(s, pos));
        if (units + n > index) return start;
        units += n;
    }
    return s.size();
}

icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) iterator.reset();
    }
    return iterator.get();
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        if (decodeNext(text, pos) == kReplacement) {
            // A genuine U+FFFD is three bytes EF BF BD.
            if (pos - start != 3 || text.substr(start, 3) != "\xEF\xBF\xBD") return false;
        }
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) appendUtf8(out, decodeNext(text, pos));
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = decodeNext(utf8, pos);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::size_t length(std::string_view utf8) {
    std::size_t pos = 0, units = 0;
    while (pos < utf8.size()) units += unitsOf(decodeNext(utf8, pos));
    return units;
}

char16_t characterAt(std::string_view utf8, std::size_t index) {
    std::size_t pos = 0, units = 0;
    while (pos < utf8.size()) {
        char32_t cp = decodeNext(utf8, pos);
        std::size_t n = unitsOf(cp);
        if (index < units + n) {
            if (n == 1) return static_cast<char16_t>(cp);
            cp -= 0x10000;
            return static_cast<char16_t>(index == units ? 0xD800 + (cp >> 10) : 0xDC00 + (cp & 0x3FF));
        }
        units += n;
    }
    return 0;
}

std::string substring(std::string_view utf8, TextRange range) {
    std::u16string units = toUtf16(utf8);
    std::size_t start = std::min(range.location, units.size());
    std::size_t count = std::min(range.length, units.size() - start);
    return fromUtf16(std::u16string_view(units).substr(start, count));
}

std::string substringFrom(std::string_view utf8, std::size_t index) {
    return substring(utf8, {index, static_cast<std::size_t>(-1) - index});
}

std::string substringTo(std::string_view utf8, std::size_t index) { return substring(utf8, {0, index}); }

TextRange byteRange(std::string_view utf8, TextRange range) {
    std::size_t start = byteOffsetFloor(utf8, range.location);
    std::size_t end = range.length == 0 ? start : byteOffsetFloor(utf8, range.location + range.length);
    return {start, std::max(start, end) - start};
}

TextRange utf16Range(std::string_view utf8, TextRange bytes) {
    // UTF-16 units of the whole characters that end at or before a byte bound.
    auto unitsBefore = [&](std::size_t bound) {
        std::size_t pos = 0, units = 0;
        while (pos < utf8.size()) {
            std::size_t next = pos;
            std::size_t n = unitsOf(decodeNext(utf8, next));
            if (next > bound) break;
            units += n;
            pos = next;
        }
        return units;
    };
    std::size_t start = unitsBefore(bytes.location);
    std::size_t end = unitsBefore(bytes.location + std::min(bytes.length, utf8.size()));
    return {start, end > start ? end - start : 0};
}

TextRange rangeOfComposedCharacterSequenceAtIndex(std::string_view utf8, std::size_t index) {
    std::u16string units = toUtf16(utf8);
    if (index >= units.size()) return {units.size(), 0};
    icu::BreakIterator* it = characterIterator();
    if (!it) return {index, 1};
    icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    it->setText(text);
    int32_t end = it->following(static_cast<int32_t>(index));
    if (end == icu::BreakIterator::DONE) end = static_cast<int32_t>(units.size());
    int32_t start = it->preceding(end);
    if (start == icu::BreakIterator::DONE) start = 0;
    it->setText(icu::UnicodeString());
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

TextRange rangeOfComposedCharacterSequencesForRange(std::string_view utf8, TextRange range) {
    TextRange first = rangeOfComposedCharacterSequenceAtIndex(utf8, range.location);
    if (range.length == 0) return {first.location, 0};
    TextRange last = rangeOfComposedCharacterSequenceAtIndex(utf8, range.location + range.length - 1);
    std::size_t end = std::max(first.end(), last.end());
    return {first.location, end - first.location};
}

std::vector<std::size_t> graphemeBoundaries(std::string_view utf8) {
    std::vector<std::size_t> out{0};
    if (utf8.empty()) return out;
    // Byte offset of every UTF-16 unit, so the iterator's UTF-16 boundaries map back.
    std::u16string units;
    std::vector<std::size_t> byteAt;
    units.reserve(utf8.size());
    byteAt.reserve(utf8.size() + 1);
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t start = pos;
        char32_t c = decodeNext(utf8, pos);
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            byteAt.push_back(start);
            byteAt.push_back(start);
        } else {
            units.push_back(static_cast<char16_t>(c));
            byteAt.push_back(start);
        }
    }
    byteAt.push_back(utf8.size());
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        for (std::size_t i = 1; i < byteAt.size(); ++i)
            if (byteAt[i] != out.back()) out.push_back(byteAt[i]);
        return out;
    }
    icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    it->setText(text);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        if (byteAt[static_cast<std::size_t>(b)] != out.back()) out.push_back(byteAt[static_cast<std::size_t>(b)]);
    it->setText(icu::UnicodeString());
    if (out.back() != utf8.size()) out.push_back(utf8.size());
    return out;
}

}  // namespace foundation::utf16
