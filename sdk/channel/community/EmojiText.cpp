/*
 * Converts between UTF-8 text and an ASCII escape form that keeps every UTF-16 unit, and deletes
 * backward by whole emoji clusters. emojiText and emojiImage work on UTF-16 units through the
 * foundation converters. deleteBackward scans from the start of the text with matchAt, so a
 * cluster is recognised only where it begins. keyboardEmoji runs the fixed escape table through
 * emojiImage.
 */
#include "sdk/channel/community/EmojiText.h"

#include <algorithm>
#include <vector>

namespace channel::emoji {
namespace {

// The emoji keyboard's keys, the face emoji, kept in their escaped form.
constexpr const char* kKeyboardEscapes[] = {
    "\\ud83d\\ude00", "\\ud83d\\ude01", "\\ud83d\\ude02", "\\ud83d\\ude03", "\\ud83d\\ude04", "\\ud83d\\ude05",
    "\\ud83d\\ude06", "\\ud83d\\ude07", "\\ud83d\\ude08", "\\ud83d\\ude09", "\\ud83d\\ude0a", "\\ud83d\\ude0b",
    "\\ud83d\\ude0c", "\\ud83d\\ude0d", "\\ud83d\\ude0e", "\\ud83d\\ude0f", "\\ud83d\\ude10", "\\ud83d\\ude11",
    "\\ud83d\\ude12", "\\ud83d\\ude13", "\\ud83d\\ude14", "\\ud83d\\ude15", "\\ud83d\\ude16", "\\ud83d\\ude17",
    "\\ud83d\\ude18", "\\ud83d\\ude19", "\\ud83d\\ude1a", "\\ud83d\\ude1b", "\\ud83d\\ude1c", "\\ud83d\\ude1d",
    "\\ud83d\\ude1e", "\\ud83d\\ude1f", "\\ud83d\\ude20", "\\ud83d\\ude21", "\\ud83d\\ude22", "\\ud83d\\ude23",
    "\\ud83d\\ude24", "\\ud83d\\ude25", "\\ud83d\\ude26", "\\ud83d\\ude27", "\\ud83d\\ude28", "\\ud83d\\ude29",
    "\\ud83d\\ude2a", "\\ud83d\\ude2b", "\\ud83d\\ude2c", "\\ud83d\\ude2d", "\\ud83d\\ude2e", "\\ud83d\\ude2f",
    "\\ud83d\\ude30", "\\ud83d\\ude31", "\\ud83d\\ude32", "\\ud83d\\ude33", "\\ud83d\\ude34", "\\ud83d\\ude35",
    "\\ud83d\\ude36", "\\ud83d\\ude37", "\\ud83d\\ude38", "\\ud83d\\ude39", "\\ud83d\\ude3a", "\\ud83d\\ude3b",
    "\\ud83d\\ude3c", "\\ud83d\\ude3d", "\\ud83d\\ude3e", "\\ud83d\\ude3f", "\\ud83d\\ude40", "\\ud83d\\ude41",
    "\\ud83d\\ude42", "\\ud83d\\ude43", "\\ud83d\\ude44", "\\ud83d\\ude45", "\\ud83d\\ude46", "\\ud83d\\ude47",
    "\\ud83d\\ude48", "\\ud83d\\ude49", "\\ud83d\\ude4a", "\\ud83d\\ude4b", "\\ud83d\\ude4c", "\\ud83d\\ude4d",
    "\\ud83d\\ude4e", "\\ud83d\\ude4f",
};

// Lowercase digits, so emojiText always writes lowercase hex, while emojiImage accepts either
// case.
constexpr char kHex[] = "0123456789abcdef";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at i and its length in units (a lone surrogate is one unit).
char32_t codePointAt(std::u16string_view s, std::size_t i, std::size_t& units) {
    // A high surrogate followed by a low one combines into one code point. For example, 0xD800
    // then 0xDC00 gives 0x10000 + (0 << 10) + 0 = 0x10000.
    if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(s[i]) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    units = 1;
    // A lone or reversed surrogate comes back as its own value, which lies outside every emoji
    // range and so never matches.
    return s[i];
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isEmoji(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}
bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// The length of the emoji pattern's match at i (a flag, an emoji with a skin tone, an
// emoji with U+FE0F, an emoji), 0 when none starts there.
std::size_t matchAt(std::u16string_view s, std::size_t i) {
    std::size_t first = 0;
    const char32_t c = codePointAt(s, i, first);
    std::size_t second = 0;
    // At the end of the text next is 0, which passes none of the tests below.
    const char32_t next = i + first < s.size() ? codePointAt(s, i + first, second) : 0;
    // Two regional indicators pair into one flag whatever follows them.
    if (isRegionalIndicator(c) && isRegionalIndicator(next)) return first + second;
    if (!isEmoji(c)) return 0;
    // Only one modifier joins the match: either a skin tone or U+FE0F.
    if (isSkinTone(next) || next == 0xFE0F) return first + second;
    return first;
}

}  // namespace

// Works on UTF-16 units, so a character beyond the BMP becomes two escapes, one per surrogate.
std::string emojiText(std::string_view utf8) {
    std::string out;
    for (char16_t u : foundation::utf16::toUtf16(utf8)) {
        // The backslash is doubled so a literal backslash followed by u in the text cannot be read
        // back as an escape.
        if (u == u'\\') {
            out += "\\\\";
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
        }
    }
    return out;
}

// The reverse of emojiText. It also accepts three-digit octal escapes and uppercase hex, and
// rejects anything else.
std::optional<std::string> emojiImage(std::string_view ascii) {
    std::u16string units;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const auto c = static_cast<unsigned char>(ascii[i]);
        // A byte outside 7-bit ASCII means the text is not in the escaped form.
        if (c >= 0x80) return std::nullopt;
        if (c != '\\') {
            units += static_cast<char16_t>(c);
            continue;
        }
        // A backslash at the very end of the text has nothing to escape and is rejected.
        if (i + 1 >= ascii.size()) return std::nullopt;
        const char kind = ascii[i + 1];
        if (kind == '\\') {
            units += u'\\';
            ++i;
        } else if (kind == 'u' && i + 6 <= ascii.size()) {
            // The branch needs all six characters of the escape inside the text, so i + 6 <= size.
            // A bad hex digit rejects the whole text.
            char16_t value = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int d = hexDigit(ascii[k]);
                if (d < 0) return std::nullopt;
                value = static_cast<char16_t>((value << 4) | d);
            }
            units += value;
            // Adding 5 here and 1 in the loop steps over the backslash, the u and the four digits.
            i += 5;
        } else if (kind >= '0' && kind <= '3' && i + 4 <= ascii.size()) {
            // Three octal digits: one character up to U+00FF.
            int value = 0;
            // The first digit, 0 to 3, keeps the value at most 255. For example, \101 gives 65.
            for (std::size_t k = i + 1; k < i + 4; ++k) {
                if (ascii[k] < '0' || ascii[k] > '7') return std::nullopt;
                value = value * 8 + (ascii[k] - '0');
            }
            units += static_cast<char16_t>(value);
            // Together with the loop's increment, this skips the backslash and its three digits.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    // Escaped surrogates must pair up to form characters.
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A valid pair is skipped as a unit. Any other surrogate, such as an escaped high
        // surrogate at the end, rejects the text.
        if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
            ++i;
        } else if (isHigh(units[i]) || isLow(units[i])) {
            return std::nullopt;
        }
    }
    return foundation::utf16::fromUtf16(units);
}

