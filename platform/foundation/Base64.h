#pragma once
// Base64 with the standard alphabet and '=' padding.
#include <optional>
#include <string>
#include <string_view>

namespace foundation::base64 {

std::string encode(std::string_view bytes);
// The encoding broken into lines of `lineLength` characters joined by CR LF, with no
// break after the last line (none at all for a text of lineLength characters or fewer).
std::string encodeWithLineBreaks(std::string_view bytes, std::size_t lineLength = 64);

// Strict decoding: only alphabet characters, a length that is a multiple of four and
// correct padding; anything else gives nothing.
std::optional<std::string> decode(std::string_view text);
// Lenient decoding: characters outside the alphabet (padding, white space, line breaks)
// are skipped; a last group of two or three characters gives one or two bytes.
std::string decodeIgnoringUnknown(std::string_view text);
// The web's forgiving decoding (atob, data: URLs): ASCII white space (tab, line feed, form
// feed, carriage return, space) is dropped; then one or two '=' may end a text whose length
// is a multiple of four, and no other character outside the alphabet may stand, nor may a
// length of 4n + 1 remain. Nothing for a text that breaks these rules.
std::optional<std::string> decodeForgiving(std::string_view text);

}  // namespace foundation::base64
