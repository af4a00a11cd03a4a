#pragma once
// Emoji text helpers of the comment input bar: the non-lossy ASCII form of a text ("\u"
// and four hexadecimal digits per UTF-16 unit outside 7-bit ASCII, a backslash doubled),
// its reading back, and the emoji-aware backward delete of the emoji keyboard.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf16.h"

namespace channel::emoji {

// The text in the non-lossy ASCII form.
std::string emojiText(std::string_view utf8);
// The characters of a non-lossy ASCII text; nullopt when the text is not in that form.
std::optional<std::string> emojiImage(std::string_view ascii);
// The emoji of the emoji keyboard's keys, in order, read from their escaped form.
std::vector<std::string> keyboardEmoji();

struct Deletion {
    std::u16string text;
    std::size_t caret = 0;
};
// The delete key at a selection (UTF-16 units): a selection is deleted; at a caret the
// flag, emoji with its skin tone or variation selector, or emoji that ends at the caret
// goes whole, else one code point (never half a surrogate pair). Nullopt when there is
// nothing to delete (a caret at the start).
std::optional<Deletion> deleteBackward(std::u16string_view text, foundation::TextRange selection);

}  // namespace channel::emoji
