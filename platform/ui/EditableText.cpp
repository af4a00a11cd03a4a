#include "platform/ui/EditableText.h"

#include <algorithm>

namespace ui {

namespace utf16 = foundation::utf16;

foundation::TextRange EditableText::insertionRange() const { return marked ? *marked : selection; }

foundation::TextRange EditableText::deletionRange() const {
    if (marked) return *marked;
    if (selection.length > 0) return selection;
    if (selection.location == 0) return {0, 0};
    // The whole composed character before the caret (an emoji, a base with its marks).
    return utf16::rangeOfComposedCharacterSequenceAtIndex(text, selection.location - 1);
}

void EditableText::replace(foundation::TextRange range, const std::string& with) {
    std::size_t len = length();
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    text = utf16::substringTo(text, range.location) + with + utf16::substringFrom(text, range.end());
    selection = {range.location + utf16::length(with), 0};
}

void EditableText::reset(const std::string& newText) {
    text = newText;
    selection = {length(), 0};
    marked.reset();
}

}  // namespace ui
