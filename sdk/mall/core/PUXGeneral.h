#pragma once
// The mall's string helpers: trimming and blank tests, sub-strings and replacements,
// pattern tests, display lengths and text measuring. Indices and lengths are counted in
// UTF-16 units, as the platform's strings count them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace mall::PUXGeneral {

bool pux_isBeginsWith(std::string_view text, std::string_view prefix);
bool pux_isEndsWith(std::string_view text, std::string_view suffix);
// Every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
std::string pux_replaceCharcter(std::string_view text, std::string_view from, std::string_view to);

// Every "\r\n" made "\n", then white space and line breaks removed at both ends.
std::string pux_trim(std::string_view text);
// True for null, nil, containers and strings that trim to ""; false for numbers and other
// strings.
bool pux_isEmpty(const foundation::Value& value);
inline bool pux_isNotEmpty(const foundation::Value& value) { return !pux_isEmpty(value); }

// The text without any occurrence of each string of the array, removed in the array's
// order; the text unchanged when `strings` is not an array.
std::string pux_deleteSpecialCharacters(std::string_view text, const foundation::Value& strings);
// The characters from `from` up to, not including, `to` (UTF-16 indices, clamped to the
// text; empty when `to` is not after `from`).
std::string pux_getSubstringFrom(std::string_view text, long from, long to);
inline std::string pux_appendString(std::string_view text, std::string_view tail) {
    return std::string(text) + std::string(tail);
}
// The text without the first occurrence of `part`.
std::string pux_removeSubString(std::string_view text, std::string_view part);

// Whole-text pattern tests.
bool pux_isValidEmail(std::string_view text);
// Letters (the range A-z, so also "[\]^_`"), "://", then anything but white space.
bool pux_isValidUrl(std::string_view text);

// The text's UTF-8 bytes, and text from UTF-8 bytes (none when they are not valid UTF-8).
inline std::string pux_convertToData(std::string_view text) { return std::string(text); }
std::optional<std::string> pux_getStringFromData(std::string_view bytes);

// Display length in double-width units: each UTF-16 unit counts 1, or 2 above 127; the
// sum halved and rounded up.
long pux_unicodeLengthOfString(std::string_view text);

// Line-break modes by their platform numbers: 0 word wrap, 1 character wrap, 2 clip,
// 3 truncate head, 4 truncate tail, 5 truncate middle.
// Size of the text laid out within the width of `size` (its height does not cut the
// text) in the font (the system font of size 12 when none); a mode other than 0 applies
// that line-break mode.
ui::Size pux_sizeForFont(std::string_view text, const std::optional<ui::Font>& font, ui::Size size, long mode);
// Height of the text wrapped at the width.
double pux_heightForFont(std::string_view text, const std::optional<ui::Font>& font, double width);
// Height of server text wrapped at the width, as pux_heightForFont, but on `lines` lines at
// most: only the part of the text those lines can hold is measured (no character narrower
// than a quarter of the size), so a text of any length costs what a label of that many
// lines shows. A label given this height shows those lines, the last ending with "…".
double pux_heightForLines(std::string_view text, const ui::Font& font, double width, int lines);
// One line of the text in the font, each dimension rounded up to a whole point.
ui::Size sizeWithString(std::string_view text, const ui::Font& font);

}  // namespace mall::PUXGeneral