// Positions and lengths are in UTF-16 units, and the returned caret is where the deletion started.
std::optional<Deletion> deleteBackward(std::u16string_view text, foundation::TextRange selection) {
    // Out-of-range selections are clamped into the text. For example, location 10 in a 4-unit text
    // becomes 4 with length 0.
    const std::size_t location = std::min(selection.location, text.size());
    const std::size_t length = std::min(selection.length, text.size() - location);
    if (location == 0 && length == 0) return std::nullopt;
    Deletion result;
    // A non-empty selection removes exactly its range, and the caret lands at its start.
    if (length > 0) {
        result.text = std::u16string(text.substr(0, location)) + std::u16string(text.substr(location + length));
        result.caret = location;
        return result;
    }
    std::size_t count = 0;
    // The scan runs forward from 0 so matches stay aligned to where clusters begin. A match counts
    // only if it ends exactly at the caret.
    for (std::size_t i = 0; i < location;) {
        const std::size_t match = matchAt(text, i);
        if (match > 0 && i + match == location) {
            count = match;
            break;
        }
        // A non-matching position advances one unit, so the scan can land on the second half of a
        // pair. That unit alone never matches.
        i += match > 0 ? match : 1;
    }
    // With no cluster, one unit goes, or two when they form a surrogate pair. For example, a caret
    // after a non-emoji character beyond the BMP removes both halves.
    if (count == 0) count = location >= 2 && isLow(text[location - 1]) && isHigh(text[location - 2]) ? 2 : 1;
    result.text = std::u16string(text.substr(0, location - count)) + std::u16string(text.substr(location));
    result.caret = location - count;
    return result;
}

std::vector<std::string> keyboardEmoji() {
    std::vector<std::string> out;
    // An entry that does not parse is skipped, so the list keeps the order of the table but may be
    // shorter.
    for (const char* escaped : kKeyboardEscapes)
        if (auto characters = emojiImage(escaped)) out.push_back(std::move(*characters));
    return out;
}

}  // namespace channel::emoji
