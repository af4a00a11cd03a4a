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

EditableText::Edit EditableText::insertion(const std::string& typed) const {
    return {insertionRange(), utf16::toValidUtf8(typed), false, {}};
}

std::optional<EditableText::Edit> EditableText::backspace() const {
    foundation::TextRange r = deletionRange();
    if (r.length == 0) return std::nullopt;
    return Edit{r, "", false, {}};
}

std::optional<EditableText::Edit> EditableText::composition(const std::string& markedText,
                                                             foundation::TextRange selected) const {
    if (markedText.empty()) {
        if (!marked) return std::nullopt;
        return Edit{*marked, "", false, {}};
    }
    std::string text = utf16::toValidUtf8(markedText);
    return Edit{insertionRange(), text, true, selected};
}

void EditableText::apply(const Edit& e) {
    replace(e.range, e.text);
    if (!e.marked) {
        marked.reset();
        return;
    }
    std::size_t n = utf16::length(e.text);
    std::size_t start = std::min(e.range.location, length());
    marked = foundation::TextRange{start, n};
    selection = {start + std::min(e.caretInMarked.location, n), e.caretInMarked.length};
}

void EditableText::commitMarked() {
    if (!marked) return;
    selection = {marked->end(), 0};
    marked.reset();
}

}  // namespace ui
